#include "game/settings/TogglesCheck.h"

#include "engine/core/game_object.h"

void TogglesCheck::Awake() {
    if (!buttonComponent) buttonComponent.Reset(GetComponent<eng::ui::Button>());
}

// Nothing is counted yet on the first frame, so the button starts unusable.
void TogglesCheck::Start() { Refresh(); }

void TogglesCheck::OnSwitch(bool on) {
    _nbToggleOn += on ? 1 : -1;
    Refresh();
}

void TogglesCheck::Refresh() {
    if (buttonComponent) buttonComponent->interactable = _nbToggleOn >= kNeeded;
}
