#pragma once
// The pop-in of the win or lose panel, played each time the panel is shown: the dim fades in,
// the parts grow from nothing, then the main button pulses until the panel goes.
#include "engine/anim/tween_handle.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/ui/image.h"

class WinAnim : public eng::Component {
    ENG_COMPONENT(WinAnim)
public:
    bool win = true;  // which animation: the win panel's or the lose panel's
    eng::Ref<eng::ui::Image> dimed;
    eng::Ref<eng::GameObject> earned;
    eng::Ref<eng::GameObject> gem;
    eng::Ref<eng::GameObject> plusMuch;
    eng::Ref<eng::GameObject> continueBtn;
    eng::Ref<eng::GameObject> roulette;
    eng::Ref<eng::GameObject> nothanks;
    // Raised once the parts have popped in (the panel's texts count up from here).
    eng::Event<> onPopped;

    void OnEnable() override;
    void OnDisable() override;

    eng::Json Describe() const override;

private:
    void StopAll();
    void Pop(const eng::Ref<eng::GameObject>& part, float to, float duration, float delay = 0.0f,
             bool outBack = false);

    eng::SequenceHandle _sequence;
    eng::SequenceHandle _sequence2;
    eng::TweenHandle _dim;
    eng::TweenHandle _pulse;
    int _plays = 0;
};
