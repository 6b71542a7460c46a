// Memory: the peak resident size of the game against a bare SDL window's (torus-bare-window,
// the same window and OpenGL context, on screen for a second), each its own process started
// the same way and measured by wait4 once it has exited; and the resident size of one process
// across a hundred reloads of the game scene.
//
//   xvfb-run -a -s '-screen 0 1280x1024x24' build/bin/torus_bench --benchmark_filter=Memory
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "content/scenes.h"
#include "engine/base/process_state.h"
#include "engine/core/engine.h"

namespace {

constexpr float kFrame = 1.0f / 30.0f;

// Peak resident sizes in MB: the bare window; the windowed game to its home screen, and
// through a short race (the autopilot starts the level and races for twenty seconds); the
// headless game through the same race. `ratio` is the windowed game's peak (the larger of the
// two) over the bare window's.
void BM_MemoryPeakResident(benchmark::State& state) {
    const auto run = bench::FindGameAgainstBare("torus-mem");
    if (!run) {
        state.SkipWithError("build torusrun and torus-bare-window beside the benchmarks first");
        return;
    }
    const std::filesystem::path& data = run->data;
    const std::vector<std::string>& env = run->environment;
    const auto gameRun = [&](std::vector<std::string> args, const std::string& folder) {
        args.insert(args.end(), {"--network", "online", "--data", (data / folder).string()});
        return bench::RunChild(run->game, args, "", env);
    };
    double bareMb = 0, homeMb = 0, raceMb = 0, headlessMb = 0;
    for (auto _ : state) {
        const bench::ChildRun b = bench::RunChild(run->bare, {"--frames", "30"}, "", env);
        const bench::ChildRun home = gameRun({"--until-home", "--frames", "300"}, "home");
        const bench::ChildRun race = gameRun({"--autopilot", "--frames", "600"}, "race");
        const bench::ChildRun headless =
            gameRun({"--headless", "--autopilot", "--frames", "600"}, "headless");
        for (const bench::ChildRun* r : {&b, &home, &race, &headless}) {
            if (r->exitStatus != 0) {
                state.SkipWithError(("a run failed (run under xvfb-run): " + r->error).c_str());
                break;
            }
        }
        bareMb = std::max(bareMb, b.peakResidentMb);
        homeMb = std::max(homeMb, home.peakResidentMb);
        raceMb = std::max(raceMb, race.peakResidentMb);
        headlessMb = std::max(headlessMb, headless.peakResidentMb);
    }
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    state.counters["bare_mb"] = bareMb;
    state.counters["home_mb"] = homeMb;
    state.counters["race_mb"] = raceMb;
    state.counters["headless_mb"] = headlessMb;
    if (bareMb > 0) state.counters["ratio"] = std::max(homeMb, raceMb) / bareMb;
}
BENCHMARK(BM_MemoryPeakResident)->Unit(benchmark::kMillisecond)->Iterations(1);

double ResidentMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0.0;
}

// One headless process reloading the game scene as the end of a level does, a few frames
// after each reload: its resident size after the first, the tenth and the hundredth reload
// (a size that keeps growing is memory kept by scenes that are gone).
void BM_MemoryAcrossReloads(benchmark::State& state) {
    for (auto _ : state) {
        eng::ResetProcessState();
        eng::Engine engine;
        content::SetUpEngine(engine);
        engine.random().Seed(7);
        engine.LoadSceneNow(content::kGameScene);
        engine.RunFrames(5, kFrame);
        for (int reload = 1; reload <= 100; ++reload) {
            engine.LoadScene(content::kGameScene);
            engine.RunFrames(5, kFrame);
            if (reload == 1 || reload == 10 || reload == 100) {
                state.counters["rss_after_" + std::to_string(reload) + "_mb"] = ResidentMb();
            }
        }
    }
    state.counters["growth_10_to_100_mb"] =
        state.counters["rss_after_100_mb"] - state.counters["rss_after_10_mb"];
}
BENCHMARK(BM_MemoryAcrossReloads)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
