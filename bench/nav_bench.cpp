// Navigation for a course: building the mesh of five platforms of 14 x 12 at stepped heights
// along +z (the argument is the course's length), side by side with the bare library's build
// of the same triangles; calling the build again over an unchanged course (the game asks twice
// in a row), and one frame of four agents crossing a platform.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "nav_side_by_side.h"

namespace {

struct Course {
    eng::Engine engine;
    std::vector<eng::GameObject*> platforms;
    eng::NavMeshSurface* surface = nullptr;

    explicit Course(float length) {
        eng::ResetProcessState();
        eng::PhysicsWorld::Of(engine);
        const float spacing = (length - 12.0f) / 4.0f;
        for (int i = 0; i < 5; ++i) {
            eng::GameObject& o = engine.CreateObject("Platform");
            o.SetTag("Sol");
            o.transform().SetPosition(
                {0.0f, -1.5f * static_cast<float>(i) - 0.5f, spacing * static_cast<float>(i)});
            o.AddComponent<eng::BoxCollider>().size = {14.0f, 1.0f, 12.0f};
            platforms.push_back(&o);
        }
        surface = &engine.CreateObject("Navigation").AddComponent<eng::NavMeshSurface>();
        surface->include = [](const eng::GameObject& g) { return g.CompareTag("Sol"); };
    }
};

void BM_NavBuildFivePlatformCourse(benchmark::State& state) {
    Course course(static_cast<float>(state.range(0)));
    eng::Transform& first = course.platforms.front()->transform();
    const glm::vec3 home = first.Position();
    // A hair's move of one platform, so that every build is a real one.
    bench::NavSideBySide(state, *course.surface, [&](int k) {
        first.SetPosition(home + glm::vec3((k & 1) ? 0.001f : 0.0f, 0.0f, 0.0f));
    });
    if (course.surface->IslandCount() != 5) state.SkipWithError("not one island per platform");
}
BENCHMARK(BM_NavBuildFivePlatformCourse)
    ->Arg(60)
    ->Arg(150)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_NavBuildUnchangedCourse(benchmark::State& state) {
    Course course(static_cast<float>(state.range(0)));
    course.surface->BuildNavMesh();
    for (auto _ : state) {
        course.surface->BuildNavMesh();
        benchmark::DoNotOptimize(course.surface->revision());
    }
}
BENCHMARK(BM_NavBuildUnchangedCourse)->Arg(60)->Arg(150)->Unit(benchmark::kMicrosecond);

void BM_NavFourAgentsFrame(benchmark::State& state) {
    Course course(100.0f);
    course.surface->BuildNavMesh();
    std::vector<eng::NavMeshAgent*> agents;
    for (int i = 0; i < 4; ++i) {
        eng::GameObject& o = course.engine.CreateObject("Agent");
        o.transform().SetPosition({-4.5f + 3.0f * static_cast<float>(i), 0.0f, -5.0f});
        auto& agent = o.AddComponent<eng::NavMeshAgent>();
        agent.speed = 4.7f;
        agent.acceleration = 40.0f;
        agents.push_back(&agent);
    }
    int k = 0;
    for (auto _ : state) {
        // Back and forth across the first platform, with a new order every 15 frames.
        if (k++ % 15 == 0) {
            for (std::size_t i = 0; i < agents.size(); ++i) {
                const float z = (k / 15) % 2 ? -5.0f : 5.0f;
                agents[i]->SetDestination({-4.5f + 3.0f * static_cast<float>(i), 0.0f, z});
            }
        }
        course.engine.Step(1.0f / 30.0f);
    }
}
BENCHMARK(BM_NavFourAgentsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
