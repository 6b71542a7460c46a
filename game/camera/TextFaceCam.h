#pragma once
// Keeps a 3D text (a label in the course, a floating number) parallel to the screen and
// upright on it, as the name banners are.
#include "engine/core/component.h"
#include "engine/core/ref.h"

class TextFaceCam : public eng::Component {
    ENG_COMPONENT(TextFaceCam)
public:
    eng::Ref<eng::Transform> _cam;  // the main camera, taken on the first frame

    // After the follow camera has moved this frame.
    int ExecutionOrder() const override { return 100; }
    void Start() override;
    void LateUpdate() override;

    eng::Json Describe() const override;
};
