/*
 * Waits for a Deleter contact, then sinks and turns the piece a little in each physics step until
 * it drops below the cut-off height.
 */
#include "game/track/GoDown.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "game/GameTags.h"

void GoDown::OnTriggerEnter(eng::Collider& other) {
    if (other.gameObject().CompareTag(tags::kDeleter)) _deleted = true;
}

void GoDown::FixedUpdate() {
    const float dt = time().FixedDeltaTime();
    if (_deleted) {
        transform().Translate({0.0f, -kSpeed * dt, kSpeed * dt});
        const glm::vec3 axis = xrotate ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1);
        // About the piece's own axis, as a tumble reads.
        transform().SetLocalRotation(transform().LocalRotation() *
                                     glm::angleAxis(glm::radians(kTurnSpeed * dt), axis));
    }
    // Tested whether or not the piece is falling. Clearing _deleted makes a piece that is raised
    // and switched on again wait for a new contact.
    if (transform().Position().y < kGoneBelow) {
        _deleted = false;
        gameObject().SetActive(false);
    }
}
