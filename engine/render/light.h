#pragma once
// The scene's light. A directional light shines along its transform's forward; the renderer
// uses the first enabled one (the scene has one sun).
#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace eng {

enum class LightType { Directional };

class Light : public Component {
    ENG_COMPONENT(Light)
public:
    LightType type = LightType::Directional;
    glm::vec4 color{1.0f, 0.96f, 0.9f, 1.0f};
    float intensity = 1.0f;

    // The direction light travels, in world space.
    glm::vec3 Direction() const;
    static Light* Sun(const Engine& engine);
    Json Describe() const override { return {{"enabled", enabled()}, {"intensity", intensity}}; }

private:
    void OnEnable() final;
    void OnDisable() final;
    void OnDestroy() final;
};

}  // namespace eng
