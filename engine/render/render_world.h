#pragma once
// What the renderer needs of a scene beyond its objects: fog, the sky, the ambient light, and
// textures published under a name for shaders, and the fonts texts use. The settings and
// textures belong to the scene: a scene load puts them back to their defaults before the new
// scene is built.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/engine_system.h"
#include "engine/render/font.h"
#include "engine/render/material.h"

namespace eng {

class Engine;

enum class FogMode { Linear, Exponential, ExponentialSquared };

struct RenderSettings {
    bool fog = false;
    glm::vec4 fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    FogMode fogMode = FogMode::Linear;
    float fogDensity = 0.01f;
    float fogStartDistance = 0.0f;
    float fogEndDistance = 300.0f;
    glm::vec4 ambientLight{0.45f, 0.47f, 0.55f, 1.0f};
    // The sky material (ShaderKind::Sky); none clears to the camera's background colour.
    SharedMaterial skybox;

    // How much fog covers a surface `distance` away: 0 none, 1 all.
    float FogAmount(float distance) const;
};

class RenderWorld : public EngineSystem {
public:
    static RenderWorld& Of(Engine& engine);  // added on first use

    RenderSettings settings;
    FontLibrary fonts;  // kept across scenes

    void SetGlobalTexture(std::string name, std::shared_ptr<ui::Texture> texture);
    std::shared_ptr<ui::Texture> GetGlobalTexture(std::string_view name) const;

    void OnSceneUnloaded() override;

private:
    std::map<std::string, std::shared_ptr<ui::Texture>, std::less<>> globals_;
};

}  // namespace eng
