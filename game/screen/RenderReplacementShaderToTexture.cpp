/*
 * Sets up an extra camera that draws the same view into a global texture with another shader.
 * Start clears the object's children, calls MakePass for the texture and the camera copy, then
 * applies its own filter and clear settings on top. MakePass is static and keeps nothing itself,
 * so each caller stores the returned texture and camera.
 */
#include "game/screen/RenderReplacementShaderToTexture.h"

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/render_world.h"
#include "game/screen/NormalsReplacementShader.h"

namespace {

// The cameras the render helpers on `object` have made: a helper that starts later must not
// take away the one that started first.
bool MadeByAHelper(const eng::GameObject& object, const eng::GameObject& child) {
    for (const auto* n : object.GetComponents<NormalsReplacementShader>()) {
        if (n->camera && &n->camera->gameObject() == &child) return true;
    }
    for (const auto* r : object.GetComponents<RenderReplacementShaderToTexture>()) {
        if (r->camera && &r->camera->gameObject() == &child) return true;
    }
    return false;
}

}  // namespace

void RenderReplacementShaderToTexture::Start() {
    // Whatever was placed under the camera goes at once, so the copy is its only child.
    std::vector<eng::GameObject*> children;
    // The children are gathered first because destroying them while walking the transform's list
    // would change that list.
    for (eng::Transform* child : transform().Children()) children.push_back(&child->gameObject());
    for (eng::GameObject* child : children) {
        if (!MadeByAHelper(gameObject(), *child)) engine().DestroyImmediate(*child);
    }
    auto* own = GetComponent<eng::Camera>();
    if (!own) return;
    const Pass pass = MakePass(*own, "Camera" + targetTexture, targetTexture, renderTextureDepth,
                               renderTextureFormat, replacementShader);
    renderTexture = pass.texture;
    renderTexture->filterMode = filterMode;
    camera = pass.camera;
    // MakePass has copied the source camera's settings, so these values must be written afterwards
    // to take effect.
    camera->clearFlags = cameraClearFlags;
    camera->backgroundColor = background;
}

RenderReplacementShaderToTexture::Pass RenderReplacementShaderToTexture::MakePass(
    eng::Camera& own, std::string_view objectName, const std::string& name, int depthBits,
    eng::TextureFormat format, const eng::ReplacementShader& shader) {
    auto texture = std::make_shared<eng::RenderTexture>(own.PixelWidth(), own.PixelHeight(),
                                                        depthBits, format);
    texture->name = name;
    eng::RenderWorld::Of(own.engine()).SetGlobalTexture(name, texture);

    auto& object = own.gameObject().AddChild(std::string(objectName));
    object.SetLayer(own.gameObject().layer());
    // The new object gets a Camera and no helper component, so the copy does not start passes of
    // its own.
    auto& copy = object.AddComponent<eng::Camera>();
    copy.CopyFrom(own);
    // The source's viewport must not survive CopyFrom. A half-width view of a 1000 pixel screen
    // gives a 500 pixel texture, and a copied half-width rect would fill only 250 pixels of it.
    copy.rect = {0.0f, 0.0f, 1.0f, 1.0f};
    copy.targetTexture = texture;
    copy.SetReplacementShader(shader.shading, shader.renderType);
    copy.depth = own.depth - 1.0f;
    return {texture, &copy};
}

eng::Json RenderReplacementShaderToTexture::Describe() const {
    return {
        {"replacementShader", replacementShader.name},
        {"targetTexture", targetTexture},
        {"renderTextureDepth", renderTextureDepth},
        {"renderTexture", renderTexture ? eng::Json{renderTexture->Width(), renderTexture->Height()}
                                        : eng::Json(nullptr)},
        {"camera", camera ? eng::Json(camera->gameObject().name()) : eng::Json(nullptr)}};
}
