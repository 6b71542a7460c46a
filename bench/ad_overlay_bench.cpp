// The desktop ad network's overlay over the game scene at the phone's 828 x 1792: the time
// from a show request to the first frame with the ad drawn (the renderer finishing that frame
// included), and the game scene's frame time with the banner up against the same frame
// without it. Both need a display; the headless variant times the same request and frame
// without drawing (the interface is then built but never turned into a draw list).
//
//   xvfb-run -a -s '-screen 0 1280x1024x24' build/bin/torus_bench --benchmark_filter=AdOverlay
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "content/scenes.h"
#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/window.h"
#include "sdk/vendors/AdNetwork.h"

namespace {

using Clock = std::chrono::steady_clock;
using Vendors::AdNetwork;
constexpr float kFrame = 1.0f / 30.0f;
constexpr const char* kInter = "bench-inter";
constexpr const char* kBanner = "bench-banner";

std::unique_ptr<eng::gl::Window> OpenWindow(benchmark::State& state) {
    std::string why;
    std::unique_ptr<eng::gl::Window> w;
    if (eng::gl::Window::DisplayAvailable(&why)) w = eng::gl::Window::Open({}, &why);
    if (!w) state.SkipWithError(("no display (" + why + "): run under xvfb-run").c_str());
    return w;
}

// The game scene with its level started, and the network up, scripted as in scenarios.
void SetUp(eng::Engine& engine) {
    content::SetUpEngine(engine);
    engine.random().Seed(7);
    engine.LoadSceneNow(content::kGameScene);
    engine.RunFrames(5, kFrame);
    const glm::vec2 band(414.0f, 896.0f);
    engine.input().InjectTouch(0, eng::TouchPhase::Began, band);
    engine.Step(kFrame);
    engine.input().InjectTouch(0, eng::TouchPhase::Ended, band);
    engine.RunFrames(10, kFrame);
    AdNetwork::Script(AdNetwork::InterOutcome::Show, AdNetwork::RewardedOutcome::Reward);
    AdNetwork::SetSdkKey(std::string(86, 'k'));
    AdNetwork::InitializeSdk();
    AdNetwork::Tick(0.0f);
}

void LoadedInterstitial() {
    AdNetwork::LoadInterstitial(kInter);
    for (int i = 0; i < 100 && !AdNetwork::IsInterstitialReady(kInter); ++i) AdNetwork::Tick(0.1f);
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

// One request and its first frame per iteration; the ad is then played out untimed.
void ShowToFirstFrame(benchmark::State& state, eng::Engine& engine) {
    std::vector<double> ms;
    for (auto _ : state) {
        LoadedInterstitial();
        const auto t0 = Clock::now();
        AdNetwork::ShowInterstitial(kInter, "bench");
        engine.Step(kFrame);
        const auto t1 = Clock::now();
        const double seconds = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(seconds);
        ms.push_back(seconds * 1000.0);
        while (AdNetwork::IsShowingFullScreenAd()) AdNetwork::Tick(1.0f);
        engine.Step(kFrame);
    }
    Percentiles(state, std::move(ms));
}

void BM_AdOverlayShowToFirstDrawnFrame(benchmark::State& state) {
    auto window = OpenWindow(state);
    if (!window) return;
    eng::ResetProcessState();
    eng::Engine engine;
    auto& renderer = engine.AddSystem<eng::gl::GlRenderer>(engine, *window);
    renderer.SetSynchronous(true);
    SetUp(engine);
    ShowToFirstFrame(state, engine);
    state.SetLabel(window->Renderer());
}
BENCHMARK(BM_AdOverlayShowToFirstDrawnFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(60);

void BM_AdOverlayShowToFirstFrameHeadless(benchmark::State& state) {
    eng::ResetProcessState();
    eng::Engine engine;
    SetUp(engine);
    ShowToFirstFrame(state, engine);
}
BENCHMARK(BM_AdOverlayShowToFirstFrameHeadless)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(60);

// Arg 0: the game scene's frame; arg 1: the same frame with the banner on screen.
void BM_AdOverlayBannerFrame(benchmark::State& state) {
    auto window = OpenWindow(state);
    if (!window) return;
    eng::ResetProcessState();
    {
        eng::Engine engine;
        auto& renderer = engine.AddSystem<eng::gl::GlRenderer>(engine, *window);
        renderer.SetSynchronous(true);
        SetUp(engine);
        if (state.range(0) == 1) {
            AdNetwork::CreateBanner(kBanner, AdNetwork::BannerPosition::BottomCenter);
            for (int i = 0; i < 100 && !AdNetwork::BannerShown(); ++i) {
                AdNetwork::Tick(0.1f);
                AdNetwork::ShowBanner(kBanner);
            }
            if (!AdNetwork::BannerShown()) {
                state.SkipWithError("the banner did not load");
                return;
            }
        }
        engine.RunFrames(5, kFrame);
        std::vector<double> ms;
        for (auto _ : state) {
            const auto t0 = Clock::now();
            engine.Step(kFrame);
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        Percentiles(state, std::move(ms));
        state.counters["draw_calls"] = renderer.Stats().drawCalls;
        state.counters["interface_triangles"] = renderer.Stats().interfaceTriangles;
        state.SetLabel(state.range(0) == 1 ? "banner up" : "no banner");
    }
}
BENCHMARK(BM_AdOverlayBannerFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
