#pragma once
// Lets fingers reach the elements of its canvas; switched off, the canvas ignores them.
#include "engine/core/component.h"

namespace eng::ui {

class GraphicRaycaster : public Component {
    ENG_COMPONENT(GraphicRaycaster)
public:
    Json Describe() const override { return {{"enabled", enabled()}}; }
};

}  // namespace eng::ui
