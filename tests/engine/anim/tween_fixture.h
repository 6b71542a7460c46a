#pragma once
// A real engine with its tween system, stepped with a frame time that is exact in binary so
// that frame counts in the tests are free of rounding.
#include <gtest/gtest.h>

#include "engine/anim/tween_system.h"
#include "engine/base/process_state.h"
#include "engine/core/engine.h"

namespace anim_test {

class TweenFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 0.125f;

    TweenFixture() { eng::ResetProcessState(); }

    void Frames(int n, float dt = kFrame) { engine.RunFrames(n, dt); }

    // A plain value to animate, with its getter and setter.
    float value = 0.0f;
    eng::TweenHandle TweenValue(float end, float duration) {
        return tweens.TweenFloat(
            eng::TweenTarget(&value), [this] { return value; }, [this](float v) { value = v; }, end,
            duration);
    }

    eng::Engine engine;
    eng::TweenSystem& tweens = eng::Tweens(engine);
};

}  // namespace anim_test
