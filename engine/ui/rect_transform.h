#pragma once
// The rectangle of an interface element, anchored in its parent's rectangle. Rectangles are in
// canvas units; the canvas turns them into screen pixels (from the bottom-left corner).
#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/screen.h"

namespace eng::ui {

class Canvas;

class RectTransform : public Component {
    ENG_COMPONENT(RectTransform)
public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 sizeDelta{100.0f, 100.0f};
    glm::vec2 pivot{0.5f, 0.5f};

    // Stretches over the whole parent rectangle.
    void Fill() {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        anchoredPosition = {0, 0};
        sizeDelta = {0, 0};
    }
    ScreenRect LocalRect() const;  // canvas units, every scale above applied
    glm::vec2 LossyScale() const;  // this element's scale times its ancestors'

    ScreenRect ScreenRectPixels() const;
    glm::vec2 ScreenCenter() const;
    Canvas* RootCanvas() const;

    Json Describe() const override;

private:
    // The unscaled rectangle in the parent's frame, and the mapping of this element's frame
    // to canvas units (offset + point * scale).
    struct Placement {
        ScreenRect rect;
        glm::vec2 offset{0.0f};
        glm::vec2 scale{1.0f};
    };
    Placement Place() const;
};

}  // namespace eng::ui
