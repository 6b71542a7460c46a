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
    ScreenRect LocalRect() const;  // canvas units
    ScreenRect ScreenRectPixels() const;
    glm::vec2 ScreenCenter() const;
    Canvas* RootCanvas() const;

    Json Describe() const override;
};

}  // namespace eng::ui
