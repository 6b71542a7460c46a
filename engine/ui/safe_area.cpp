/*
 * Pins the element to the safe rectangle by anchors alone, reapplied on every update so that a
 * changed screen is followed; zero offsets put its edges exactly on the anchors.
 */
#include "engine/ui/safe_area.h"

#include "engine/core/engine.h"
#include "engine/ui/rect_transform.h"

namespace eng::ui {

void SafeArea::Apply() {
    auto* rt = GetComponent<RectTransform>();
    if (!rt) return;
    const Screen& screen = engine().screen();
    const ScreenRect r = screen.SafeArea();
    const float w = static_cast<float>(screen.Width());
    const float h = static_cast<float>(screen.Height());
    rt->anchorMin = {r.x / w, r.y / h};
    rt->anchorMax = {(r.x + r.width) / w, (r.y + r.height) / h};
    rt->anchoredPosition = {0.0f, 0.0f};
    rt->sizeDelta = {0.0f, 0.0f};
}

}  // namespace eng::ui
