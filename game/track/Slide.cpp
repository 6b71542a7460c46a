/*
 * Uses _once as a gate so that one pass counts once. The first matching contact closes it, does
 * the collider swap and the scoring, and leaves a delayed call to undo the swap and reopen it;
 * contacts in between are ignored. Each stored reference is tested before use, so an unset one
 * drops only its own step.
 */
#include "game/track/Slide.h"

#include "engine/anim/animator.h"
#include "engine/anim/tween_system.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/platform/haptics.h"
#include "game/GameTags.h"
#include "game/flow/GameManager.h"
#include "game/outcome/Score.h"

namespace {

// The score counter gains its points and its display with the finish sequence; until then a
// duck-under point has nowhere to go.
template <class S>
void AddPoint(S& score) {
    // The test must sit in a template: a member that S lacks then makes the condition false and
    // drops the branch, where ordinary code would fail to compile.
    if constexpr (requires {
                      score.score += 1;
                      score.DisplayScore();
                  }) {
        score.score += 1;
        score.DisplayScore();
    }
}

}  // namespace

void Slide::Awake() {
    _mAnimator.Reset(gameObject().GetComponentInChildren<eng::Animator>(true));
    _mScore = GameManager::MScore;
}

void Slide::OnTriggerEnter(eng::Collider& other) {
    if (!_once || !other.gameObject().CompareTag(tags::kSlider)) return;
    _once = false;
    if (_mAnimator) _mAnimator->SetTrigger("Slide");
    eng::Haptics::Medium();
    if (runCollider) runCollider->SetEnabled(false);
    if (sliderCollider) sliderCollider->SetEnabled(true);
    // MScore may still have been null when Awake copied it, so a contact looks again.
    if (!_mScore) _mScore = GameManager::MScore;
    if (_mScore) AddPoint(*_mScore);
    eng::Tweens(engine())
        .DelayedCall(kCoolDownSeconds,
                     [self = eng::Ref<Slide>(this)] {
                         // This runs a second after the contact, when the component may already be
                         // gone.
                         if (!self) return;
                         if (self->runCollider) self->runCollider->SetEnabled(true);
                         if (self->sliderCollider) self->sliderCollider->SetEnabled(false);
                         self->_once = true;
                     })
        .SetTarget(*this);
}
