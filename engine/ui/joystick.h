#pragma once
// The dynamic on-screen joystick. A finger that comes down inside its area (and not on an
// interface element that catches fingers) places the joystick's base there; dragging moves the
// handle up to `radius` canvas units from the centre, and the joystick reports the handle's
// offset as both axes in -1..1 (length at most 1), or zero inside the dead zone. The value is
// written to the input model (Input::SetJoystick) in the input step, so every FixedUpdate and
// Update of the frame reads it; it is written only while a finger drives it and once on
// release, so values set by tests and scenarios stand when no finger is down.
#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/engine_system.h"
#include "engine/core/ref.h"
#include "engine/ui/enabled_registry.h"

namespace eng {
class Engine;
class Input;
}  // namespace eng

namespace eng::ui {

class RectTransform;
class EventSystem;

class Joystick : public Component {
    ENG_COMPONENT(Joystick)
public:
    float radius = 110.0f;          // canvas units from the centre to the full value
    float deadZone = 0.12f;         // a length below this reads as zero
    Ref<RectTransform> background;  // shown where the finger came down
    Ref<RectTransform> handle;      // a child of the background, following the finger
    bool ignoreFingersOverInterface = true;

    glm::vec2 Value() const { return value_; }
    bool Held() const { return finger_ >= 0; }
    glm::vec2 Origin() const { return origin_; }  // screen pixels

    void Awake() override;
    void Start() override {
        if (!Held()) Show(false);
    }
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    Json Describe() const override { return {{"held", Held()}, {"value", {value_.x, value_.y}}}; }

    // One input step: follows the touches of this frame.
    void Process(Input& input, const EventSystem* events);

private:
    void Show(bool shown);
    void Release();
    float CanvasScale() const;

    int finger_ = -1;
    glm::vec2 origin_{0.0f};
    glm::vec2 value_{0.0f};
};

// Drives every active joystick after the event system has seen the touches.
class JoystickSystem : public EngineSystem {
public:
    explicit JoystickSystem(Engine& engine) : engine_(engine) {}
    static JoystickSystem& Of(Engine& engine);  // added on first use
    int Order() const override { return -90; }
    void OnInput() override;

private:
    friend class Joystick;
    Engine& engine_;
    // The joysticks switched on, kept by their OnEnable and OnDisable: the input step runs
    // every frame and must not scan the scene for them.
    EnabledRegistry<Joystick> joysticks_;
};

}  // namespace eng::ui
