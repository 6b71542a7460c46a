#pragma once
// Drives the player's racer the way a person would, through the joystick input only: it takes
// rings of its own colour on its platform until it is big enough, then heads for a slide
// entrance the bots do not use. Used by the headless runs, the course check and demos.
#include "engine/core/component.h"

namespace content {

class Autopilot : public eng::Component {
    ENG_COMPONENT(Autopilot)
public:
    float targetSize = 1.2f;  // rings to carry before leaving a platform

    void Update() override;
    eng::Json Describe() const override { return {{"targetSize", targetSize}}; }
};

}  // namespace content
