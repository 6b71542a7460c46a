/*
 * Resolves anchored rectangles by recursing up through the parents to a canvas, whose size starts
 * the chain. Everything is computed in canvas units on each call, with nothing cached, and the
 * root canvas's scale factor is applied once at the end to get pixels.
 */
#include "engine/ui/rect_transform.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"

namespace eng::ui {

Canvas* RectTransform::RootCanvas() const {
    Canvas* found = nullptr;
    for (const GameObject* o = &gameObject(); o; o = o->Parent()) {
        // The walk goes on after a match, so the outermost canvas wins over nested ones.
        if (auto* c = o->GetComponent<Canvas>()) found = c;
    }
    return found;
}

ScreenRect RectTransform::LocalRect() const {
    ScreenRect parent;
    GameObject* p = gameObject().Parent();
    if (auto* canvas = gameObject().GetComponent<Canvas>();
        canvas && (!p || !p->GetComponent<RectTransform>())) {
        const glm::vec2 size = canvas->SizeInUnits();
        return {0, 0, size.x, size.y};
    }
    if (p) {
        if (auto* prt = p->GetComponent<RectTransform>()) parent = prt->LocalRect();
    }
    const glm::vec2 pmin{parent.x, parent.y};
    const glm::vec2 psize{parent.width, parent.height};
    const glm::vec2 amin = pmin + psize * anchorMin;
    const glm::vec2 amax = pmin + psize * anchorMax;
    const glm::vec3 s = transform().LocalScale();
    const glm::vec2 size = (amax - amin + sizeDelta) * glm::vec2(s.x, s.y);
    const glm::vec2 ref = amin + (amax - amin) * pivot + anchoredPosition;
    // The pivot point stays put and the size spreads around it: in a parent 400 wide, centred
    // anchors and pivot, position 10 and size 100 give 160 to 260; at scale 2, 110 to 310.
    const glm::vec2 min = ref - size * pivot;
    return {min.x, min.y, size.x, size.y};
}

ScreenRect RectTransform::ScreenRectPixels() const {
    const Canvas* c = RootCanvas();
    const float k = c ? c->ScaleFactor() : 1.0f;
    const ScreenRect r = LocalRect();
    return {r.x * k, r.y * k, r.width * k, r.height * k};
}

glm::vec2 RectTransform::ScreenCenter() const {
    const ScreenRect r = ScreenRectPixels();
    return {r.x + r.width / 2, r.y + r.height / 2};
}

Json RectTransform::Describe() const {
    const ScreenRect r = ScreenRectPixels();
    return {{"rect", {r.x, r.y, r.width, r.height}}};
}

}  // namespace eng::ui
