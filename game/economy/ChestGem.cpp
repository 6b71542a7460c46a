/*
 * OpenIt starts two things at once: a lid tween whose completion starts the sparkle, and a routine
 * that ends the sparkle on a clock counted from the call. `_opening` joins them, since the
 * completion does nothing once the routine has cleared it. Update taps while `open` holds.
 */
#include "game/economy/ChestGem.h"

#include "engine/anim/tween_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/platform/haptics.h"

void ChestGem::Update() {
    // The first check keeps a zero interval out of the modulo; 4 taps on every fourth frame.
    if (open && _interval > 0 && Component::time().FrameCount() % _interval == 0)
        eng::Haptics::Light();
}

void ChestGem::OpenIt() {
    if (particle) particle->SetActive(false);
    if (vfx) vfx->SetActive(true);
    open = false;
    _opening = true;
    if (topChest) {
        auto& lid = topChest->transform();
        eng::Tweens(engine()).KillTweensOf(lid);
        lid.SetLocalRotation(glm::quat(1, 0, 0, 0));
        eng::Ref<ChestGem> self(this);
        eng::Tweens(engine()).LocalRotate(lid, {90, 0, 0}, time).SetEase(myease).OnComplete([self] {
            if (!self || !self->_opening) return;
            self->_opening = false;
            if (self->particle) self->particle->SetActive(true);
            self->open = true;
        });
    } else {
        _opening = false;
        if (particle) particle->SetActive(true);
        open = true;
    }
    // A close still pending from an earlier opening would cut this one short.
    if (_close) StopRoutine(_close);
    _close = StartRoutine(CloseLater());
}

eng::Routine ChestGem::CloseLater() {
    co_await eng::WaitSeconds{kSparkle};
    open = false;
    _opening = false;  // a lid still rising past the sparkle does not start it
    co_await eng::WaitSeconds{kCloseDelay};
    if (topChest) {
        eng::Tweens(engine())
            .LocalRotate(topChest->transform(), {0, 0, 0}, time * 2.0f)
            .SetEase(myease);
    }
}

eng::Json ChestGem::Describe() const { return {{"open", open}}; }
