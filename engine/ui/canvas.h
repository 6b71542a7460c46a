#pragma once
// The root of an interface tree, scaled to the screen from a reference resolution.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace eng::ui {

class Canvas : public Component {
    ENG_COMPONENT(Canvas)
public:
    glm::vec2 referenceResolution{828.0f, 1792.0f};  // zero: one unit is one pixel
    float matchWidthOrHeight = 0.5f;                 // 0 width, 1 height, log-blended between
    int sortingOrder = 0;

    float ScaleFactor() const;
    glm::vec2 SizeInUnits() const;

    // Every enabled canvas on an active object, in the order they first came on: kept as
    // canvases switch on and off, so drawing the interface never scans the world for them.
    static const std::vector<Canvas*>& Enabled(const Engine& engine);

private:
    void OnEnable() final;
    void OnDisable() final;
    void OnDestroy() final;
};

}  // namespace eng::ui
