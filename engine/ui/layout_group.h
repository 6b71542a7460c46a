#pragma once
// Lays out the active children of its element in index order, one after another along an
// axis (the rows of a shop list), and can grow its own rectangle to hold them all, as the
// content of a scrolling list does.
#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace eng::ui {

enum class LayoutAxis { Horizontal, Vertical };

struct LayoutPadding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public Component {
    ENG_COMPONENT(LayoutGroup)
public:
    LayoutAxis axis = LayoutAxis::Vertical;
    float spacing = 0.0f;
    LayoutPadding padding;
    // Children span the cross axis (the width of a vertical list) inside the padding.
    bool stretchCrossAxis = true;
    // This rectangle's length along the axis follows its children.
    bool fitContent = true;

    // Places the children now (also done every frame, before drawing).
    void Apply();
    void LateUpdate() override { Apply(); }
};

}  // namespace eng::ui
