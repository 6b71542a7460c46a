#pragma once
// A block of the reward bar at the end of the course: it flashes white and throws confetti
// when the player passes it (bots leave it unchanged).
#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class MeshRenderer;
}

class Mult : public eng::Component {
    ENG_COMPONENT(Mult)
public:
    static constexpr float kFlashSeconds = 0.01f;
    static constexpr float kFadeSeconds = 1.2f;

    // Scene values.
    eng::Ref<eng::MeshRenderer> left, right;
    eng::Ref<eng::GameObject> confL, confR;

    void OnTriggerEnter(eng::Collider& other) override;

    eng::Json Describe() const override;

private:
    void Flash(eng::MeshRenderer& r, const glm::vec4& back);
    // The colour the block returns to: taken before the first flash, kept while one plays, so
    // passing again mid-flash does not leave the block whitened.
    glm::vec4 _rest{1.0f};
    bool _flashing = false;
};
