/*
 * Stacks the active children that have a rectangle by rewriting their anchors, pivot and position.
 * A running length starts at the leading padding, places each child, then grows by that child's
 * size; with the trailing padding added, it becomes the group's own length when fitting is on.
 */
#include "engine/ui/layout_group.h"

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace eng::ui {

void LayoutGroup::Apply() {
    auto* self = GetComponent<RectTransform>();
    if (!self) return;
    const bool vertical = axis == LayoutAxis::Vertical;
    float along = vertical ? padding.top : padding.left;
    bool first = true;
    for (Transform* t : transform().Children()) {
        GameObject& child = t->gameObject();
        auto* rt = child.GetComponent<RectTransform>();
        if (!rt || !child.ActiveSelf()) continue;
        // Spacing goes only between placed children: top and bottom padding 5, spacing 10 and rows
        // of 100 and 50 put the rows at -5 and -115 and give a total of 170.
        if (!first) along += spacing;
        first = false;
        if (vertical) {
            // Hangs from the top edge; y grows downwards in list order.
            rt->pivot = {rt->pivot.x, 1.0f};
            if (stretchCrossAxis) {
                rt->anchorMin = {0.0f, 1.0f};
                rt->anchorMax = {1.0f, 1.0f};
                rt->sizeDelta.x = -(padding.left + padding.right);
                // Half the padding difference shifts a centred pivot: in a width of 300, left 20
                // and right 10 give a width of 270 and a shift of 5, so the child spans 20 to 290.
                rt->anchoredPosition = {(padding.left - padding.right) / 2.0f, -along};
            } else {
                rt->anchorMin = rt->anchorMax = {0.5f, 1.0f};
                rt->anchoredPosition = {0.0f, -along};
            }
            // The anchors coincide along the axis, so sizeDelta is the whole length; the scale is
            // included because LocalRect applies it too.
            along += rt->sizeDelta.y * t->LocalScale().y;
        } else {
            rt->pivot = {0.0f, rt->pivot.y};
            if (stretchCrossAxis) {
                rt->anchorMin = {0.0f, 0.0f};
                rt->anchorMax = {0.0f, 1.0f};
                rt->sizeDelta.y = -(padding.top + padding.bottom);
                rt->anchoredPosition = {along, (padding.bottom - padding.top) / 2.0f};
            } else {
                rt->anchorMin = rt->anchorMax = {0.0f, 0.5f};
                rt->anchoredPosition = {along, 0.0f};
            }
            along += rt->sizeDelta.x * t->LocalScale().x;
        }
    }
    along += vertical ? padding.bottom : padding.right;
    if (!fitContent) return;
    // Only a rectangle that does not stretch along the axis can take a length of its own.
    if (vertical && self->anchorMin.y == self->anchorMax.y) self->sizeDelta.y = along;
    if (!vertical && self->anchorMin.x == self->anchorMax.x) self->sizeDelta.x = along;
}

}  // namespace eng::ui
