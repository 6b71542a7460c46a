// A headless race: the game scene on the five-platform course, three bots and the autopilot,
// stepped at the game's 30 frames per second. Reports game seconds simulated per wall-clock
// second.
#include <benchmark/benchmark.h>

#include "content/course_lists.h"
#include "content/scenes.h"
#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "game/bots/Autopilot.h"
#include "game/flow/GameManager.h"

namespace {

void BM_HeadlessRace(benchmark::State& state) {
    constexpr float kFrame = 1.0f / 30.0f;
    constexpr int kFramesPerIteration = 30 * 40;  // forty seconds: most racers are across by then
    double gameSeconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        eng::ResetProcessState();
        auto engine = std::make_unique<eng::Engine>();
        content::SetUpEngine(*engine);
        engine->random().Seed(3);
        if (!content::ChooseCourse("c5_long")) {
            state.SkipWithError("no course c5_long");
            return;
        }
        engine->LoadSceneNow(content::kGameScene);
        engine->FindWithTag("Player")->AddComponent<Autopilot>();
        engine->Step(kFrame);
        engine->FindObjectOfType<GameManager>()->StartLevel();
        state.ResumeTiming();
        for (int i = 0; i < kFramesPerIteration; ++i) engine->Step(kFrame);
        gameSeconds += kFramesPerIteration * static_cast<double>(kFrame);
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["game_s_per_wall_s"] =
        benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessRace)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
