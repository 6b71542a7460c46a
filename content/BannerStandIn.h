#pragma once
// Keeps a racer's name banner above the racer and turned to the main camera, shown while the
// racer is and its FaceCam shows the name. A stand-in until FaceCam places the banners itself.
#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"

namespace content {

class BannerStandIn : public eng::Component {
    ENG_COMPONENT(BannerStandIn)
public:
    eng::Ref<eng::Transform> racer;
    glm::vec3 offset{0.0f, 1.4f, 0.0f};

    void LateUpdate() override;
};

}  // namespace content
