/*
 * Keeps a pickup turning on an endless tween until Flashed() gives a haptic tap, spawns the burst
 * and switches the pickup off.
 */
#include "game/track/FlashScript.h"

#include "engine/anim/tween_system.h"
#include "engine/core/engine.h"
#include "engine/core/object_pool.h"
#include "engine/platform/haptics.h"
#include "game/flow/GameManager.h"

void FlashScript::Awake() { _junk = GameManager::Junk; }

void FlashScript::Start() {
    eng::Tweens(engine())
        .RotateBy(transform(), {0.0f, 360.0f, 0.0f}, kTurnSeconds)
        .SetEase(eng::Ease::Linear)
        .SetLoops(-1, eng::LoopType::Restart);
}

void FlashScript::Flashed() {
    eng::Haptics::Medium();
    // The burst hangs under the junk holder and not under the pickup, so switching the pickup off
    // below does not hide it too.
    if (splash) {
        eng::ObjectPool::Of(engine()).Spawn(*splash,
                                            transform().Position() + glm::vec3(0, kSplashRise, 0),
                                            glm::quat(1, 0, 0, 0), _junk.get());
    }
    gameObject().SetActive(false);
}

eng::Json FlashScript::Describe() const { return {{"active", gameObject().ActiveSelf()}}; }
