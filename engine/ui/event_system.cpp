/*
 * Turns touches into selection and clicks by hit-testing the interface trees. Raycast walks the
 * canvases from lowest to highest and keeps the last element hit; SelectableFor then climbs from
 * that element to the one that reacts. OnInput remembers per finger what was pressed when the
 * touch began and compares it with what lies under the finger at release.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace eng::ui {
namespace {

// Walks an interface tree in drawing order, remembering the last (topmost) element hit.
void HitTest(GameObject& o, glm::vec2 p, GameObject*& hit) {
    // Returning here skips the whole subtree, whereas a disabled or missed graphic below skips
    // only itself: its children are still tested, even outside its rectangle.
    if (!o.ActiveInHierarchy()) return;
    if (auto* group = o.GetComponent<CanvasGroup>(); group && !group->blocksRaycasts) return;
    if (auto* g = o.GetComponent<Graphic>(); g && g->raycastTarget && g->enabled()) {
        if (auto* rt = o.GetComponent<RectTransform>(); rt && rt->ScreenRectPixels().Contains(p)) {
            hit = &o;
        }
    }
    for (Transform* child : o.transform().Children()) HitTest(child->gameObject(), p, hit);
}

}  // namespace

EventSystem& EventSystem::Of(Engine& engine) {
    if (auto* s = engine.GetSystem<EventSystem>()) return *s;
    return engine.AddSystem<EventSystem>(engine);
}

GameObject* EventSystem::Raycast(glm::vec2 p) const {
    std::vector<Canvas*> canvases;
    // The canvases switched on, from their own list: no scan of the world per query.
    for (Canvas* c : Canvas::Enabled(engine_)) {
        auto* caster = c->gameObject().GetComponent<GraphicRaycaster>();
        // Only root canvases start a walk; a nested one is reached through its parent's tree.
        if (caster && caster->enabled() && c->gameObject().Parent() == nullptr)
            canvases.push_back(c);
    }
    // Stable, so equal orders keep their enabled order. Canvases A, B and C with orders 0, 5 and 0
    // are walked as A, C, B, and B wins where they overlap.
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    GameObject* hit = nullptr;
    for (Canvas* c : canvases) HitTest(c->gameObject(), p, hit);
    return hit;
}

bool EventSystem::IsPointerOverGameObject(int fingerId) const {
    for (const Touch& t : engine_.input().Touches()) {
        if (t.fingerId == fingerId) return Raycast(t.position) != nullptr;
    }
    return false;
}

bool EventSystem::IsPointerOverGameObject() const {
    for (const Touch& t : engine_.input().Touches()) {
        if (Raycast(t.position)) return true;
    }
    return false;
}

void EventSystem::SetSelectedGameObject(GameObject* object) { selected_.Reset(object); }

bool EventSystem::IsPressed(const Selectable& selectable) const {
    for (const auto& [finger, pressed] : pressed_) {
        if (pressed.get() == &selectable) return true;
    }
    return false;
}

Selectable* EventSystem::SelectableFor(GameObject* hit) const {
    // A label inside a button has no Selectable of its own, so the climb finds the button. A null
    // hit gives null.
    for (GameObject* o = hit; o; o = o->Parent()) {
        if (auto* s = o->GetComponent<Selectable>()) return s;
    }
    return nullptr;
}

void EventSystem::OnInput() {
    for (const Touch& t : engine_.input().Touches()) {
        if (t.phase == TouchPhase::Began) {
            Selectable* s = SelectableFor(Raycast(t.position));
            if (s && s->interactable) {
                pressed_[t.fingerId] = Ref<Selectable>(s);
                selected_.Reset(&s->gameObject());
            } else {
                // Drops any press still stored under this finger id, so its release can't click an
                // older element.
                pressed_.erase(t.fingerId);
                selected_.Reset();
            }
        } else if (t.phase == TouchPhase::Ended) {
            auto it = pressed_.find(t.fingerId);
            if (it == pressed_.end()) continue;
            // Copied out because the erase destroys the entry. Erasing before the callbacks lets
            // them change the map freely, and IsPressed no longer counts this finger.
            Ref<Selectable> pressed = it->second;
            pressed_.erase(it);
            Selectable* now = SelectableFor(Raycast(t.position));
            // The test of `pressed` matters: a destroyed element and a release over nothing would
            // both be null and compare equal.
            if (pressed && now == pressed.get()) {
                // The hook is held back for an element that is disabled or not interactable;
                // OnPointerClick is called either way.
                if (onClick && now->interactable && now->IsActiveAndEnabled()) onClick(*now);
                engine_.SafeCall(*now, "OnPointerClick", [&] { now->OnPointerClick(); });
            }
        } else if (t.phase == TouchPhase::Canceled) {
            pressed_.erase(t.fingerId);
        }
    }
}

void EventSystem::OnSceneUnloaded() {
    // A finger held across the unload finds no entry when it lifts, and so clicks nothing.
    pressed_.clear();
    selected_.Reset();
}

}  // namespace eng::ui
