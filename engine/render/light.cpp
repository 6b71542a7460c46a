#include "engine/render/light.h"

#include "engine/core/engine.h"

namespace eng {

glm::vec3 Light::Direction() const { return glm::normalize(transform().Forward()); }

Light* Light::Sun(const Engine& engine) {
    for (Light* l : engine.FindObjectsOfType<Light>()) {
        if (l->enabled() && l->type == LightType::Directional) return l;
    }
    return nullptr;
}

}  // namespace eng
