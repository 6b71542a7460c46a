/*
 * Passes on pointer clicks only while interactable and enabled, counting before notifying.
 */
#include "engine/ui/button.h"

namespace eng::ui {

void Button::OnPointerClick() {
    if (interactable && IsActiveAndEnabled()) Click();
}

void Button::Click() {
    ++clicks_;
    onClick.Invoke();
}

}  // namespace eng::ui
