// Work handed over from other threads runs in a frame fixed by when it began: an exchange that
// a frame's input starts is answered in the next frame, however fast the other thread is.
#include <gtest/gtest.h>

#include <thread>

#include "engine/base/main_thread.h"
#include "engine/core/engine.h"

namespace {

// Starts, from the frame's input, work that another thread finishes before the frame's drain:
// the fastest network there is.
class InstantExchange : public eng::EngineSystem {
public:
    explicit InstantExchange(eng::Engine& engine) : engine_(engine) {}
    void OnInput() override {
        if (engine_.time().FrameCount() != 1) return;
        const eng::MainThread::Place place = eng::MainThread::Reserve();
        std::thread([this, place] {
            eng::MainThread::Post(place, [this] { answeredIn = engine_.time().FrameCount(); });
        }).join();
    }
    long long answeredIn = 0;

private:
    eng::Engine& engine_;
};

TEST(MainThreadFrameTest, AnExchangeBegunByAFramesInputIsAnsweredInTheNextFrame) {
    eng::MainThread::Clear();
    eng::Engine engine;
    auto& exchange = engine.AddSystem<InstantExchange>(engine);
    engine.Step(1.0f / 30.0f);
    EXPECT_EQ(exchange.answeredIn, 0) << "answered in the frame that began it";
    engine.Step(1.0f / 30.0f);
    EXPECT_EQ(exchange.answeredIn, 2);
    eng::MainThread::Clear();
}

}  // namespace
