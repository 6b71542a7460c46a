/*
 * Throws an arriving racer to the landing point, then fades the trampoline to that racer's colour
 * and plays the bounce. Awake hides the landing marker and records the rest scale from which
 * Bounce starts. The contact set drops repeated enters by a racer already on it, and _outl carries
 * the colour from the contact to Paint.
 */
#include "game/track/TrampoScript.h"

#include "engine/anim/tween_system.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "game/GameTags.h"
#include "game/racers/PlayerMovement.h"
#include "game/racers/RacerId.h"

void TrampoScript::Awake() {
    _duration = 0.15f;
    _size = 0.5f;
    _myease = eng::Ease::InOutSine;
    _yoyotimes = 2;
    if (destination) {
        if (auto* r = destination->gameObject().GetComponent<eng::MeshRenderer>())
            r->SetEnabled(false);
    }
    // Only x is read, and Bounce writes it to all three axes, so the moving part must be uniformly
    // scaled.
    if (trampo) _restScale = trampo->LocalScale().x;
}

void TrampoScript::OnTriggerEnter(eng::Collider& other) {
    if (!racers::IsRacerTag(other.gameObject().tag()) || !_on.Enter(other.gameObject())) return;
    auto* racer = other.gameObject().GetComponent<PlayerMovement>();
    if (!racer) return;
    // Without a landing point there is no throw and no sound, but the paint and the bounce still
    // run.
    if (destination) {
        racer->TrampoToi(*destination);
        // Only the player's own throw is heard, as with every other sound of the race.
        if (other.gameObject().CompareTag(tags::kPlayer)) eng::Audio::Play("jump");
    }
    _outl = racer->myOut;
    for (eng::MeshRenderer* r : {border.get(), bounce.get()}) {
        if (r) Paint(*r);
    }
    Bounce();
}

void TrampoScript::OnTriggerExit(eng::Collider& other) { _on.Exit(other.gameObject()); }

void TrampoScript::Paint(eng::MeshRenderer& r) {
    eng::Material& m = r.material();  // its own copy: other trampolines keep their colour
    auto& tweens = eng::Tweens(engine());
    tweens.KillTweensOf(r);  // the last racer's colour wins, without two fades at once
    tweens
        .TweenColor(
            eng::TweenTarget(r), [&m] { return m.color(); },
            [&m](const glm::vec4& c) { m.SetColor(c); }, _outl.ToFloat(), kPaintSeconds)
        .SetEase(eng::Ease::Linear);
}

void TrampoScript::Bounce() {
    if (!trampo) return;
    _bounce.Kill();
    trampo->SetLocalScale(glm::vec3(_restScale));
    // Two yoyo loops make one swell and one return: with a rest scale of 1.0 the part grows to 1.5
    // in 0.15 s and is back at 1.0 after 0.3 s.
    _bounce = eng::Tweens(engine())
                  .Scale(*trampo, _restScale + _size, _duration)
                  .SetEase(_myease)
                  .SetLoops(_yoyotimes, eng::LoopType::Yoyo);
}

eng::Json TrampoScript::Describe() const {
    return {{"_outl", eng::ToJson(_outl)},
            {"destination",
             destination ? eng::Json(destination->gameObject().name()) : eng::Json(nullptr)}};
}
