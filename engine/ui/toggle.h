#pragma once
// An on/off switch: a tap flips it, and every change of its value is announced with the new
// value. Its check-mark graphic shows while it is on.
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

namespace eng::ui {

class Toggle : public Selectable {
    ENG_COMPONENT(Toggle)
public:
    Event<bool> onValueChanged;
    Ref<Graphic> graphic;  // the check mark

    bool IsOn() const { return is_on_; }
    // Announces the new value when it changes.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void Awake() override { ShowGraphic(); }
    void OnPointerClick() override;
    Json Describe() const override { return {{"isOn", is_on_}, {"interactable", interactable}}; }

private:
    void ShowGraphic();
    bool is_on_ = true;
};

}  // namespace eng::ui
