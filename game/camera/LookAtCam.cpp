/*
 * A tween drives the height while LateUpdate writes only the rotation; with no camera found at
 * Start, the object still bobs.
 */
#include "game/camera/LookAtCam.h"

#include "engine/anim/tween_system.h"
#include "engine/core/engine.h"
#include "game/camera/FaceCam.h"

void LookAtCam::Start() {
    _cam.Reset(FaceCam::MainCamera(engine()));
    // Rises 0.3 and returns, 1.1 s for the full cycle.
    eng::Tweens(engine())
        .Move(transform(), eng::Axis::Y, transform().Position().y + kBobHeight, kBobSeconds)
        .SetEase(eng::Ease::InOutSine)
        .SetLoops(-1, eng::LoopType::Yoyo);
}

void LookAtCam::LateUpdate() {
    if (!_cam) return;
    transform().SetRotation(eng::LookRotation(transform().Position() - _cam->Position()));
}

eng::Json LookAtCam::Describe() const {
    return {{"_cam", _cam ? eng::Json(_cam->gameObject().name()) : eng::Json(nullptr)}};
}
