#pragma once
// A duck-under obstacle: an object tagged "Slider" passing under it plays its "Slide"
// animation, swaps its running collider for its sliding one for a second and adds a point to
// the score.
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class Animator;
}
class Score;

class Slide : public eng::Component {
    ENG_COMPONENT(Slide)
public:
    static constexpr float kCoolDownSeconds = 1.0f;

    // Scene values.
    eng::Ref<eng::Collider> runCollider;
    eng::Ref<eng::Collider> sliderCollider;

    eng::Ref<eng::Animator> _mAnimator;
    eng::Ref<Score> _mScore;
    bool _once = true;  // ready

    void Awake() override;
    void OnTriggerEnter(eng::Collider& other) override;

    eng::Json Describe() const override { return {{"_once", _once}}; }
};
