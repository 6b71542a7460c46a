#pragma once
// Bobs its object up and down around where it was created, like a float on water: each bobber
// starts at a random phase, so neighbours move out of step.
#include <glm/glm.hpp>

#include "engine/core/component.h"

class WaterBob : public eng::Component {
    ENG_COMPONENT(WaterBob)
public:
    // Scene values.
    float height = 0.3f;  // amplitude, world units
    float period = 1.5f;  // angular speed, radians per second

    glm::vec3 initialPosition{0.0f};
    float offset = 0.0f;  // phase, -1 to 1

    void Awake() override;
    void Update() override;
    eng::Json Describe() const override;
};
