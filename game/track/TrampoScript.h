#pragma once
// A trampoline: a racer that runs onto it is thrown to its landing point, the rim and the mat
// take the racer's trail colour, and the bouncing part bounces once for every racer.
#include "engine/anim/ease.h"
#include "engine/anim/tween_handle.h"
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/track/ContactSet.h"

namespace eng {
class MeshRenderer;
}

class TrampoScript : public eng::Component {
    ENG_COMPONENT(TrampoScript)
public:
    static constexpr float kPaintSeconds = 0.5f;

    // Scene values.
    eng::Ref<eng::Transform> destination;  // the landing point; its renderer is hidden
    eng::Ref<eng::MeshRenderer> border, bounce;
    eng::Ref<eng::Transform> trampo;     // the part that bounces
    eng::Ref<eng::GameObject> activate;  // not used

    // Set at creation.
    float _duration = 0.15f;
    float _size = 0.5f;
    eng::Ease _myease = eng::Ease::InOutSine;
    int _yoyotimes = 2;

    eng::Color32 _outl{255, 255, 255, 255};  // the last colour painted

    void Awake() override;
    void OnTriggerEnter(eng::Collider& other) override;
    void OnTriggerExit(eng::Collider& other) override;

    eng::Json Describe() const override;

private:
    void Paint(eng::MeshRenderer& r);
    void Bounce();

    // The bouncing part's scale at rest. A racer landing while the last bounce still plays
    // starts a fresh bounce from rest: bounces started on top of each other would leave the
    // trampoline a little bigger every time.
    float _restScale = 1.0f;
    eng::TweenHandle _bounce;
    ContactSet _on;  // racers on it: each is thrown once, not once per collider
};
