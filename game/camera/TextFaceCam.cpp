/*
 * Finds the main camera once at Start and aligns with it each LateUpdate; without one the rotation
 * stays.
 */
#include "game/camera/TextFaceCam.h"

#include "engine/core/engine.h"
#include "game/camera/FaceCam.h"

void TextFaceCam::Start() { _cam.Reset(FaceCam::MainCamera(engine())); }

void TextFaceCam::LateUpdate() {
    if (_cam) FaceCam::FaceCamera(transform(), *_cam);
}

eng::Json TextFaceCam::Describe() const {
    return {{"_cam", _cam ? eng::Json(_cam->gameObject().name()) : eng::Json(nullptr)}};
}
