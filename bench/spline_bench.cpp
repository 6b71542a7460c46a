// Spline costs: evaluating a course-sized slide at arbitrary percents, projecting onto it,
// and four racers following slides through the frame loop.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/anim/spline.h"
#include "engine/anim/spline_follower.h"
#include "engine/base/process_state.h"
#include "engine/core/engine.h"

namespace {

// A winding slide of `points` control points, two to three units apart.
std::vector<glm::vec3> SlidePoints(int points) {
    std::vector<glm::vec3> out;
    for (int i = 0; i < points; ++i) {
        const float t = static_cast<float>(i);
        out.emplace_back(3.0f * std::sin(t * 0.7f), -0.4f * t, 2.5f * t);
    }
    return out;
}

void BM_SplineEvaluate(benchmark::State& state) {
    const eng::SplineCurve curve(SlidePoints(static_cast<int>(state.range(0))));
    double p = 0.0;
    for (auto _ : state) {
        p += 0.6180339887;
        if (p > 1.0) p -= 1.0;
        benchmark::DoNotOptimize(curve.Evaluate(p));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SplineEvaluate)->Arg(8)->Arg(64);

void BM_SplineProject(benchmark::State& state) {
    const eng::SplineCurve curve(SlidePoints(static_cast<int>(state.range(0))));
    double p = 0.0;
    for (auto _ : state) {
        p += 0.6180339887;
        if (p > 1.0) p -= 1.0;
        const eng::SplineSample s = curve.Evaluate(p);
        benchmark::DoNotOptimize(curve.Project(s.position + s.Right() * 0.5f));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SplineProject)->Arg(8)->Arg(64);

void BM_FollowersPerFrame(benchmark::State& state) {
    eng::ResetProcessState();
    eng::Engine engine;
    std::vector<eng::SplineFollower*> followers;
    for (int i = 0; i < 4; ++i) {
        auto& slide = engine.CreateObject("Slide").AddComponent<eng::Spline>(SlidePoints(16));
        auto& f = engine.CreateObject("Racer").AddComponent<eng::SplineFollower>();
        f.followSpeed = 18.0f;
        f.SetSpline(&slide);
        // Back to the start at either end, so the racers never stop.
        f.onEndReached.AddListener([&f] { f.direction = eng::SplineDirection::Backward; });
        f.onBeginningReached.AddListener([&f] { f.direction = eng::SplineDirection::Forward; });
        followers.push_back(&f);
    }
    engine.Step(1.0f / 60.0f);
    for (auto _ : state) engine.Step(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(followers.size()));
}
BENCHMARK(BM_FollowersPerFrame);

}  // namespace
