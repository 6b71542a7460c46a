#pragma once
// A sliding switch for one setting: vibration when `vib`, sound otherwise. Its own image is the
// track (sprite `on` or `off`), its first child the knob, which sits at its built x while on and
// at the mirrored x while off. A press flips the setting, saves it and applies it: vibration to
// the haptic switch (a medium tap confirms switching it on), sound to the audio.
#include <string>

#include "engine/anim/tween_handle.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

class ToggleScript : public eng::Component {
    ENG_COMPONENT(ToggleScript)
public:
    static constexpr float kSlideSeconds = 0.1f;

    std::string on;  // track sprites
    std::string off;
    bool vib = true;  // true: edits vibration; false: sound

    void Awake() override;
    void Toggle();

    bool IsOn() const { return vib ? _vibration : _sound; }
    float KnobX() const;
    float OnX() const { return _posX; }
    eng::Json Describe() const override;

private:
    void Initialise();
    void ApplyVibration(bool initial);
    void ApplySound(bool initial);
    void Show(bool isOn, bool initial);
    void SetKnobX(float x);

    eng::Ref<eng::ui::Image> _back;
    eng::Ref<eng::GameObject> _circle;
    eng::Ref<eng::ui::RectTransform> _circleRect;  // the knob's rectangle, when it has one
    float _posX = 0.0f;
    bool _vibration = true;
    bool _sound = true;
};
