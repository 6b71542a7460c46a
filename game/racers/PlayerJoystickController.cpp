/*
 * Turns the joystick into motion in two loops. FixedUpdate samples the stick and writes the body's
 * velocity through Steer, while Update feeds the same axes to the animator and ends the hold set
 * by stopVirtual. Start settles from the tag whether this is the player, and both loops steer only
 * in that case.
 */
#include "game/racers/PlayerJoystickController.h"

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/physics/rigidbody.h"
#include "game/GameTags.h"
#include "game/bots/BotScript.h"
#include "game/flow/GameManager.h"
#include "game/racers/PlayerMovement.h"

void PlayerJoystickController::Start() {
    resetPos = stop = player = false;
    speedBoost = 0.0f;
    eng::GameObject* body = gameObject().Child(0);
    _mAnimator.Reset(body ? body->GetComponent<eng::Animator>() : nullptr);
    _pm.Reset(GetComponent<PlayerMovement>());
    _rb.Reset(GetComponent<eng::Rigidbody>());
    _lastPos = transform().Position();
    player = gameObject().CompareTag(tags::kPlayer);
    if (!player) _boSc.Reset(GetComponent<BotScript>());
}

void PlayerJoystickController::Update() {
    const eng::Input& input = engine().input();
    if (input.TouchCount() > 0 || input.GetMouseButtonDown()) resetPos = false;
    if (stop && GameManager::Start && player) ver = input.Joystick().y;
    if (player && _mAnimator) {
        if (hoz == 0.0f && ver == 0.0f) _mAnimator->SetBool("start", false);
        if (hoz != 0.0f && ver != 0.0f) _mAnimator->SetBool("start", true);
    }
    _lastPos = transform().Position();
}

void PlayerJoystickController::FixedUpdate() {
    if (!stop && GameManager::Start && player) {
        Steer();
    } else {
        hoz = 0.0f;
    }
}

void PlayerJoystickController::Steer() {
    // After stopVirtual the stick counts as centred until Update sees a new touch or click.
    if (resetPos) {
        hoz = ver = 0.0f;
    } else {
        const glm::vec2 j = engine().input().Joystick();
        hoz = j.x;
        ver = j.y;
    }
    glm::vec3 d(hoz, 0.0f, ver);
    // Direction only, so any tilt gives full speed: (0.3, 0.4) becomes (0.6, 0.8). The test avoids
    // normalizing a zero vector.
    if (hoz != 0.0f || ver != 0.0f) d = glm::normalize(d);
    if (_rb) _rb->SetVelocity(d * (kBaseSpeed + speedBoost));
    if (hoz != 0.0f || ver != 0.0f) transform().LookAt(transform().Position() + d);
}

void PlayerJoystickController::StopMoving(bool state) {
    stop = state;
    // Steer writes no velocity while stop is set, so the last one would carry the racer on.
    if (state && _rb) {
        _rb->SetVelocity(glm::vec3(0.0f));
        _rb->SetAngularVelocity(glm::vec3(0.0f));
    }
    if (auto* bot = GetComponent<BotScript>()) bot->StopMovingBot(state, false);
}

eng::Json PlayerJoystickController::Describe() const {
    return {{"enabled", enabled()},    {"stop", stop}, {"player", player},
            {"resetPos", resetPos},    {"hoz", hoz},   {"ver", ver},
            {"speedBoost", speedBoost}};
}
