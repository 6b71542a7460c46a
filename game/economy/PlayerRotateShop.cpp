/*
 * Turns the model a little each frame, scaled by frame time.
 */
#include "game/economy/PlayerRotateShop.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/time.h"
#include "engine/core/transform.h"

void PlayerRotateShop::Update() {
    const float degrees = speed * time().DeltaTime();
    const glm::quat turn = glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 1.0f, 0.0f));
    // Multiplying on the left turns about the parent's vertical axis, so a tilted model keeps its
    // tilt.
    transform().SetLocalRotation(turn * transform().LocalRotation());
}
