#include "game/settings/ToggleCheck.h"

#include "engine/core/game_object.h"

void ToggleCheck::Awake() {
    if (!buttonComponent) buttonComponent.Reset(GetComponent<eng::ui::Button>());
}

// Nothing is counted yet on the first frame, so the button starts unusable and covered.
void ToggleCheck::Start() { Refresh(); }

void ToggleCheck::OnSwitch(bool on) {
    _nbToggleOn += on ? 1 : -1;
    Refresh();
}

void ToggleCheck::Refresh() {
    if (buttonComponent) buttonComponent->interactable = _nbToggleOn >= kNeeded;
    if (overlay) overlay->SetActive(_nbToggleOn < kNeeded);
}
