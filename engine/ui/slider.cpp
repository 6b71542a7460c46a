/*
 * Shows the value through horizontal anchors: in a range of 0 to 10, 2.5 puts them at 0.25.
 */
#include "engine/ui/slider.h"

#include "engine/ui/rect_transform.h"

namespace eng::ui {

void Slider::LateUpdate() {
    const float t = std::clamp(NormalizedValue(), 0.0f, 1.0f);
    if (fillRect) {
        fillRect->anchorMin.x = 0.0f;
        fillRect->anchorMax.x = t;
    }
    if (handleRect) handleRect->anchorMin.x = handleRect->anchorMax.x = t;
}

}  // namespace eng::ui
