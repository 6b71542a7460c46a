/*
 * Flips a boolean and keeps the check mark in step; the graphic is updated before listeners run,
 * so they see the new state.
 */
#include "engine/ui/toggle.h"

namespace eng::ui {

void Toggle::SetIsOn(bool on) {
    if (on == is_on_) return;
    SetIsOnWithoutNotify(on);
    onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    is_on_ = on;
    ShowGraphic();
}

void Toggle::OnPointerClick() {
    if (interactable && IsActiveAndEnabled()) SetIsOn(!is_on_);
}

void Toggle::ShowGraphic() {
    if (graphic) graphic->SetEnabled(is_on_);
}

}  // namespace eng::ui
