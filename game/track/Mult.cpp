/*
 * Flashes both sides white and fades them to the left side's resting colour, restarting cleanly
 * when the player passes again. _rest and _flashing are shared by both sides' sequences.
 */
#include "game/track/Mult.h"

#include "engine/anim/tween_system.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "game/GameTags.h"

void Mult::OnTriggerEnter(eng::Collider& other) {
    if (!other.gameObject().CompareTag(tags::kPlayer)) return;
    if (confR) confR->SetActive(true);
    if (confL) confL->SetActive(true);
    // Without a left side there is no colour to return to, so only the confetti plays.
    if (!left) return;
    auto& tweens = eng::Tweens(engine());
    if (!_flashing) _rest = left->material().color();
    // Old sequences are stopped first, so they neither compete for the colour nor clear _flashing
    // during the new flash.
    for (eng::MeshRenderer* r : {left.get(), right.get()}) {
        if (r) tweens.KillTweensOf(*r);
    }
    _flashing = true;
    // Both sides come back to the colour of the left side.
    Flash(*left, _rest);
    if (right) Flash(*right, _rest);
}

void Mult::Flash(eng::MeshRenderer& r, const glm::vec4& back) {
    eng::Material& m = r.material();
    auto& tweens = eng::Tweens(engine());
    auto get = [&m] { return m.color(); };
    auto set = [&m](const glm::vec4& c) { m.SetColor(c); };
    tweens.CreateSequence()
        .SetTarget(r)
        .Append(tweens.TweenColor(eng::TweenTarget(r), get, set, glm::vec4(1.0f), kFlashSeconds))
        .Append(tweens.TweenColor(eng::TweenTarget(r), get, set, back, kFadeSeconds))
        .AppendCallback([self = eng::Ref<Mult>(this)] {
            if (self) self->_flashing = false;
        });
}

eng::Json Mult::Describe() const {
    return {{"confL", confL && confL->ActiveSelf()}, {"confR", confR && confR->ActiveSelf()}};
}
