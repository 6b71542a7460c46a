/*
 * Works one way: contact with the player deactivates particle, nothing here reactivates it, and an
 * unset particle is skipped.
 */
#include "game/track/SlideAnim.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "game/GameTags.h"

void SlideAnim::OnTriggerEnter(eng::Collider& other) {
    if (particle && other.gameObject().CompareTag(tags::kPlayer)) particle->SetActive(false);
}
