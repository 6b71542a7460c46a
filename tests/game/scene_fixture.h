#pragma once
// Boots the real game scene headless on a fresh process state, steps the frame loop at the
// game's 30 frames per second and injects touches.
#include <gtest/gtest.h>

#include "content/scenes.h"
#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/platform/prefs.h"
#include "sdk/KFCallRecord.h"

class GameSceneTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 30.0f;

    void SetUp() override {
        eng::ResetProcessState();
        KiteflySdk::KFCallRecord::Enable(true);
        content::SetUpEngine(engine);
    }
    // The game scene on the hand-made start area, so tests know every platform and ring group.
    void Boot(std::uint32_t seed = 7) {
        engine.random().Seed(seed);
        engine.LoadSceneNow(content::kPlaygroundScene);
        engine.Step(kFrame);
    }
    void Frames(int n) { engine.RunFrames(n, kFrame); }
    void Touch(eng::TouchPhase phase, glm::vec2 at) {
        engine.input().InjectTouch(0, phase, at);
        engine.Step(kFrame);
    }
    void Tap(glm::vec2 at) {
        Touch(eng::TouchPhase::Began, at);
        Touch(eng::TouchPhase::Ended, at);
    }
    int ProgressionEvents() const {
        int n = 0;
        for (const auto& e : KiteflySdk::KFCallRecord::Entries()) {
            n += e["hook"] == "KFAnalytics.ProgressionEvent" ? 1 : 0;
        }
        return n;
    }
    template <class T>
    T* Find(const char* name) {
        auto* o = engine.FindIncludingInactive(name);
        return o ? o->GetComponent<T>() : nullptr;
    }

    eng::Engine engine;
};
