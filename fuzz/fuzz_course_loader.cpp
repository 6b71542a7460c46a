// The course loader on any file: it reads it or refuses it with one CourseError of one line,
// and a course it accepts can be measured and built.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "content/course_loader.h"
#include "content/scenes.h"
#include "engine/base/log.h"
#include "engine/core/engine.h"
#include "fuzz_support.h"

namespace {

eng::Engine& World() {
    static std::optional<eng::Engine> engine;
    if (!engine) {
        engine.emplace();
        content::SetUpEngine(*engine);
    }
    return *engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = fuzz::ScratchDir() / "c9_fuzzed.json";
    fuzz::WriteFile(file, fuzz::Bytes(data, size));
    content::CourseDesc course;
    try {
        course = content::ReadCourseFile(file);
    } catch (const content::CourseError& error) {
        if (std::string_view(error.what()).find('\n') != std::string_view::npos)
            fuzz::Broken("a course refused in more than one line");
        return 0;
    }
    for (std::size_t i = 0; i < course.platforms.size(); ++i) (void)course.LandingPoints(i);
    for (std::size_t i = 0; i < course.trampolines.size(); ++i) (void)course.TrampolineLanding(i);
    eng::Engine& engine = World();
    eng::GameObject& root = engine.CreateObject("Course");
    content::BuildCourse(root, course);
    engine.Step(1.0f / 30.0f);  // the course lives a frame
    engine.DestroyImmediate(root);
    engine.Step(1.0f / 30.0f);  // its objects are reclaimed at the end of a frame
    eng::Log::Clear();
    return 0;
}
