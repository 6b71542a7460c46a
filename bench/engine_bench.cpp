// Frame-loop cost per component callback, with 2,000 objects each carrying one component.
#include <benchmark/benchmark.h>

#include "engine/base/process_state.h"
#include "engine/core/engine.h"

namespace {

class Ticker : public eng::Component {
    ENG_COMPONENT(Ticker)
public:
    // One counter shared by all instances, so a run's total needs no walk over the objects.
    static inline long long calls = 0;
    void FixedUpdate() override { ++calls; }
    void Update() override { ++calls; }
    void LateUpdate() override { ++calls; }
};

void BM_FrameLoopPerCallback(benchmark::State& state) {
    eng::ResetProcessState();
    eng::Engine engine;
    const int objects = static_cast<int>(state.range(0));
    for (int i = 0; i < objects; ++i) {
        auto& o = engine.CreateObject("O" + std::to_string(i));
        o.AddComponent<Ticker>();
    }
    engine.Step(1.0f / 30.0f);  // first frames out of the way
    // Cleared after the warm-up step, so the total covers timed frames alone.
    Ticker::calls = 0;
    for (auto _ : state) engine.Step(1.0f / 30.0f);
    // Items are callbacks, so the reported rate is callbacks per second. Calls are counted as they
    // happen because frames can differ in how many FixedUpdate rounds they run.
    state.SetItemsProcessed(Ticker::calls);
    state.counters["callbacks/frame"] = benchmark::Counter(static_cast<double>(Ticker::calls) /
                                                           static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FrameLoopPerCallback)->Arg(2000);

}  // namespace
