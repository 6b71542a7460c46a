// A whole level headless: from the level start on the tutorial course, with three bots and the
// autopilot, through the finish, the outcome and the payout, to the scene reload that brings the
// next level. Reports game seconds simulated per wall-clock second and the level's game length;
// and the cost of one scene reload (the game scene rebuilt, its course created and the
// navigation surface rebuilt on the first frame).
#include <fstream>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "content/course_lists.h"
#include "content/scenes.h"
#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "game/bots/Autopilot.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelPattern.h"

namespace {

constexpr float kFrame = 1.0f / 30.0f;

std::unique_ptr<eng::Engine> BootOn(const char* course) {
    eng::ResetProcessState();
    auto engine = std::make_unique<eng::Engine>();
    content::SetUpEngine(*engine);
    engine->random().Seed(3);
    if (!content::ChooseCourse(course)) return nullptr;
    engine->LoadSceneNow(content::kGameScene);
    engine->Step(kFrame);
    return engine;
}

void BM_WholeLevel(benchmark::State& state) {
    double gameSeconds = 0.0;
    int levels = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = BootOn("c1_tutorial");
        if (!engine) {
            state.SkipWithError("no course c1_tutorial");
            return;
        }
        engine->FindWithTag("Player")->AddComponent<Autopilot>();
        auto* hub = engine->FindObjectOfType<GameManager>();
        const eng::Ref<GameManager> first(hub);
        hub->StartLevel();
        state.ResumeTiming();
        int frames = 0;
        // The level is over when its scene has been replaced by the next level's.
        while (first && frames < 30 * 240) {
            engine->Step(kFrame);
            ++frames;
        }
        gameSeconds += frames * static_cast<double>(kFrame);
        levels += first ? 0 : 1;
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["game_s_per_wall_s"] =
        benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
    state.counters["level_game_s"] =
        benchmark::Counter(gameSeconds / static_cast<double>(state.iterations()));
    state.counters["levels_reloaded"] = levels;
}
BENCHMARK(BM_WholeLevel)->Unit(benchmark::kMillisecond)->Iterations(5);

// Resident memory of the process, in kilobytes.
long ResidentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Ten levels in a row with the autopilot; the memory resident after the second reload and after
// the tenth shows whether anything piles up across reloads.
void BM_TenLevels(benchmark::State& state) {
    long after2 = 0, after10 = 0;
    for (auto _ : state) {
        auto engine = BootOn("c1_tutorial");
        if (!engine) {
            state.SkipWithError("no course c1_tutorial");
            return;
        }
        for (int reloads = 0; reloads < 10;) {
            content::AttachAutopilot(*engine);
            const eng::Ref<GameManager> hub(engine->FindObjectOfType<GameManager>());
            for (int frames = 0; hub && frames < 30 * 300; ++frames) engine->Step(kFrame);
            if (hub) {
                state.SkipWithError("a level never ended");
                return;
            }
            ++reloads;
            engine->Step(kFrame);
            if (reloads == 2) after2 = ResidentKb();
        }
        after10 = ResidentKb();
    }
    state.counters["rss_after_2_reloads_kb"] = static_cast<double>(after2);
    state.counters["rss_growth_2_to_10_kb"] = static_cast<double>(after10 - after2);
}
BENCHMARK(BM_TenLevels)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SceneReload(benchmark::State& state) {
    auto engine = BootOn("c5_long");
    if (!engine) {
        state.SkipWithError("no course c5_long");
        return;
    }
    for (auto _ : state) {
        GameManager::Reload();
        engine->Step(kFrame);  // the reload is applied at the end of this frame
        engine->Step(kFrame);  // the new scene's first frame creates the course
        state.PauseTiming();
        auto* pattern = engine->FindObjectOfType<LevelPattern>();
        if (!pattern || !pattern->spawnedCourse) {
            state.SkipWithError("the reloaded scene has no course");
            return;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SceneReload)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
