/*
 * Places the camera each frame and lets game events switch what it frames. LateUpdate takes one of
 * two ways on _finish: Follow tracks the target and zooms, while EndFraming holds still or eases
 * towards a view whose numbers Over picks. Both ways read the same _posY, _posZ, _angle and
 * sharpness fields, so whichever method wrote them last decides the view. Over and StopAll switch
 * to the end way, RestartAll and RestartAllcam switch back, and a shake is laid over either
 * result.
 */
#include "game/camera/CamFollow.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/engine.h"
#include "engine/render/blur.h"
#include "engine/render/camera.h"
#include "game/flow/GameManager.h"
#include "game/racers/PlayerMovement.h"

namespace {

// The share of a gap to close this frame when `sharpness` of it is kept per 1/30 s.
float EaseShare(float sharpness, float dt) {
    // The power makes the easing independent of frame rate: with sharpness 0.75, one frame of 1/30
    // s closes 0.25 of the gap, and two of 1/60 s close about 0.134 each, which again leaves 0.75.
    // A sharpness of 0 closes the whole gap in any frame that takes time.
    return std::clamp(1.0f - std::pow(sharpness, 30.0f * dt), 0.0f, 1.0f);
}

eng::Json Vec(const glm::vec3& v) { return {v.x, v.y, v.z}; }

}  // namespace

void CamFollow::Awake() {
    _pmPlayer.Reset(GameManager::Player ? GameManager::Player->GetComponent<PlayerMovement>()
                                        : nullptr);
    gate = _finish = _stopPos = false;
    _posY = _posZ = 0.0f;
    _followSharpness = 0.75f;
    _selfRotation = transform().LocalEulerAngles();
    transform().SetLocalEulerAngles(_selfRotation);
    _angle = _selfRotation.x;
    _mb.Reset(GetComponent<eng::Blur>());
    // Zooming eases from the lens's own value, so the first frames of the race do not jump.
    if (eng::Camera* lens = Lens()) {
        _mFieldOfView = lens->fieldOfView;
        _fovTaken = true;
    }
}

void CamFollow::LateUpdate() {
    const float dt = time().DeltaTime();
    // Last frame's shake comes off first, so the framing and its easing never see it.
    if (_shake != glm::vec3(0.0f)) transform().SetPosition(transform().Position() - _shake);
    if (_finish) {
        EndFraming(dt);
    } else {
        Follow(dt);
    }
    // Cleared before the early return, so that once a shake has run out the next frame has nothing
    // to subtract.
    _shake = glm::vec3(0.0f);
    if (_shakeTime >= kShakeSeconds) return;
    _shakeTime = std::min(kShakeSeconds, _shakeTime + dt);
    const float u = _shakeTime / kShakeSeconds;
    // The strength fades with the square of the time left: halfway through a shake of strength 1
    // it is 0.3 * 0.25 = 0.075 units, and at the end it is zero, so the shake stops without a
    // jump.
    const float a = kShakeAmplitude * _shakeStrength * (1.0f - u) * (1.0f - u);
    // Two unrelated frequencies across the view: a jolt, not a sway.
    constexpr float kTau = 6.28318531f;
    _shake = a * (std::sin(kTau * 5.3f * u) * transform().Right() +
                  std::sin(kTau * 7.1f * u + 1.0f) * transform().Up());
    transform().SetPosition(transform().Position() + _shake);
}

void CamFollow::Shake(float strength) {
    // A knock during a shake starts it again, no weaker than what is left of the last one.
    const float u = _shakeTime / kShakeSeconds;
    // With no shake running _shakeTime equals kShakeSeconds, so this is 0 and the new strength
    // stands. Halfway through a shake of strength 1 it is 0.25, which wins over a new knock of
    // 0.1.
    const float left = _shakeStrength * (1.0f - u) * (1.0f - u);
    _shakeStrength = std::max(strength, left);
    _shakeTime = 0.0f;
}

