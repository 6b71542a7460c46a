#pragma once
// Turns its object exactly as the main camera is turned (floating bonus texts and icons that
// must read straight on screen).
#include "engine/core/component.h"
#include "engine/core/ref.h"

class BonusCam : public eng::Component {
    ENG_COMPONENT(BonusCam)
public:
    // After the follow camera has moved this frame.
    int ExecutionOrder() const override { return 100; }
    void LateUpdate() override;

    eng::Json Describe() const override;

private:
    eng::Ref<eng::Transform> _cam;  // looked up again whenever it is gone
};
