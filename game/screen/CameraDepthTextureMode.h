#pragma once
// Sets its camera's depth texture flags to its own value when created, and again whenever the
// value is changed through SetDepthTextureMode.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/render/camera.h"

class CameraDepthTextureMode : public eng::Component {
    ENG_COMPONENT(CameraDepthTextureMode)
public:
    std::uint32_t depthTextureMode = eng::kDepthTextureNone;  // scene value

    void Awake() override { Apply(); }
    void SetDepthTextureMode(std::uint32_t mode) {
        depthTextureMode = mode;
        Apply();
    }
    eng::Json Describe() const override { return {{"depthTextureMode", depthTextureMode}}; }

private:
    void Apply() {
        if (auto* camera = GetComponent<eng::Camera>()) camera->depthTextureMode = depthTextureMode;
    }
};