void CamFollow::Follow(float dt) {
    if (!target) return;
    // Written again each frame while the flag is set, so these values override whatever the fields
    // held before.
    if (beforeEnd) {
        _angle = 16.0f;
        _posY = -5.0f;
        _posZ = -2.0f;
        _followSharpness = 0.93f;
        _followSharpness2 = 0.9f;
        const glm::vec3 e = transform().EulerAngles();
        TurnToward({_angle, e.y, e.z}, dt);
    }
    // Riding rigidly uses neither the easing nor _posY and _posZ, and it skips the zoom.
    if (offsetPositionSpace == Space::Self) {
        transform().SetPosition(target->TransformPoint(offsetPosition));
    } else {
        EasePosition(dt, false);
        Zoom();
    }
    if (lookAt) {
        // The initial pitch stays; the yaw turns with the target, keeping the initial yaw offset.
        transform().SetEulerAngles(
            {_selfRotation.x, target->EulerAngles().y + _selfRotation.y, 0.0f});
    }
}

void CamFollow::EndFraming(float dt) {
    // The podium framing overrides a hold: it clears _stopPos, so a camera stopped by StopAll or
    // StopBall moves again.
    if (pod) {
        _stopPos = false;
    } else if (_stopPos) {
        return;
    }
    // Chosen afresh each frame, so a win or a finish door touch that registers after the race
    // ended still changes the framing.
    Over(pod);
    if (pod && podiumView && podiumView->gameObject().ActiveInHierarchy()) {
        FramePodium(dt);
        return;
    }
    // The framing may outlive what it frames (a racer removed mid-finish): it then only turns.
    if (target) EasePosition(dt, true);
    const glm::vec3 e = transform().EulerAngles();
    TurnToward({_angle, _angle2, e.z}, dt);
}

// Needs a target; both callers check for one first. In the end framing a won race replaces the
// sideways offset with 0.8, while a lost one keeps offsetPosition.x.
void CamFollow::EasePosition(float dt, bool endFraming) {
    const glm::vec3 p = target->Position();
    float x = p.x + offsetPosition.x;
    if (endFraming) {
        if (pod) {
            x = 0.0f;  // the podium is centred on the course
        } else if (PlayerWon()) {
            x = p.x + 0.8f;
        }
    }
    _newPos = {x, p.y + offsetPosition.y + _posY, p.z + offsetPosition.z + _posZ};
    const glm::vec3 at = transform().Position();
    transform().SetPosition(at + (_newPos - at) * EaseShare(_followSharpness, dt));
}

void CamFollow::FramePodium(float dt) {
    const eng::Camera* lens = Lens();
    // The clamp keeps the tangent below well away from zero and from its blow-up at 180 degrees.
    const float fov = lens ? std::clamp(lens->fieldOfView, 10.0f, 120.0f) : 60.0f;
    // The field of view spans the narrow side: the podium's width fits it in portrait.
    const float distance =
        std::clamp(kPodiumHalfWidth / std::tan(glm::radians(fov) * 0.5f), 10.0f, 40.0f);
    const glm::vec3 aim = podiumView->Position() + glm::vec3(0.0f, kPodiumAimHeight, 0.0f);
    // Height is a fixed share of distance, so the pitch comes out at about 36.9 degrees for any
    // lens. A 40 degree lens gives a distance of about 13.7 and a height of about 10.3.
    const float height = 0.75f * distance;
    _newPos = aim + glm::vec3(0.0f, height, -distance);
    const glm::vec3 at = transform().Position();
    transform().SetPosition(at + (_newPos - at) * EaseShare(_followSharpness, dt));
    const float pitch = glm::degrees(std::atan2(height, distance));
    const glm::vec3 e = transform().EulerAngles();
    TurnToward({pitch, 0.0f, e.z}, dt);
}

void CamFollow::Zoom() {
    eng::Camera* lens = Lens();
    if (!lens || !target2) return;
    if (!_fovTaken) {
        _mFieldOfView = lens->fieldOfView;
        _fovTaken = true;
    }
    const float goal = FieldOfViewGoal(target2->LocalScale().x);
    // The two tests run in sequence on purpose of settling: from 28.99 with a goal of 29, the
    // value steps up to 29.01 and straight back to 28.99, so it rests within one step of the goal.
    if (_mFieldOfView < goal) _mFieldOfView += kZoomStep;
    if (_mFieldOfView > goal) _mFieldOfView -= kZoomStep;
    lens->fieldOfView = _mFieldOfView;
}

