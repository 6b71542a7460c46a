#pragma once
// The gem roulette of the win panel: a needle sweeps left and right over zones worth x2 to x5;
// a rewarded ad stops it and pays the level's gems times the zone under it.
#include "engine/anim/tween_handle.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

class Roulette : public eng::Component {
    ENG_COMPONENT(Roulette)
public:
    static constexpr float kSweep = 522.0f;  // the needle's reach either side of the centre

    // The needle. Its local x on the dial, -kSweep .. kSweep, picks the multiplier; the needle
    // is placed along its parent's width by that x, so the dial can be drawn at any scale.
    eng::Ref<eng::ui::RectTransform> slider;
    eng::Ref<eng::ui::Text> gems;   // the level's gems, as shown on the panel
    eng::Ref<eng::ui::Text> price;  // gems after the multiplier (child 0: its shadow)
    eng::Ref<eng::ui::Text> get;    // "GET X" + multiplier (child 0: its shadow)
    float sweepSeconds = 0.9f;      // one pass of the needle from side to side
    int multiplicator = 2;

    void Start() override;
    void Update() override;
    void OnDisable() override;

    // Asks for the rewarded ad; the button stays inert while it is answered.
    void Choosed(eng::GameObject& go);
    void AfterChoosed();

    // The multiplier under the needle at x: 5 in the middle, 4, 3, then 2 at the edges.
    static int Zone(float x);
    float NeedleX() const { return _needleX; }
    void SetNeedleX(float x);
    int Value() const { return _value; }
    bool Stopped() const { return _stopped; }

    eng::Json Describe() const override;

private:
    void StartNeedle();
    long long Price() const { return static_cast<long long>(multiplicator) * _value; }

    int _value = 0;
    float _needleX = 0.0f;
    bool _stopped = false;
    eng::TweenHandle _needle;
    eng::Ref<eng::ui::Text> _priceShadow;
    eng::Ref<eng::ui::Text> _getShadow;
};
