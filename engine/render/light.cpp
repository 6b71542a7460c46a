/*
 * Keeps each light listed in its engine's render registry while it is enabled, and picks the sun
 * from the enabled ones.
 */
#include "engine/render/light.h"

#include "engine/core/engine.h"
#include "engine/render/render_registry.h"

namespace eng {

glm::vec3 Light::Direction() const { return glm::normalize(transform().Forward()); }

// With several directional lights, the order of EnabledLights decides; with none the result is
// null, so callers must check.
Light* Light::Sun(const Engine& engine) {
    for (Light* l : EnabledLights(engine)) {
        if (l->type == LightType::Directional) return l;
    }
    return nullptr;
}

void Light::OnEnable() { RenderRegistry::Of(engine()).lights.Add(*this); }

void Light::OnDisable() {
    if (auto* r = RenderRegistry::Find(engine())) r->lights.Remove(*this);
}

void Light::OnDestroy() {
    if (auto* r = RenderRegistry::Find(engine())) r->lights.Forget(*this);
}

}  // namespace eng
