/*
 * Drives a two-state switch through one path for both start-up and presses. Awake takes the knob's
 * on position and applies the saved state at once; Toggle flips the flag and runs the same apply
 * step with a slide. Both flags are loaded, but `vib` decides which one is shown, flipped and
 * saved.
 */
#include "game/settings/ToggleScript.h"

#include "engine/anim/tween_system.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/platform/haptics.h"
#include "engine/platform/prefs.h"
#include "game/settings/SettingsPrefs.h"

void ToggleScript::Awake() {
    _back.Reset(GetComponent<eng::ui::Image>());
    _circle.Reset(gameObject().Child(0));
    _circleRect.Reset(_circle ? _circle->GetComponent<eng::ui::RectTransform>() : nullptr);
    // Has to come before Initialise, which may move the knob. The built x is the on position and
    // its negative the off one: 40 gives 40 and -40.
    _posX = KnobX();
    Initialise();
}

void ToggleScript::Initialise() {
    _vibration = settings::ReadVibration();
    _sound = settings::ReadSound();
    if (vib) {
        ApplyVibration(true);
    } else {
        ApplySound(true);
    }
}

void ToggleScript::Toggle() {
    if (vib) {
        _vibration = !_vibration;
        ApplyVibration(false);
    } else {
        _sound = !_sound;
        ApplySound(false);
    }
}

void ToggleScript::ApplyVibration(bool initial) {
    Show(_vibration, initial);
    eng::Prefs::SetBool("Vibration", _vibration);
    eng::Haptics::SetEnabled(_vibration);
    // The tap is felt only now that the switch is on again: it confirms the change.
    if (!initial && _vibration) eng::Haptics::Medium();
}

void ToggleScript::ApplySound(bool initial) {
    Show(_sound, initial);
    eng::Prefs::SetBool("Sound", _sound);
    eng::Audio::SetEnabled(_sound);
}

void ToggleScript::Show(bool isOn, bool initial) {
    if (_back) _back->sprite = isOn ? on : off;
    if (!_circle) return;
    const float x = isOn ? _posX : -_posX;
    auto& tweens = eng::Tweens(engine());
    // A slide left over from an earlier press would go on writing x against the new target, so it
    // ends first.
    tweens.KillTweensOf(_circle->transform());
    if (initial) {
        SetKnobX(x);
        return;
    }
    // The slide can outlast this component, so its callbacks hold a reference they can test and
    // not a bare pointer.
    eng::Ref<ToggleScript> self(this);
    tweens
        .TweenFloat(
            _circle->transform(), [self] { return self ? self->KnobX() : 0.0f; },
            [self](float v) {
                if (self) self->SetKnobX(v);
            },
            x, kSlideSeconds)
        .SetEase(eng::Ease::Linear);
}

float ToggleScript::KnobX() const {
    if (_circleRect) return _circleRect->anchoredPosition.x;
    return _circle ? _circle->transform().LocalPosition().x : 0.0f;
}

void ToggleScript::SetKnobX(float x) {
    if (_circleRect) {
        _circleRect->anchoredPosition.x = x;
    } else if (_circle) {
        glm::vec3 p = _circle->transform().LocalPosition();
        p.x = x;
        _circle->transform().SetLocalPosition(p);
    }
}

eng::Json ToggleScript::Describe() const {
    return {{"vib", vib}, {"on", IsOn()}, {"knobX", KnobX()}};
}
