#pragma once
// A checkpoint arch: its two flags hang upside down until the player runs through, who cheers
// (the animator's "Victory"); then both flags swing up and the checkpoint rests.
#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/track/ContactSet.h"

namespace eng {
class Animator;
}

class CheckPoint : public eng::Component {
    ENG_COMPONENT(CheckPoint)
public:
    static constexpr glm::vec3 kLeftDown{0.0f, 0.0f, 180.0f};
    static constexpr glm::vec3 kRightDown{0.0f, 180.0f, 180.0f};
    static constexpr float kSettled = 0.001f;

    eng::Ref<eng::Transform> flagL, flagR;  // scene values

    bool _check = false;  // the player has passed
    float _smoothness = 6.0f;
    float _correctRotation = 0.0f;
    // The flags' world angles. Kept here rather than read back from the flags: a turn of
    // (0, 180, 180) reads back as (180, 0, 0), whose z is already 0, and that flag would never
    // swing.
    glm::vec3 _currentRotation{0.0f}, _currentRotation2{0.0f};
    eng::Ref<eng::Animator> _mAnimator;  // the player's

    void Start() override;
    void Update() override;
    void OnTriggerEnter(eng::Collider& other) override;
    void OnTriggerExit(eng::Collider& other) override;

    // Both flags up: the checkpoint no longer updates.
    bool Settled() const { return _settled; }

    eng::Json Describe() const override;

private:
    bool _settled = false;
    ContactSet _in;  // the player is one contact, however many colliders it has
};
