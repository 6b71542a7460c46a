// The runner models against the capsules they replaced: the game scene's frame with all four
// racers dressed as runners, posed from their animators every frame, and with every racer
// dressed in the capsule look (no pose component). Drawn at the phone's 828 x 1792 under
// whatever OpenGL the display offers (the software rasteriser under Xvfb), and headless (what
// the poses cost without drawing). Both looks run the same race: same seed, same moves.
//
//   xvfb-run -a -s '-screen 0 1280x1024x24' build/bin/torus_bench --benchmark_filter=Runner
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "content/racer_model.h"
#include "content/scenes.h"
#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/window.h"
#include "game/flow/GameManager.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 30.0f;

// Dresses the four racers' bodies in `look`.
void Redress(content::RacerLook look) {
    for (const auto* racer : {&GameManager::Player, &GameManager::Ennemy, &GameManager::Ennemy1,
                              &GameManager::Ennemy2}) {
        if (*racer && (*racer)->Child(0)) content::Redress(*(*racer)->Child(0), look);
    }
}

// Boots the game scene and starts the level, then dresses the racers in `look`.
void StartRace(eng::Engine& engine, content::RacerLook look) {
    content::SetUpEngine(engine);
    engine.random().Seed(7);
    engine.LoadSceneNow(content::kGameScene);
    engine.RunFrames(5, kFrame);
    if (look == content::RacerLook::Capsules) Redress(look);
    const glm::vec2 band(414.0f, 896.0f);
    engine.input().InjectTouch(0, eng::TouchPhase::Began, band);
    engine.Step(kFrame);
    engine.input().InjectTouch(0, eng::TouchPhase::Ended, band);
    engine.RunFrames(10, kFrame);
}

content::RacerLook LookOf(const benchmark::State& state) {
    return state.range(0) == 0 ? content::RacerLook::Runner : content::RacerLook::Capsules;
}

void Percentiles(benchmark::State& state, std::vector<double> ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) {
        return ms[std::min(ms.size() - 1,
                           static_cast<std::size_t>(q * static_cast<double>(ms.size())))];
    };
    state.counters["median_ms"] = at(0.5);
    state.counters["p95_ms"] = at(0.95);
}

template <class StepFn>
void TimeFrames(benchmark::State& state, StepFn&& step) {
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        step();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    Percentiles(state, std::move(ms));
    state.SetLabel(LookOf(state) == content::RacerLook::Runner ? "runners" : "capsules");
}

// The fairest comparison on a busy machine: one race, its racers dressed as runners and as
// capsules in turn every ten frames, so that both looks meet the same load and the same
// stretch of the race. The frames right after a change of dress are not timed.
void BM_RunnersAgainstCapsules(benchmark::State& state) {
    std::string why;
    std::unique_ptr<eng::gl::Window> window;
    if (eng::gl::Window::DisplayAvailable(&why)) window = eng::gl::Window::Open({}, &why);
    if (!window) {
        state.SkipWithError(("no display (" + why + "): run under xvfb-run").c_str());
        return;
    }
    eng::ResetProcessState();
    eng::Engine engine;
    auto& renderer = engine.AddSystem<eng::gl::GlRenderer>(engine, *window);
    renderer.SetSynchronous(true);
    StartRace(engine, content::RacerLook::Runner);
    constexpr int kBlock = 10;
    std::vector<double> ms[2];
    int frame = 0;
    for (auto _ : state) {
        const int look = (frame / kBlock) % 2;
        if (frame % kBlock == 0 && frame > 0) {
            state.PauseTiming();
            Redress(look == 0 ? content::RacerLook::Runner : content::RacerLook::Capsules);
            engine.RunFrames(2, kFrame);  // the new parts' first upload
            state.ResumeTiming();
        }
        const auto t0 = Clock::now();
        engine.Step(kFrame);
        ms[look].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        ++frame;
    }
    auto median = [](std::vector<double> v) {
        if (v.empty()) return 0.0;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double runners = median(ms[0]), capsules = median(ms[1]);
    state.counters["runners_median_ms"] = runners;
    state.counters["capsules_median_ms"] = capsules;
    state.counters["runners_over_capsules"] = capsules > 0.0 ? runners / capsules : 0.0;
}
BENCHMARK(BM_RunnersAgainstCapsules)->Unit(benchmark::kMillisecond)->Iterations(600);

void BM_RunnerRaceFrameHeadless(benchmark::State& state) {
    eng::ResetProcessState();
    eng::Engine engine;
    StartRace(engine, LookOf(state));
    TimeFrames(state, [&] { engine.Step(kFrame); });
}
BENCHMARK(BM_RunnerRaceFrameHeadless)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);

}  // namespace
