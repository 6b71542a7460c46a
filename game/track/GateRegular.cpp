/*
 * Awake settles the kind, number and label of a gate, and the first racer contact spends it. That
 * contact passes the number and the kind flags to PlayerMovement::Gate, frees the burst and sends
 * the panel away. _once is cleared before any of this, so contacts made while the panel sinks
 * change nothing.
 */
#include "game/track/GateRegular.h"

#include "engine/anim/tween_system.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/text_mesh.h"
#include "game/racers/PlayerMovement.h"
#include "game/racers/RacerId.h"

void GateRegular::Awake() {
    _posY = transform().Position().y;
    _redc = {248, 76, 69, 255};
    // A drawn k runs from 0 to 8: 0 and 1 subtract, 2 to 8 add. A multiply gate therefore comes
    // only from a scene value of 11 or more.
    const int k = randomize != 0 ? randomize : random().Range(0, 9);
    if (k <= 1) {
        _sub = true;
        _character = "-";
    } else {
        _add = true;
        _character = "+";
        if (k >= 11) {
            _mult = true;
            _character = "x";
        }
    }
    _howMuch = random().Range(2, 10);
    if (_mult) _howMuch = 2;
    if (number) number->text = Label();
    if (_sub) {
        for (const auto& r : changeColorOb) {
            if (r) r->material().SetColor(_redc.ToFloat());
        }
        if (number) number->font = redFont;
    }
}

void GateRegular::OnTriggerEnter(eng::Collider& other) {
    if (!_once || !racers::IsRacerTag(other.gameObject().tag())) return;
    _once = false;
    _pm.Reset(other.gameObject().GetComponent<PlayerMovement>());
    if (_pm) _pm->Gate(static_cast<float>(_howMuch), _mult, _sub);
    if (_pm && _pm->_isPlayer) eng::Audio::Play("gate");
    if (ps) {
        // Detached first: a burst still parented to the gate would sink or be switched off with
        // it.
        ps->transform().SetParent(nullptr, true);
        ps->SetActive(true);
    }
    if (hide) {
        gameObject().SetActive(false);
        return;
    }
    eng::Tweens(engine())
        .Move(transform(), eng::Axis::Y, _posY - kSinkDepth, kSinkSeconds)
        .SetEase(eng::Ease::InOutBack)
        .OnComplete([self = eng::Ref<GateRegular>(this)] {
            if (self) self->gameObject().SetActive(false);
        });
}

eng::Json GateRegular::Describe() const {
    return {{"randomize", randomize}, {"label", Label()}, {"_add", _add},   {"_sub", _sub},
            {"_mult", _mult},         {"_once", _once},   {"_posY", _posY}, {"hide", hide}};
}
