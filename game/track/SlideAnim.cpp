#include "game/track/SlideAnim.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"

void SlideAnim::OnTriggerEnter(eng::Collider& other) {
    if (particle && other.gameObject().CompareTag("Player")) particle->SetActive(false);
}
