#pragma once
// Opacity and reach of a whole interface subtree.
#include "engine/core/component.h"

namespace eng::ui {

class CanvasGroup : public Component {
    ENG_COMPONENT(CanvasGroup)
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;

    Json Describe() const override { return {{"alpha", alpha}}; }
};

}  // namespace eng::ui
