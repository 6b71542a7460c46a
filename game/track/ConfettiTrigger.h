#pragma once
// Confetti over the course: the player running through throws both sides' confetti, with a
// light tap.
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/track/ContactSet.h"

class ConfettiTrigger : public eng::Component {
    ENG_COMPONENT(ConfettiTrigger)
public:
    eng::Ref<eng::GameObject> confettiL, confettiR;  // scene values, off until thrown

    void OnTriggerEnter(eng::Collider& other) override;
    void OnTriggerExit(eng::Collider& other) override;

    eng::Json Describe() const override;

private:
    ContactSet _in;  // the player is one contact, however many colliders it has
};
