// Tween update cost per active tween: 5,000 objects each moving back and forth for ever, so
// every tween stays active and is advanced every frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/anim/tween_system.h"
#include "engine/base/process_state.h"
#include "engine/core/engine.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void BM_TweenUpdatePerActiveTween(benchmark::State& state) {
    eng::ResetProcessState();
    const auto count = static_cast<int>(state.range(0));
    eng::Engine engine;
    eng::TweenSystem& tweens = eng::Tweens(engine);
    for (int i = 0; i < count; ++i) {
        eng::Transform& t = engine.CreateObject("Mover").transform();
        t.SetPosition({static_cast<float>(i % 100), 0.0f, static_cast<float>(i / 100)});
        // Durations spread so that loop ends fall on different frames, as in a real scene.
        tweens.Move(t, t.Position() + glm::vec3(0.0f, 0.3f, 1.0f), 0.5f + 0.001f * (i % 500))
            .SetEase(eng::Ease::InOutSine)
            .SetLoops(-1, eng::LoopType::Yoyo);
    }
    tweens.OnAnimate(kFrame);  // every tween started: start values read
    for (auto _ : state) tweens.OnAnimate(kFrame);
    if (tweens.ActiveCount() != count) state.SkipWithError("tweens ended");
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["ns_per_tween"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TweenUpdatePerActiveTween)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
