#pragma once
// The finish at the end of every course: the landing floor and the "Finish" trigger, the
// finish door with its multiplier display, the podium and the end bar, with the finish
// component on the object that holds them.
#include "content/course_loader.h"

namespace eng {
class GameObject;
}

namespace content {

// Builds the finish under `root` ("Finish" at `f.at`).
void BuildFinish(eng::GameObject& root, const CourseFinish& f);

}  // namespace content
