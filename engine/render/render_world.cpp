/*
 * Works out fog cover and keeps the scene's settings and named textures, which are reset together
 * when the scene is unloaded.
 */
#include "engine/render/render_world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"

namespace eng {

float RenderSettings::FogAmount(float distance) const {
    if (!fog) return 0.0f;
    distance = std::max(distance, 0.0f);
    switch (fogMode) {
        case FogMode::Linear: {
            const float span = fogEndDistance - fogStartDistance;
            // Start and end that meet or cross would divide by zero or flip the ramp, so fog
            // becomes a hard step at the end distance.
            if (span <= 0.0f) return distance >= fogEndDistance ? 1.0f : 0.0f;
            return std::clamp((distance - fogStartDistance) / span, 0.0f, 1.0f);
        }
        case FogMode::Exponential: return 1.0f - std::exp(-fogDensity * distance);
        case FogMode::ExponentialSquared: {
            // Squaring keeps near surfaces clearer: at density 0.01 and distance 50 this gives
            // about 0.22, against 0.39 for Exponential.
            const float d = fogDensity * distance;
            return 1.0f - std::exp(-d * d);
        }
    }
    return 0.0f;
}

RenderWorld& RenderWorld::Of(Engine& engine) {
    if (auto* w = engine.GetSystem<RenderWorld>()) return *w;
    return engine.AddSystem<RenderWorld>();
}

void RenderWorld::SetGlobalTexture(std::string name, std::shared_ptr<ui::Texture> texture) {
    globals_[std::move(name)] = std::move(texture);
}

std::shared_ptr<ui::Texture> RenderWorld::GetGlobalTexture(std::string_view name) const {
    const auto it = globals_.find(name);
    // A name stored with a null texture answers the same as an unknown name.
    return it == globals_.end() ? nullptr : it->second;
}

void RenderWorld::OnSceneUnloaded() {
    settings = RenderSettings{};
    globals_.clear();
}

}  // namespace eng
