// The game scene drawn at the phone's 828 x 1792 under whatever OpenGL the display offers (the
// software rasteriser under Xvfb): the time of each frame (median and 95th percentile, the
// graphics card's work included), the same frames headless for comparison, and the time from
// launching the game to its first drawn frame.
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

// From launch to the first frame of the game scene on screen (the start screen; the loading
// scene's frame comes before it): the real executable started afresh each time (a new process:
// loading, the window and its context, the shaders, the scenes, the font), timed until it
// reports that frame drawn.
void BM_RenderLaunchToStartScreen(benchmark::State& state) {
    // The game sits beside the benchmarks in the build's bin folder.
    std::error_code ec;
    const std::filesystem::path game =
        std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "torusrun";
    if (ec || !std::filesystem::exists(game)) {
        state.SkipWithError("no torusrun beside the benchmarks: build it first");
        return;
    }
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("torus-bench-" + std::to_string(::getpid()));
    const std::string cmd =
        "exec " + game.string() + " --frames 3 --data " + data.string() + " 2>&1";
    for (auto _ : state) {
        const auto t0 = Clock::now();
        FILE* pipe = ::popen(cmd.c_str(), "r");
        if (!pipe) {
            state.SkipWithError("the game did not start");
            return;
        }
        std::array<char, 512> line{};
        bool drawn = false, headless = false;
        while (std::fgets(line.data(), static_cast<int>(line.size()), pipe)) {
            const std::string_view l(line.data());
            if (l.find("game scene drawn") != std::string_view::npos) {
                drawn = true;
                break;
            }
            headless = headless || l.find("no display available") != std::string_view::npos;
        }
        const auto t1 = Clock::now();
        state.PauseTiming();  // the rest of the run and its exit are not start-up
        while (std::fgets(line.data(), static_cast<int>(line.size()), pipe)) {
        }
        ::pclose(pipe);
        state.ResumeTiming();
        if (!drawn) {
            state.SkipWithError(headless ? "no display: run under xvfb-run"
                                         : "the game drew no frame");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    std::filesystem::remove_all(data, ec);
}
BENCHMARK(BM_RenderLaunchToStartScreen)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

}  // namespace
