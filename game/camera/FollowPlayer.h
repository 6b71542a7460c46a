#pragma once
// Keeps its object at a fixed offset from the player (scenery or effects that travel with the
// race): the offset is where the object stands when its first frame comes.
#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/ref.h"

class FollowPlayer : public eng::Component {
    ENG_COMPONENT(FollowPlayer)
public:
    eng::Ref<eng::Transform> player;  // scene value: the player's root
    glm::vec3 _offset{0.0f};

    void Start() override;
    void LateUpdate() override;

    eng::Json Describe() const override;
};
