#pragma once
// A spring on the course: the player running over it sets off its jump animation, and the
// sparkle that marks an unused spring goes out.
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/track/ContactSet.h"

namespace eng {
class Animator;
}

class JumpAnim : public eng::Component {
    ENG_COMPONENT(JumpAnim)
public:
    eng::Ref<eng::GameObject> particle;  // scene value: switched off on use
    eng::Ref<eng::Animator> _ressort;    // the spring's animator, taken at creation

    void Awake() override;
    void OnTriggerEnter(eng::Collider& other) override;
    void OnTriggerExit(eng::Collider& other) override;

    eng::Json Describe() const override;

private:
    ContactSet _in;  // the player is one contact, however many colliders it has
};
