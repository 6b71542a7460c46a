#pragma once
// Fits its element to the screen's safe area (the part no notch or rounded corner covers):
// the anchors become the safe rectangle as fractions of the screen. It acts once, when
// created: the safe area scales with any later change of resolution, so the fractions hold.
// On an object without a rectangle it does nothing.
#include "engine/core/component.h"
#include "engine/core/screen.h"

namespace eng::ui {

class SafeArea : public Component {
    ENG_COMPONENT(SafeArea)
public:
    void Awake() override { Apply(); }
    void Apply();
};

}  // namespace eng::ui
