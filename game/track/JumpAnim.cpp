/*
 * Sets off the spring and puts out its marker when the player arrives, using the contact set to
 * ignore repeated enters of the same visit.
 */
#include "game/track/JumpAnim.h"

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "game/GameTags.h"

void JumpAnim::Awake() { _ressort.Reset(gameObject().GetComponentInChildren<eng::Animator>(true)); }

void JumpAnim::OnTriggerExit(eng::Collider& other) { _in.Exit(other.gameObject()); }

void JumpAnim::OnTriggerEnter(eng::Collider& other) {
    // The tag is tested first, so other objects are never entered in the set.
    if (!other.gameObject().CompareTag(tags::kPlayer) || !_in.Enter(other.gameObject())) return;
    if (_ressort) _ressort->SetTrigger("jump");
    if (particle) particle->SetActive(false);
}

eng::Json JumpAnim::Describe() const { return {{"particle", particle && particle->ActiveSelf()}}; }
