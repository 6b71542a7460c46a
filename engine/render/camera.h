#pragma once
// A camera: where the scene is seen from, through which lens, onto which part of the screen
// (or into which render texture). It looks along its transform's forward (+Z) with +Y up, and
// +X to the right of the picture.
//
// The field of view spans the picture's narrow side: across the width in portrait, across the
// height in landscape, so the same value frames the same width on every phone.
//
// Screen points are pixels from the bottom-left corner of the screen (or of the target
// texture), with z the distance in front of the camera along its forward axis.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/screen.h"
#include "engine/render/material.h"
#include "engine/render/render_texture.h"

namespace eng {

enum class CameraClear { Skybox, SolidColor, DepthOnly, Nothing };

// Extra textures a camera is asked to make, as flags.
enum DepthTextureMode : std::uint32_t {
    kDepthTextureNone = 0,
    kDepthTextureDepth = 1,
    kDepthTextureDepthNormals = 2,
    kDepthTextureMotionVectors = 4,
};

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
    glm::vec3 At(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
    ENG_COMPONENT(Camera)
public:
    float fieldOfView = 60.0f;  // degrees, across the narrow side
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the narrow side, in world units
    ScreenRect rect{0, 0, 1, 1};    // the viewport, as fractions of the screen
    CameraClear clearFlags = CameraClear::Skybox;
    glm::vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    float depth = 0.0f;                       // lower draws first
    std::uint32_t cullingMask = 0xFFFFFFFFu;  // layers drawn
    std::uint32_t depthTextureMode = kDepthTextureNone;
    SharedRenderTexture targetTexture;  // none: the screen

    // Replacement rendering: every drawn surface whose material's RenderType tag equals `tag`
    // (every surface when the tag is empty) is drawn with `shader` instead.
    void SetReplacementShader(ShaderKind shader, std::string tag);
    void ResetReplacementShader() { replacement_ = false; }
    bool HasReplacementShader() const { return replacement_; }
    ShaderKind ReplacementShader() const { return replacement_shader_; }
    const std::string& ReplacementTag() const { return replacement_tag_; }

    // Every setting of `other` (not the transform).
    void CopyFrom(const Camera& other);

    // The viewport in pixels of what the camera draws onto.
    ScreenRect PixelRect() const;
    int PixelWidth() const;
    int PixelHeight() const;
    float Aspect() const;                 // width / height of the viewport
    float VerticalFieldOfView() const;    // degrees
    float HorizontalFieldOfView() const;  // degrees

    glm::mat4 ViewMatrix() const;        // world to camera space (x right, y up, z forward)
    glm::mat4 ProjectionMatrix() const;  // camera space to clip space
    glm::mat4 ViewProjection() const { return ProjectionMatrix() * ViewMatrix(); }

    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    // Viewport points: 0..1 across the viewport, z the distance in front.
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
    Ray ScreenPointToRay(glm::vec2 screen) const;

    // The first enabled camera tagged "MainCamera" on an active object, or null.
    static Camera* Main(const Engine& engine);
    // Every enabled camera on an active object, by depth (then the order they first came on).
    static std::vector<Camera*> AllCameras(const Engine& engine);

    Json Describe() const override;

private:
    void OnEnable() final;
    void OnDisable() final;
    void OnDestroy() final;
    glm::vec2 TargetSize() const;

    bool replacement_ = false;
    ShaderKind replacement_shader_ = ShaderKind::Lit;
    std::string replacement_tag_;
};

}  // namespace eng
