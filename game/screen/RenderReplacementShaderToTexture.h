#pragma once
// Renders its camera's view a second time, with a replacement shader, into a texture that
// shaders can sample: on its first frame it clears its object's children, makes the texture
// at the camera's pixel size, publishes it under `targetTexture` and puts a copy of the camera
// under its object that draws into it one depth below (so it draws first).
#include <cstdint>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/render_texture.h"

class RenderReplacementShaderToTexture : public eng::Component {
    ENG_COMPONENT(RenderReplacementShaderToTexture)
public:
    // Scene values.
    eng::ReplacementShader replacementShader;
    eng::TextureFormat renderTextureFormat = eng::TextureFormat::RGBA8;
    eng::FilterMode filterMode = eng::FilterMode::Bilinear;
    std::int32_t renderTextureDepth = 24;
    eng::CameraClear cameraClearFlags = eng::CameraClear::SolidColor;
    glm::vec4 background{0.0f, 0.0f, 0.0f, 1.0f};
    std::string targetTexture = "_RenderTexture";

    // Made on the first frame.
    eng::SharedRenderTexture renderTexture;
    eng::Ref<eng::Camera> camera;

    void Start() override;

    // What both render helpers do: a texture of `own`'s pixel size, published under `name`,
    // and a copy of `own` in an object `objectName` under it, drawing into the texture with
    // `shader` at its depth − 1. The copy fills the whole texture, which already has the size
    // of the camera's viewport.
    struct Pass {
        eng::SharedRenderTexture texture;
        eng::Camera* camera;
    };
    static Pass MakePass(eng::Camera& own, std::string_view objectName, const std::string& name,
                         int depthBits, eng::TextureFormat format,
                         const eng::ReplacementShader& shader);

    eng::Json Describe() const override;
};
