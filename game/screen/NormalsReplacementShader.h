#pragma once
// Renders its camera's view a second time with a normals shader into the texture published as
// "_CameraNormalsTexture": on its first frame it makes the texture at the camera's pixel size
// and puts a copy of the camera, "Normals camera", under its object, one depth below.
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/render_texture.h"

class NormalsReplacementShader : public eng::Component {
    ENG_COMPONENT(NormalsReplacementShader)
public:
    static constexpr const char* kTextureName = "_CameraNormalsTexture";
    static constexpr const char* kCameraName = "Normals camera";

    eng::ReplacementShader normalsShader;  // scene value

    // Made on the first frame.
    eng::SharedRenderTexture renderTexture;
    eng::Ref<eng::Camera> camera;

    void Start() override;
    eng::Json Describe() const override;
};
