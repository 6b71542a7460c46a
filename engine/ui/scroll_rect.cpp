/*
 * Follows one finger from its start inside the element to its end, moving the content once the
 * finger has travelled past the threshold. Each update finishes with Clamp, which measures how far
 * the content has moved from its starting edge and pulls it back into range, so content resized
 * without a touch is corrected too.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"

namespace eng::ui {
namespace {

// How far content of `length` may move inside a viewport of `view`, starting from where the
// content's top (or left) edge meets the viewport's.
float ClampAxis(float offset, float length, float view) {
    // Content shorter than the view has no room, which pins it to its starting edge and keeps the
    // clamp's bounds in order.
    const float room = std::max(0.0f, length - view);
    return std::clamp(offset, 0.0f, room);
}

}  // namespace

void ScrollRect::Clamp() {
    auto* self = GetComponent<RectTransform>();
    if (!self || !content) return;
    const ScreenRect view = self->LocalRect();
    const ScreenRect c = content->LocalRect();
    if (vertical) {
        // Content hangs from the top: scrolling moves it up, so the offset is positive.
        const float offset = (view.y + view.height) - (c.y + c.height);
        const float want = ClampAxis(-offset, c.height, view.height);
        // With a view of 300 and content of 500 scrolled up by 250, offset is -250 and want is
        // 200, so the content moves back down by 50.
        content->anchoredPosition.y += want + offset;
    }
    if (horizontal) {
        const float offset = c.x - view.x;
        const float want = -ClampAxis(-offset, c.width, view.width);
        content->anchoredPosition.x += want - offset;
    }
}

void ScrollRect::Update() {
    auto* self = GetComponent<RectTransform>();
    if (!self || !content) return;
    const Canvas* canvas = self->RootCanvas();
    const float k = canvas ? canvas->ScaleFactor() : 1.0f;
    for (const Touch& t : engine().input().Touches()) {
        if (finger_ < 0 && t.phase == TouchPhase::Began &&
            self->ScreenRectPixels().Contains(t.position)) {
            finger_ = t.fingerId;
            dragging_ = false;
            travelled_ = 0.0f;
            continue;
        }
        if (t.fingerId != finger_) continue;
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            finger_ = -1;
            dragging_ = false;
            continue;
        }
        glm::vec2 d = t.deltaPosition;
        // A locked axis is dropped before the distance is summed, so sideways movement cannot
        // start a drag in a vertical list.
        if (!horizontal) d.x = 0.0f;
        if (!vertical) d.y = 0.0f;
        travelled_ += std::hypot(d.x, d.y);
        // The sum is path length, not displacement. With a threshold of 10, moves of 6 and then 5
        // pixels start the drag on the second, and only those 5 move the content.
        if (!dragging_ && travelled_ > dragThreshold) {
            dragging_ = true;
            if (auto* events = engine().GetSystem<EventSystem>()) events->CancelPress(finger_);
        }
        if (dragging_) content->anchoredPosition += d / k;
    }
    Clamp();
}

}  // namespace eng::ui
