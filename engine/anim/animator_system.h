#pragma once
// Advances every animator once a frame in scaled time, after the tweens (so animators see
// this frame's tweened values) and before LateUpdate. Added to the engine by the first
// animator that wakes, or by Of().
#include <cstddef>
#include <vector>

#include "engine/anim/tween_system.h"
#include "engine/core/engine_system.h"
#include "engine/core/ref.h"

namespace eng {

class Animator;
class Engine;

class AnimatorSystem final : public EngineSystem {
public:
    static constexpr int kOrder = TweenSystem::kOrder + 10;

    // The engine's animator system, added on first use.
    static AnimatorSystem& Of(Engine& engine);

    int Order() const override { return kOrder; }
    void OnAnimate(float scaledDt) override;

    // Animators add themselves when they wake; one added during a step first moves in the
    // next frame's.
    void Add(Animator& animator);
    // Animators still alive (active or not).
    std::size_t Count() const;

private:
    std::vector<Ref<Animator>> animators_;
};

}  // namespace eng
