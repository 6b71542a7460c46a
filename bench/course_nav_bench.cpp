// Navigation for the real courses: the mesh of each course of the lists built from its "Sol"
// floors, as the level pattern does when the course appears, side by side with the bare
// library's build of the same triangles.
#include <benchmark/benchmark.h>

#include "content/course_lists.h"
#include "content/scenes.h"
#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/nav/nav_mesh_surface.h"
#include "nav_side_by_side.h"

namespace {

void BM_NavBuildCourse(benchmark::State& state, const std::string& name) {
    eng::ResetProcessState();
    eng::Engine engine;
    content::SetUpEngine(engine);
    const eng::Prefab* prefab = content::FindCourse(name);
    if (!prefab) {
        state.SkipWithError("the course did not load");
        return;
    }
    eng::GameObject& root = engine.Instantiate(*prefab);
    engine.Step(1.0f / 30.0f);
    auto& nav = engine.CreateObject("CourseNav").AddComponent<eng::NavMeshSurface>();
    nav.include = [&root](const eng::GameObject& o) {
        return o.CompareTag("Sol") && o.transform().IsChildOf(root.transform());
    };
    const glm::vec3 home = root.transform().Position();
    // A hair's move of the course, so that every build is a real one.
    bench::NavSideBySide(state, nav, [&](int k) {
        root.transform().SetPosition(home + glm::vec3((k & 1) ? 0.001f : 0.0f, 0.0f, 0.0f));
    });
}

// One benchmark per course of both lists.
const bool kRegistered = [] {
    const auto& lists = content::CourseLists();
    std::vector<std::string> names = lists.names2;
    names.insert(names.end(), lists.names3.begin(), lists.names3.end());
    for (const std::string& name : names) {
        benchmark::RegisterBenchmark(("BM_NavBuildCourse/" + name).c_str(), BM_NavBuildCourse, name)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