void CamFollow::TurnToward(const glm::vec3& euler, float dt) {
    const glm::quat goal = eng::QuatFromEuler(euler);
    transform().SetRotation(
        glm::slerp(transform().Rotation(), goal, EaseShare(_followSharpness2, dt)));
}

// Later blocks override earlier ones, so their order is the priority: result, then finish door,
// then podium. A win at the door keeps the win's _posZ of 2 and position sharpness of 0.75, but
// takes pitch 42 and _posY 1 from the door.
void CamFollow::Over(bool podium) {
    pod = podium;
    _finish = true;
    _angle = 26.0f;
    _posY = -1.0f;
    _posZ = 2.0f;
    _followSharpness2 = 0.9f;
    const bool won = PlayerWon();
    if (!won && !podium) {
        _angle = 16.0f;
        _posY = -5.0f;
        _posZ = -2.0f;
        _followSharpness = _followSharpness2 = 0.97f;
    }
    if (won) {
        _posY = -1.0f;
        _posZ = 2.0f;
        _followSharpness = 0.75f;
        _followSharpness2 = 0.9f;
    }
    if (gate) {
        _followSharpness2 = 0.96f;
        _angle = 42.0f;
        _posY = 1.0f;
    }
    if (won && !podium) _angle2 = -6.0f;
    if (podium) {
        _followSharpness = _followSharpness2 = 0.94f;
        _angle = 0.0f;
        _posY = -8.6f;
        _posZ = -3.0f;
    }
}

void CamFollow::RestartAll() {
    if (!_finish) return;
    // Stops a pending FallGuard, which would otherwise still call YouFall on a racer that is back
    // in the race.
    StopAllRoutines();
    _cor = {};
    _pm = nullptr;
    _finish = _stopPos = false;
    _followSharpness = 0.75f;
}

// Unlike RestartAll, this works even when no end framing is active, and it also switches the blur
// off.
void CamFollow::RestartAllcam() {
    StopAllRoutines();
    _cor = {};
    _finish = _stopPos = false;
    _followSharpness = 0.75f;
    if (_mb) _mb->SetEnabled(false);
}

// With a null racer the camera just holds still and no fall guard starts.
void CamFollow::StopAll(PlayerMovement* pmus) {
    if (pmus) {
        _pm = pmus;
        _cor = StartRoutine(FallGuard());
    }
    _finish = _stopPos = true;
    _followSharpness = 0.95f;
}

eng::Routine CamFollow::FallGuard() {
    co_await eng::WaitSeconds{1.0};
    // Tested after the wait, since the reference may have emptied during that second.
    if (_pm) _pm->YouFall();
}

bool CamFollow::PlayerWon() const { return _pmPlayer && _pmPlayer->win; }

eng::Camera* CamFollow::Lens() { return GetComponent<eng::Camera>(); }

eng::Json CamFollow::Describe() const {
    auto name = [](const auto& ref) {
        return ref ? eng::Json(ref->gameObject().name()) : eng::Json(nullptr);
    };
    return {{"enabled", enabled()},
            {"target", name(target)},
            {"target2", name(target2)},
            {"offsetPosition", Vec(offsetPosition)},
            {"offsetPositionSpace", offsetPositionSpace == Space::Self ? "self" : "world"},
            {"lookAt", lookAt},
            {"gate", gate},
            {"beforeEnd", beforeEnd},
            {"pod", pod},
            {"podiumView", name(podiumView)},
            {"_finish", _finish},
            {"_stopPos", _stopPos},
            {"_posY", _posY},
            {"_posZ", _posZ},
            {"_angle", _angle},
            {"_angle2", _angle2},
            {"_followSharpness", _followSharpness},
            {"_followSharpness2", _followSharpness2},
            {"_newPos", Vec(_newPos)},
            {"_mFieldOfView", _mFieldOfView},
            {"_pm", name(_pm)},
            {"fallGuard", IsRoutineRunning(_cor)},
            {"blur", _mb ? _mb->enabled() : false}};
}
