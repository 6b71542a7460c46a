#pragma once
// Relays the body's animation events to the racer component.
#include <string_view>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

class PlayerMovement;

class AnimEventScript : public eng::Component, public eng::AnimationEventReceiver {
    ENG_COMPONENT(AnimEventScript)
public:
    eng::Ref<PlayerMovement> pm;

    void OnAnimationEvent(std::string_view name) override;
};
