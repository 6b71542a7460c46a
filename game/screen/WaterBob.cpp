/*
 * Each frame sets the position from the stored start point and the scene time, so errors do not
 * add up.
 */
#include "game/screen/WaterBob.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

void WaterBob::Awake() {
    initialPosition = transform().Position();
    offset = 1.0f - 2.0f * random().Value();
}

void WaterBob::Update() {
    // The offset is added in seconds: at time 2 with offset 0.5 and period 1.5 the phase is 3.75
    // radians, which lifts the object about 0.17.
    const double phase = (time().SceneTime() + offset) * period;
    const float down = static_cast<float>(std::sin(phase)) * height;
    transform().SetPosition(initialPosition - glm::vec3(0.0f, 1.0f, 0.0f) * down);
}

eng::Json WaterBob::Describe() const {
    return {{"height", height},
            {"period", period},
            {"initialPosition", {initialPosition.x, initialPosition.y, initialPosition.z}},
            {"offset", offset}};
}
