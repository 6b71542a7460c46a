#pragma once
// A pickup or marker that bobs up and down for ever and turns its face away from the camera's
// eye (its forward axis points from the camera through it).
#include "engine/core/component.h"
#include "engine/core/ref.h"

class LookAtCam : public eng::Component {
    ENG_COMPONENT(LookAtCam)
public:
    static constexpr float kBobHeight = 0.3f;
    static constexpr float kBobSeconds = 0.55f;  // one way

    eng::Ref<eng::Transform> _cam;  // the main camera, taken on the first frame

    // After the follow camera has moved this frame.
    int ExecutionOrder() const override { return 100; }
    void Start() override;
    void LateUpdate() override;

    eng::Json Describe() const override;
};
