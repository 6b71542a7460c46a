#pragma once
// The screen set-up: on a fresh entry into the game scene (after the loading scene or after
// going home) the render resolution is scaled down and the main camera's viewport is fitted to
// the new aspect ratio.
#include <cstdint>

#include "engine/core/component.h"

class CustomResolution : public eng::Component {
    ENG_COMPONENT(CustomResolution)
public:
    static constexpr const char* kLastSceneKey = "_last_scene_";

    float scaleDownFactor = 1.5f;
    std::int32_t width = 828;  // used when scaleDownFactor <= 0
    std::int32_t height = 1792;

    void Start() override;

    bool Ran() const { return _ran; }
    eng::Json Describe() const override;

private:
    eng::Routine SetUp();
    bool _ran = false;  // the set-up routine was started in this scene
};
