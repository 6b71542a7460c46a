/*
 * Starts an endless spin, then waits for the player's touch, which spawns the splash and switches
 * the ring off.
 */
#include "game/rings/TorusRainbow.h"

#include "engine/anim/tween_system.h"
#include "engine/core/engine.h"
#include "engine/core/object_pool.h"
#include "engine/physics/collider.h"
#include "game/GameTags.h"
#include "game/flow/GameManager.h"

void TorusRainbow::Start() {
    _maxsizus = GameManager::FullSizeMate;
    _junk = GameManager::Junk;
    // The step is whole turns, so each restart begins at the pose the last one ended in, and
    // linear easing keeps the speed even across the seam.
    eng::Tweens(engine())
        .RotateBy(transform(), {0.0f, 360.0f, 360.0f}, 5.0f)
        .SetEase(eng::Ease::Linear)
        .SetLoops(-1, eng::LoopType::Restart);
}

void TorusRainbow::OnTriggerEnter(eng::Collider& other) {
    eng::GameObject& o = other.gameObject();
    if (!o.CompareTag(tags::kPlayer) || !(o.transform().LocalScale().x < _maxsizus)) return;
    if (!gameObject().ActiveSelf()) return;  // taken once per level
    if (splashRainbow) {
        // The splash goes under _junk, so hiding the ring does not hide it.
        eng::ObjectPool::Of(engine()).Spawn(*splashRainbow,
                                            transform().Position() + glm::vec3(0.0f, 0.15f, 0.0f),
                                            glm::quat(1, 0, 0, 0), _junk.get());
    }
    gameObject().SetActive(false);
}
