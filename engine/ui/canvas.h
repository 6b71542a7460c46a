#pragma once
// The root of an interface tree, scaled to the screen from a reference resolution.
#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace eng::ui {

class Canvas : public Component {
    ENG_COMPONENT(Canvas)
public:
    glm::vec2 referenceResolution{828.0f, 1792.0f};  // zero: one unit is one pixel
    float matchWidthOrHeight = 0.5f;                  // 0 width, 1 height, log-blended between
    int sortingOrder = 0;

    float ScaleFactor() const;
    glm::vec2 SizeInUnits() const;
};

}  // namespace eng::ui
