/*
 * Makes the normals pass once, in Start, through the MakePass shared with the other render helper,
 * with 24 depth bits and an RGBA8 texture.
 */
#include "game/screen/NormalsReplacementShader.h"

#include "engine/core/game_object.h"
#include "game/screen/RenderReplacementShaderToTexture.h"

void NormalsReplacementShader::Start() {
    auto* own = GetComponent<eng::Camera>();
    if (!own) return;
    const auto pass = RenderReplacementShaderToTexture::MakePass(
        *own, kCameraName, kTextureName, 24, eng::TextureFormat::RGBA8, normalsShader);
    renderTexture = pass.texture;
    // Kept so that a RenderReplacementShaderToTexture starting later on this object recognises the
    // copy as a helper's and spares it.
    camera = pass.camera;
}

eng::Json NormalsReplacementShader::Describe() const {
    return {
        {"normalsShader", normalsShader.name},
        {"renderTexture", renderTexture ? eng::Json{renderTexture->Width(), renderTexture->Height()}
                                        : eng::Json(nullptr)},
        {"camera", camera ? eng::Json(camera->gameObject().name()) : eng::Json(nullptr)}};
}
