#include "engine/ui/joystick.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"

namespace eng::ui {

void Joystick::Awake() {
    // Called for its side effect: the first joystick to wake adds the system that drives them all.
    JoystickSystem::Of(engine());
    Show(false);
}

void Joystick::OnEnable() { JoystickSystem::Of(engine()).joysticks_.Add(*this); }

void Joystick::OnDisable() {
    Release();
    if (auto* s = engine().GetSystem<JoystickSystem>()) s->joysticks_.Remove(*this);
}

void Joystick::OnDestroy() {
    if (auto* s = engine().GetSystem<JoystickSystem>()) s->joysticks_.Forget(*this);
}

float Joystick::CanvasScale() const {
    const auto* rt = GetComponent<RectTransform>();
    const Canvas* canvas = rt ? rt->RootCanvas() : nullptr;
    return canvas ? canvas->ScaleFactor() : 1.0f;
}

void Joystick::Show(bool shown) {
    if (background) background->gameObject().SetActive(shown);
}

void Joystick::Release() {
    // An idle joystick leaves here, so disabling one that no finger holds does not overwrite an
    // axis value set elsewhere.
    if (finger_ < 0) return;
    finger_ = -1;
    value_ = glm::vec2(0.0f);
    Show(false);
    if (!gameObject().IsDestroyed()) engine().input().SetJoystick(value_);
}

void Joystick::Process(Input& input, const EventSystem* events) {
    const auto* area = GetComponent<RectTransform>();
    for (const Touch& t : input.Touches()) {
        if (finger_ < 0) {
            if (t.phase != TouchPhase::Began) continue;
            if (area && !area->ScreenRectPixels().Contains(t.position)) continue;
            if (ignoreFingersOverInterface && events && events->Raycast(t.position)) continue;
            finger_ = t.fingerId;
            origin_ = t.position;
            value_ = glm::vec2(0.0f);
            if (background) {
                // The base's centre goes under the finger, whatever its anchors.
                const glm::vec2 now = background->ScreenCenter();
                // Touches are in pixels and positions in canvas units, hence the division: at
                // scale 2, a finger 200 pixels right of the centre moves the base 100 units.
                background->anchoredPosition += (origin_ - now) / CanvasScale();
            }
            if (handle) handle->anchoredPosition = glm::vec2(0.0f);
            Show(true);
            input.SetJoystick(value_);
            continue;
        }
        if (t.fingerId != finger_) continue;
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            Release();
            return;
        }
        glm::vec2 offset = (t.position - origin_) / CanvasScale();
        const float length = std::hypot(offset.x, offset.y);
        // With radius 110, an offset of (165, 0) is cut to (110, 0) and reads as (1, 0); (11, 0)
        // reads as 0.1, which a dead zone of 0.12 turns to zero though the handle still moves.
        if (length > radius) offset *= radius / length;
        if (handle) handle->anchoredPosition = offset;
        value_ = radius > 0.0f ? offset / radius : glm::vec2(0.0f);
        if (std::hypot(value_.x, value_.y) < deadZone) value_ = glm::vec2(0.0f);
        input.SetJoystick(value_);
    }
    // The finger left without an ending (the touches were cleared).
    if (finger_ >= 0) {
        bool present = false;
        for (const Touch& t : input.Touches()) present = present || t.fingerId == finger_;
        if (!present) Release();
    }
}

JoystickSystem& JoystickSystem::Of(Engine& engine) {
    if (auto* s = engine.GetSystem<JoystickSystem>()) return *s;
    return engine.AddSystem<JoystickSystem>(engine);
}

void JoystickSystem::OnInput() {
    const EventSystem* events = engine_.GetSystem<EventSystem>();
    if (joysticks_.Items().empty()) return;
    // A copy: a joystick's callbacks may switch another one off meanwhile.
    const std::vector<Joystick*> on = joysticks_.Items();
    for (Joystick* j : on) {
        if (j->IsActiveAndEnabled()) j->Process(engine_.input(), events);
    }
}

}  // namespace eng::ui
