#pragma once
// A scrolling list: a finger that comes down inside this element and moves drags its content
// (clamped so the content never leaves a gap), and the renderer clips the content to it. A
// drag longer than a few pixels stops the press from clicking the row under the finger.
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng::ui {

class RectTransform;

class ScrollRect : public Component {
    ENG_COMPONENT(ScrollRect)
public:
    Ref<RectTransform> content;
    bool horizontal = false;
    bool vertical = true;
    bool clipsContent = true;
    float dragThreshold = 10.0f;  // screen pixels

    bool Dragging() const { return finger_ >= 0 && dragging_; }
    // Keeps the content inside the bounds (also after the content changes size).
    void Clamp();

    void Update() override;
    void OnDisable() override { finger_ = -1; }

private:
    int finger_ = -1;
    bool dragging_ = false;
    float travelled_ = 0.0f;
};

}  // namespace eng::ui
