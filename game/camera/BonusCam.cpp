/*
 * Copies the main camera's rotation every frame; while no camera is found the object keeps the
 * rotation it has.
 */
#include "game/camera/BonusCam.h"

#include "engine/core/engine.h"
#include "game/camera/FaceCam.h"

void BonusCam::LateUpdate() {
    if (!_cam) _cam.Reset(FaceCam::MainCamera(engine()));
    if (_cam) transform().SetRotation(_cam->Rotation());
}

eng::Json BonusCam::Describe() const {
    return {{"_cam", _cam ? eng::Json(_cam->gameObject().name()) : eng::Json(nullptr)}};
}
