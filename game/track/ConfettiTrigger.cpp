/*
 * Answers the player's entry with a tap and confetti through a contact set, so a second collider
 * of the same player adds nothing until an exit has cleared the contact.
 */
#include "game/track/ConfettiTrigger.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/platform/haptics.h"
#include "game/GameTags.h"

void ConfettiTrigger::OnTriggerExit(eng::Collider& other) { _in.Exit(other.gameObject()); }

void ConfettiTrigger::OnTriggerEnter(eng::Collider& other) {
    if (!other.gameObject().CompareTag(tags::kPlayer) || !_in.Enter(other.gameObject())) return;
    eng::Haptics::Light();
    if (confettiL) confettiL->SetActive(true);
    if (confettiR) confettiR->SetActive(true);
}

eng::Json ConfettiTrigger::Describe() const {
    return {{"confettiL", confettiL && confettiL->ActiveSelf()},
            {"confettiR", confettiR && confettiR->ActiveSelf()}};
}
