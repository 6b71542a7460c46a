/*
 * Reads the two course lists once, on the first call that needs them, and keeps each loaded course
 * as a prefab in process-wide storage. The lists hold pointers into that storage, and the names
 * run parallel to them, so an index found by name is also the course's index. Choosing a course
 * saves its position and pins its list, which is then handed out in place of the loaded ones.
 */
#include "content/course_lists.h"

#include <algorithm>
#include <map>
#include <optional>

#include <nlohmann/json.hpp>

#include "content/course_loader.h"
#include "engine/base/log.h"
#include "engine/base/process_state.h"
#include "engine/platform/prefs.h"

namespace content {
namespace {

struct Storage {
    bool loaded = false;
    std::map<std::string, eng::Prefab> courses;  // node-based: addresses stay put
    std::map<std::string, bool> failed;          // each bad file reported once
    CourseListSet lists;
    std::optional<CourseListSet> pinned;  // the chosen course's list, as both lists
};

Storage& Store() {
    static Storage storage;
    return storage;
}

// A course named several times is parsed once and its entries share one prefab. A failure is
// remembered as well, so its error is not logged again.
const eng::Prefab* Course(Storage& s, const std::filesystem::path& dir, const std::string& name) {
    if (auto it = s.courses.find(name); it != s.courses.end()) return &it->second;
    if (s.failed.contains(name)) return nullptr;
    if (std::optional<eng::Prefab> prefab = LoadCourse(dir / (name + ".json"))) {
        return &s.courses.emplace(name, std::move(*prefab)).first->second;
    }
    s.failed[name] = true;
    return nullptr;
}

// A name in the lists is a file of the course folder: no folder part, nothing that climbs out.
bool PlainName(const std::string& name) {
    // The explicit length 3 keeps the null character in the search set; a plain literal would end
    // before it.
    return !name.empty() && name.size() <= 200 && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

void Load(Storage& s) {
    // Set before anything can fail, so a missing or broken lists.json leaves both lists empty and
    // is not read again on each call.
    s.loaded = true;
    const std::filesystem::path dir = CoursesDir();
    nlohmann::ordered_json j;
    try {
        j = ReadCourseJson(dir / "lists.json");
    } catch (const CourseError& e) {
        eng::Log::Error(std::string(e.what()) + " in " + dir.string());
        return;
    }
    if (!j.is_object()) {
        eng::Log::Error("lists.json: expected an object");
        return;
    }
    // Unknown fields are only reported here; the known lists are still read.
    for (const auto& [key, value] : j.items()) {
        if (key != "levels2" && key != "levels3") {
            eng::Log::Error("lists.json: " + (key.size() > 60 ? key.substr(0, 60) + "..." : key) +
                            ": unknown field");
        }
    }
    auto fill = [&](const char* key, std::vector<const eng::Prefab*>& list,
                    std::vector<std::string>& names) {
        if (!j.contains(key)) return;
        const auto& entries = j.at(key);
        if (!entries.is_array()) {
            eng::Log::Error(std::string("lists.json: ") + key +
                            ": expected a list of course names");
            return;
        }
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (!entries[i].is_string()) {
                eng::Log::Error(std::string("lists.json: ") + key + "[" + std::to_string(i) +
                                "]: expected a course name");
                continue;
            }
            const std::string name = entries[i].get<std::string>();
            if (!PlainName(name)) {
                eng::Log::Error(std::string("lists.json: ") + key + "[" + std::to_string(i) +
                                "]: expected a course file name without folders");
                continue;
            }
            // Course and name are added together or not at all. If the second of three courses
            // fails, the third takes index 1 in both vectors.
            if (const eng::Prefab* course = Course(s, dir, name)) {
                list.push_back(course);
                names.push_back(name);
            }
        }
    };
    fill("levels2", s.lists.levels2, s.lists.names2);
    fill("levels3", s.lists.levels3, s.lists.names3);
}

}  // namespace

const CourseListSet& CourseLists() {
    Storage& s = Store();
    if (!s.loaded) Load(s);
    return s.pinned ? *s.pinned : s.lists;
}

const eng::Prefab* FindCourse(const std::string& name) {
    // Called for its side effect: the first use loads the map searched below.
    CourseLists();
    const auto& courses = Store().courses;
    const auto it = courses.find(name);
    return it == courses.end() ? nullptr : &it->second;
}

bool ChooseCourse(const std::string& name) {
    CourseLists();
    Storage& s = Store();
    const CourseListSet& lists = s.lists;
    // The order matters for a name found in both lists: the first list wins, with "Plat" 0.
    const struct {
        const std::vector<std::string>* names;
        const std::vector<const eng::Prefab*>* courses;
        int plat;
    } choices[] = {{&lists.names2, &lists.levels2, 0}, {&lists.names3, &lists.levels3, 1}};
    for (const auto& c : choices) {
        const auto it = std::find(c.names->begin(), c.names->end(), name);
        if (it == c.names->end()) continue;
        // The first match counts if a name is repeated. The third course of levels3 saves
        // "patternlevel" 2 and "Plat" 1.
        eng::Prefs::SetInt("patternlevel", static_cast<int>(it - c.names->begin()));
        eng::Prefs::SetInt("Plat", c.plat);
        // The level pattern takes its list from "Plat" as the remote configuration says it,
        // which would play the other list's course at this index: both lists are this one.
        s.pinned = CourseListSet{*c.courses, *c.courses, *c.names, *c.names};
        // The callbacks capture nothing and go through Store(), so they act on the pin that is
        // current when they run.
        eng::ProcessState::Register(
            "CourseLists", [] { Store().pinned.reset(); },
            [] {
                const auto& pinned = Store().pinned;
                return eng::Json{
                    {"pinned", pinned ? eng::Json(pinned->names2) : eng::Json(nullptr)}};
            });
        return true;
    }
    return false;
}

void ResetCourseLists() { Store() = Storage{}; }  // the pin goes too

}  // namespace content
