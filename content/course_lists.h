#pragma once
// The two course lists of the level pattern, read from lists.json in the course folder:
// {"levels2": [...], "levels3": [...]} naming course files without ".json". A course that does
// not load is left out of its list (its one error is logged), so the level plays the next one.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/prefab.h"

namespace content {

struct CourseListSet {
    std::vector<const eng::Prefab*> levels2;  // the default list
    std::vector<const eng::Prefab*> levels3;  // the list for "Plat" 1
    std::vector<std::string> names2, names3;  // the names of the loaded courses, same order
};

// Loaded once from CoursesDir() and kept for the process: the templates stay valid. After
// ChooseCourse, both lists are the chosen course's list (see there).
const CourseListSet& CourseLists();
// The course template of a loaded course by name; null when it is in neither list.
const eng::Prefab* FindCourse(const std::string& name);
// Makes the level pattern play the named course next: saves its list's "Plat" and its index
// in "patternlevel", and, until the process state is reset, hands out that list as both
// lists, so the course is played even when the remote configuration picks the other list
// (its default does). False when the course is in neither list.
bool ChooseCourse(const std::string& name);
// Forgets the lists, so the next call reads the folder again. Templates handed out before are
// gone: only for a fresh process state (tests).
void ResetCourseLists();

}  // namespace content
