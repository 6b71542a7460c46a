// The game scene drawn at the phone's 828 x 1792 under whatever OpenGL the display offers (the
// software rasteriser under Xvfb): the time of each frame (median and 95th percentile, the
// graphics card's work included), the same frames headless for comparison, and the time from
// launching the game to its home screen's first frame against a bare window's first frame.
//
//   xvfb-run -a -s '-screen 0 1280x1024x24' build/bin/torus_bench --benchmark_filter=Render
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.h"
#include "content/scenes.h"
#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/window.h"
#include "engine/render/render_registry.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 30.0f;

std::unique_ptr<eng::gl::Window> OpenWindow(benchmark::State& state) {
    std::string why;
    std::unique_ptr<eng::gl::Window> w;
    if (eng::gl::Window::DisplayAvailable(&why)) w = eng::gl::Window::Open({}, &why);
    if (!w) state.SkipWithError(("no display (" + why + "): run under xvfb-run").c_str());
    return w;
}

// Boots the game scene and starts the level, so the racers, rings and banners are all shown.
void StartLevel(eng::Engine& engine) {
    content::SetUpEngine(engine);
    engine.random().Seed(7);
    engine.LoadSceneNow(content::kGameScene);
    engine.RunFrames(5, kFrame);
    const glm::vec2 band(414.0f, 896.0f);
    engine.input().InjectTouch(0, eng::TouchPhase::Began, band);
    engine.Step(kFrame);
    engine.input().InjectTouch(0, eng::TouchPhase::Ended, band);
    engine.RunFrames(10, kFrame);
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
    state.counters["max_ms"] = ms.back();
}

void BM_RenderGameSceneFrame(benchmark::State& state) {
    auto window = OpenWindow(state);
    if (!window) return;
    eng::ResetProcessState();
    {
        eng::Engine engine;
        auto& renderer = engine.AddSystem<eng::gl::GlRenderer>(engine, *window);
        renderer.SetSynchronous(true);  // each frame finished before the next is timed
        StartLevel(engine);
        std::vector<double> ms;
        for (auto _ : state) {
            const auto t0 = Clock::now();
            engine.Step(kFrame);
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        Percentiles(state, std::move(ms));
        // What the last frame drew: every draw call, the meshes among them, and how many of
        // those were merged static geometry standing for how many renderers.
        const eng::gl::FrameStats& stats = renderer.Stats();
        state.counters["draw_calls"] = stats.drawCalls;
        state.counters["mesh_draws"] = stats.meshes;
        state.counters["static_batches"] = stats.staticBatches;
        state.counters["batched_renderers"] = stats.batchedRenderers;
        state.counters["outline_draws"] = stats.outlines;
        state.counters["sprite_draws"] = stats.spriteDraws;
        state.counters["renderers"] = static_cast<double>(eng::EnabledRenderers(engine).size());
        state.SetLabel(window->Renderer() + ", " + std::to_string(engine.screen().Width()) + " x " +
                       std::to_string(engine.screen().Height()));
    }
}
BENCHMARK(BM_RenderGameSceneFrame)->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_RenderGameSceneFrameHeadless(benchmark::State& state) {
    eng::ResetProcessState();
    eng::Engine engine;
    StartLevel(engine);
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        engine.Step(kFrame);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    Percentiles(state, std::move(ms));
}
BENCHMARK(BM_RenderGameSceneFrameHeadless)->Unit(benchmark::kMillisecond)->Iterations(300);

// From launch to the first frame of the home screen on screen, against a bare SDL window
// (torus-bare-window: a window of the same size with the same OpenGL context, cleared and
// swapped once). In every iteration both are started afresh the same way, one after the other
// (which one goes first alternates, so the machine's load falls on both alike), and each is
// timed from its launch to the line it writes on stderr right after that frame's swap.
//
// The game starts as a returning player's does: the consent was answered in an untimed run of
// the same data folder before the loop (the consent panel and the splash's fades are the
// design's waits, not start-up), the connectivity check answers "online" and the configuration
// service's address is a closed port here, so its exchanges end at once. What is timed is the
// game's own start: the process and its libraries, the window and its context, the engine, the
// loading scene's first frame, the game scene's build and its first frame, the home screen
// (the start screen with the level banner and START).
//
// Counters: the medians of both in milliseconds and `ratio`, the game's over the bare window's.
void BM_RenderLaunchToStartScreen(benchmark::State& state) {
    const auto run = bench::FindGameAgainstBare("torus-bench");
    if (!run) {
        state.SkipWithError("build torusrun and torus-bare-window beside the benchmarks first");
        return;
    }
    const std::filesystem::path& data = run->data;
    const std::vector<std::string>& env = run->environment;
    const std::vector<std::string> gameArgs{"--until-home", "--frames", "300",        "--network",
                                            "online",       "--data",   data.string()};
    // The first start answers the consent panel, as the player did once.
    const bench::ChildRun first = bench::RunChild(run->game, gameArgs, "home screen shown", env);
    if (!first.marked) {
        state.SkipWithError(
            ("the game showed no home screen (run under xvfb-run): " + first.error).c_str());
        return;
    }
    std::vector<double> gameMs, bareMs;
    bool gameFirst = false;
    for (auto _ : state) {
        bench::ChildRun g, b;
        gameFirst = !gameFirst;
        if (gameFirst) g = bench::RunChild(run->game, gameArgs, "home screen shown", env);
        b = bench::RunChild(run->bare, {}, "first frame swapped", env);
        if (!gameFirst) g = bench::RunChild(run->game, gameArgs, "home screen shown", env);
        if (!g.marked || !b.marked) {
            state.SkipWithError(("no frame shown: " + g.error + b.error).c_str());
            break;
        }
        gameMs.push_back(g.secondsToMark * 1e3);
        bareMs.push_back(b.secondsToMark * 1e3);
        state.SetIterationTime(g.secondsToMark);
    }
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    if (gameMs.empty()) return;
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["game_ms"] = median(gameMs);
    state.counters["bare_ms"] = median(bareMs);
    state.counters["ratio"] = median(gameMs) / median(bareMs);
}
BENCHMARK(BM_RenderLaunchToStartScreen)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

}  // namespace
