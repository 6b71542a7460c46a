#pragma once
// Steering: every physics step while the level runs, the player's racer moves at 8 units per
// second (plus any pad boost) in the joystick's direction and faces it. Released, it stands
// still and keeps its facing. On bots it only relays stop and resume to the bot brain.
#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class Animator;
class Rigidbody;
}  // namespace eng
class BotScript;
class PlayerMovement;

class PlayerJoystickController : public eng::Component {
    ENG_COMPONENT(PlayerJoystickController)
public:
    static constexpr float kBaseSpeed = 8.0f;

    bool stop = false;
    bool player = false;
    bool resetPos = false;
    float hoz = 0.0f;
    float ver = 0.0f;
    float speedBoost = 0.0f;
    eng::Ref<BotScript> _boSc;
    eng::Ref<eng::Animator> _mAnimator;
    eng::Ref<PlayerMovement> _pm;
    eng::Ref<eng::Rigidbody> _rb;
    glm::vec3 _lastPos{0.0f};

    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    void StopMoving(bool state);
    void stopVirtual() { resetPos = true; }

    eng::Json Describe() const override;

private:
    void Steer();
};
