/*
 * Matches a touched collider by its gem tag, credits the gems before any visual effect, and leaves
 * the switching off to the end of the shrink tween.
 */
#include "game/racers/PlayerTrigger.h"

#include "engine/anim/tween_system.h"
#include "engine/core/engine.h"
#include "engine/core/object_pool.h"
#include "engine/physics/collider.h"
#include "game/GameTags.h"
#include "game/economy/Collectables.h"
#include "game/flow/GameManager.h"

void PlayerTrigger::Start() { _collectables = GameManager::CollectablesScr; }

void PlayerTrigger::OnTriggerEnter(eng::Collider& other) {
    eng::GameObject& gem = other.gameObject();
    if (!gem.CompareTag(tags::kGem)) return;
    if (_collectables) _collectables->AddGem(3, true);
    if (debrisGem) {
        eng::ObjectPool::Of(engine()).Spawn(*debrisGem, gem.transform().Position(),
                                            glm::quat(1, 0, 0, 0));
    }
    // The callback runs 0.2 seconds later, so it holds a Ref and tests it before touching the gem.
    eng::Ref<eng::GameObject> target(gem);
    eng::Tweens(engine()).Scale(gem.transform(), 0.0f, 0.2f).OnComplete([target] {
        if (target) target->SetActive(false);
    });
}
