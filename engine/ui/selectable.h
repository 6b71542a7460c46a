#pragma once
// An element a finger can press and select (buttons, toggles, sliders).
#include "engine/core/component.h"

namespace eng::ui {

class Selectable : public Component {
public:
    bool interactable = true;
    // Called by the event system when a press on this element is released over it.
    virtual void OnPointerClick() {}
};

}  // namespace eng::ui
