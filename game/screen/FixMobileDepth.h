#pragma once
// Asks its camera for a depth texture when created (some phones give none unless asked),
// keeping the camera's other depth texture flags.
#include "engine/core/component.h"
#include "engine/render/camera.h"

class FixMobileDepth : public eng::Component {
    ENG_COMPONENT(FixMobileDepth)
public:
    void Awake() override {
        if (auto* camera = GetComponent<eng::Camera>())
            camera->depthTextureMode |= eng::kDepthTextureDepth;
    }
};
