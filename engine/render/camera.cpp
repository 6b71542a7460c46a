/*
 * Turns a camera's lens settings, viewport and transform into matrices, and maps points between
 * world, viewport and screen space. PixelRect is the base: Aspect comes from it, and the fields of
 * view, the projection and the point conversions build on those. These results are computed anew
 * on each call, so a changed setting counts from the next one. The enable, disable and destroy
 * hooks keep the engine's RenderRegistry informed.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/engine.h"
#include "engine/render/render_registry.h"

namespace eng {

// ResetReplacementShader clears only the flag, so the shader and tag set here stay readable
// afterwards.
void Camera::SetReplacementShader(ShaderKind shader, std::string tag) {
    replacement_ = true;
    replacement_shader_ = shader;
    replacement_tag_ = std::move(tag);
}

// Settings are copied one by one, so a new one has to be added here too. The enabled state is not
// copied.
void Camera::CopyFrom(const Camera& other) {
    fieldOfView = other.fieldOfView;
    nearClipPlane = other.nearClipPlane;
    farClipPlane = other.farClipPlane;
    orthographic = other.orthographic;
    orthographicSize = other.orthographicSize;
    rect = other.rect;
    clearFlags = other.clearFlags;
    backgroundColor = other.backgroundColor;
    depth = other.depth;
    cullingMask = other.cullingMask;
    depthTextureMode = other.depthTextureMode;
    targetTexture = other.targetTexture;
    replacement_ = other.replacement_;
    replacement_shader_ = other.replacement_shader_;
    replacement_tag_ = other.replacement_tag_;
}

glm::vec2 Camera::TargetSize() const {
    if (targetTexture) return {targetTexture->Width(), targetTexture->Height()};
    const Screen& s = engine().screen();
    return {s.Width(), s.Height()};
}

ScreenRect Camera::PixelRect() const {
    const glm::vec2 size = TargetSize();
    // The viewport is clipped to the target, as fractions outside 0..1 would be.
    const float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
    // The edges are clamped, not the size: x = -0.25 with width 1 leaves 0 to 0.75 of the target.
    // A viewport wholly outside ends up with zero width or height.
    const float x1 = std::clamp(rect.x + rect.width, 0.0f, 1.0f);
    const float y1 = std::clamp(rect.y + rect.height, 0.0f, 1.0f);
    return {x0 * size.x, y0 * size.y, std::max(0.0f, x1 - x0) * size.x,
            std::max(0.0f, y1 - y0) * size.y};
}

int Camera::PixelWidth() const { return static_cast<int>(std::lround(PixelRect().width)); }
int Camera::PixelHeight() const { return static_cast<int>(std::lround(PixelRect().height)); }

float Camera::Aspect() const {
    const ScreenRect r = PixelRect();
    // An empty viewport counts as square, which keeps the divisions by the aspect finite.
    return r.height > 0.0f && r.width > 0.0f ? r.width / r.height : 1.0f;
}

float Camera::VerticalFieldOfView() const {
    const float a = Aspect();
    // In portrait fieldOfView spans the width, so the vertical angle is widened through the
    // tangent: 60 degrees at aspect 0.5 gives about 98.2.
    if (a >= 1.0f) return fieldOfView;
    const float half = glm::radians(fieldOfView) * 0.5f;
    return glm::degrees(2.0f * std::atan(std::tan(half) / a));
}

float Camera::HorizontalFieldOfView() const {
    const float a = Aspect();
    if (a < 1.0f) return fieldOfView;
    const float half = glm::radians(fieldOfView) * 0.5f;
    return glm::degrees(2.0f * std::atan(std::tan(half) * a));
}

glm::mat4 Camera::ViewMatrix() const {
    // Only position and rotation enter the pose, so the transform's scale does not affect the
    // view.
    const glm::mat4 pose = glm::translate(glm::mat4(1.0f), transform().Position()) *
                           glm::mat4_cast(transform().Rotation());
    return glm::inverse(pose);
}

glm::mat4 Camera::ProjectionMatrix() const {
    const float a = Aspect();
    if (orthographic) {
        // With orthographicSize 5, aspect 0.5 gives half extents of 5 by 10, and aspect 2 gives 10
        // by 5.
        const float hw = a < 1.0f ? orthographicSize : orthographicSize * a;
        const float hh = a < 1.0f ? orthographicSize / a : orthographicSize;
        return glm::orthoLH_NO(-hw, hw, -hh, hh, nearClipPlane, farClipPlane);
    }
    return glm::perspectiveLH_NO(glm::radians(VerticalFieldOfView()), a, nearClipPlane,
                                 farClipPlane);
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    const glm::vec4 view = ViewMatrix() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = ProjectionMatrix() * view;
    // In perspective w equals the distance in front, so a point level with the camera would divide
    // by zero. Behind the camera w is negative and x and y come out mirrored, so check that the
    // returned z is positive before using them.
    const float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    const glm::vec3 v = WorldToViewportPoint(world);
    const ScreenRect r = PixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& viewport) const {
    // Undoes the projection using only its two scale terms, which suffices because the frustum is
    // centred on the axis. At 60 degrees and aspect 1, p[1][1] is about 1.732, so the top edge at
    // z = 10 lies about 5.77 units up. In perspective z = 0 gives the camera's position for every
    // x and y.
    const glm::mat4 p = ProjectionMatrix();
    const float nx = viewport.x * 2.0f - 1.0f, ny = viewport.y * 2.0f - 1.0f;
    glm::vec3 view;
    if (orthographic) {
        view = {nx / p[0][0], ny / p[1][1], viewport.z};
    } else {
        view = {nx * viewport.z / p[0][0], ny * viewport.z / p[1][1], viewport.z};
    }
    return glm::vec3(glm::inverse(ViewMatrix()) * glm::vec4(view, 1.0f));
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    const ScreenRect r = PixelRect();
    // An empty viewport maps every point to its left or bottom edge instead of dividing by zero.
    const float vx = r.width > 0.0f ? (screen.x - r.x) / r.width : 0.0f;
    const float vy = r.height > 0.0f ? (screen.y - r.y) / r.height : 0.0f;
    return ViewportToWorldPoint({vx, vy, screen.z});
}

Ray Camera::ScreenPointToRay(glm::vec2 screen) const {
    // Two depths one unit apart give the direction for both projections: parallel rays in
    // orthographic, spreading ones in perspective. The ray starts on the near plane, not at the
    // camera, and the points differ by one in depth, so the normalised vector is not zero.
    const glm::vec3 a = ScreenToWorldPoint({screen, nearClipPlane});
    const glm::vec3 b = ScreenToWorldPoint({screen, nearClipPlane + 1.0f});
    return {a, glm::normalize(b - a)};
}

Camera* Camera::Main(const Engine& engine) {
    // Takes the first match in the order EnabledCameras gives; depth plays no part.
    for (Camera* c : EnabledCameras(engine)) {
        if (c->gameObject().CompareTag("MainCamera")) return c;
    }
    return nullptr;
}

std::vector<Camera*> Camera::AllCameras(const Engine& engine) {
    std::vector<Camera*> out = EnabledCameras(engine);
    // The sort has to be stable so that cameras of equal depth keep their order from
    // EnabledCameras.
    std::stable_sort(out.begin(), out.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

void Camera::OnEnable() { RenderRegistry::Of(engine()).cameras.Add(*this); }

void Camera::OnDisable() {
    // Find may return null, in which case there is nothing to leave; OnDestroy relies on the same
    // test.
    if (auto* r = RenderRegistry::Find(engine())) r->cameras.Remove(*this);
}

void Camera::OnDestroy() {
    if (auto* r = RenderRegistry::Find(engine())) r->cameras.Forget(*this);
}

// The rect is reported as set, in fractions and before PixelRect clamps it.
Json Camera::Describe() const {
    return {{"enabled", enabled()},
            {"fieldOfView", fieldOfView},
            {"rect", {rect.x, rect.y, rect.width, rect.height}}};
}

}  // namespace eng
