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

// An element is laid out in its parent's unscaled rectangle; its own scale and every
// ancestor's then shrink or grow it, and everything under it, about their pivots (a popup that
// grows from nothing grows with its icons and labels).
RectTransform::Placement RectTransform::Place() const {
    GameObject* p = gameObject().Parent();
    if (auto* canvas = gameObject().GetComponent<Canvas>();
        canvas && (!p || !p->GetComponent<RectTransform>())) {
        const glm::vec2 size = canvas->SizeInUnits();
        return {{0, 0, size.x, size.y}, {0, 0}, {1, 1}};
    }
    Placement parent;
    if (p) {
        if (auto* prt = p->GetComponent<RectTransform>()) parent = prt->Place();
    }
    const glm::vec2 pmin{parent.rect.x, parent.rect.y};
    const glm::vec2 psize{parent.rect.width, parent.rect.height};
    const glm::vec2 amin = pmin + psize * anchorMin;
    const glm::vec2 amax = pmin + psize * anchorMax;
    const glm::vec2 size = amax - amin + sizeDelta;
    const glm::vec2 ref = amin + (amax - amin) * pivot + anchoredPosition;
    const glm::vec3 s = transform().LocalScale();
    const glm::vec2 own{s.x, s.y};
    Placement out;
    out.rect = {ref.x - size.x * pivot.x, ref.y - size.y * pivot.y, size.x, size.y};
    // parent(q) = offset + q * scale; this element's frame: parent(ref + (q - ref) * own).
    out.offset = parent.offset + ref * (glm::vec2(1.0f) - own) * parent.scale;
    out.scale = own * parent.scale;
    return out;
}

ScreenRect RectTransform::LocalRect() const {
    const Placement pl = Place();
    return {pl.offset.x + pl.rect.x * pl.scale.x, pl.offset.y + pl.rect.y * pl.scale.y,
            pl.rect.width * pl.scale.x, pl.rect.height * pl.scale.y};
}

glm::vec2 RectTransform::LossyScale() const { return Place().scale; }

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
