/*
 * Start finds the player's animator and hangs both flags down. The player's entry fires the cheer
 * and sets `_check`, which lets Update ease the flags up a little each frame until they count as
 * settled.
 */
#include "game/track/CheckPoint.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "game/GameTags.h"
#include "game/flow/GameManager.h"

void CheckPoint::Start() {
    if (GameManager::Player) {
        if (eng::GameObject* body = GameManager::Player->Child(0))
            _mAnimator.Reset(body->GetComponent<eng::Animator>());
    }
    _currentRotation = kLeftDown;
    _currentRotation2 = kRightDown;
    if (flagL) flagL->SetEulerAngles(_currentRotation);
    if (flagR) flagR->SetEulerAngles(_currentRotation2);
}

void CheckPoint::OnTriggerExit(eng::Collider& other) { _in.Exit(other.gameObject()); }

void CheckPoint::OnTriggerEnter(eng::Collider& other) {
    if (!other.gameObject().CompareTag(tags::kPlayer) || !_in.Enter(other.gameObject())) return;
    if (_mAnimator) _mAnimator->SetTrigger("Victory");
    _check = true;
}

void CheckPoint::Update() {
    if (!_check || _settled) return;
    // Testing the left flag is enough: both z angles start at 180 and ease by the same `t`. The
    // right flag keeps y at 180, so its length would never get near 0.
    if (glm::length(_currentRotation - glm::vec3(0.0f)) < kSettled) {
        _settled = true;
        return;
    }
    // At 0.02 s a frame `t` is 0.12 and z goes from 180 to 158.4. The clamp keeps a long frame
    // from overshooting: 0.5 s would give 3.
    const float t = std::clamp(time().DeltaTime() * _smoothness, 0.0f, 1.0f);
    _currentRotation.z = glm::mix(_currentRotation.z, _correctRotation, t);
    _currentRotation2.z = glm::mix(_currentRotation2.z, _correctRotation, t);
    if (flagL) flagL->SetEulerAngles(_currentRotation);
    if (flagR) flagR->SetEulerAngles(_currentRotation2);
}

eng::Json CheckPoint::Describe() const {
    return {{"_check", _check},
            {"settled", _settled},
            {"left", {_currentRotation.x, _currentRotation.y, _currentRotation.z}},
            {"right", {_currentRotation2.x, _currentRotation2.y, _currentRotation2.z}}};
}
