/*
 * Holds a surface's named properties in two maps, one for colours and one for numbers, and builds
 * ready-made materials on top of them. The constructor seeds the main colour, and the Make
 * functions then overwrite or add what their shader reads. Lookups take a string_view directly,
 * and a string key is built only when a property is first stored.
 */
#include "engine/render/material.h"

namespace eng {

std::string_view ShaderName(ShaderKind shader) {
    switch (shader) {
        case ShaderKind::Lit: return "Lit";
        case ShaderKind::Unlit: return "Unlit";
        case ShaderKind::Outlined: return "Outlined";
        case ShaderKind::Sky: return "Sky";
        case ShaderKind::Normals: return "Normals";
        case ShaderKind::Depth: return "Depth";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "Lit";
}

Material::Material(std::string materialName, ShaderKind shaderKind)
    : name(std::move(materialName)), shader(shaderKind) {
    // Without this entry GetColor would give alpha 0, and IsTransparent would count a fresh
    // material as blended.
    colors_.emplace(std::string(kMainColor), glm::vec4(1.0f));
}

glm::vec4 Material::GetColor(std::string_view property) const {
    const auto it = colors_.find(property);
    return it == colors_.end() ? glm::vec4(0.0f) : it->second;
}

void Material::SetColor(std::string_view property, const glm::vec4& c) {
    const auto it = colors_.find(property);
    if (it == colors_.end())
        colors_.emplace(std::string(property), c);
    else
        it->second = c;
}

// Tells a colour set to transparent black from one never set, which GetColor returns alike.
bool Material::HasColor(std::string_view property) const {
    return colors_.find(property) != colors_.end();
}

float Material::GetFloat(std::string_view property) const {
    const auto it = floats_.find(property);
    return it == floats_.end() ? 0.0f : it->second;
}

void Material::SetFloat(std::string_view property, float value) {
    const auto it = floats_.find(property);
    if (it == floats_.end())
        floats_.emplace(std::string(property), value);
    else
        it->second = value;
}

bool Material::HasFloat(std::string_view property) const {
    return floats_.find(property) != floats_.end();
}

// Both maps are replaced whole, not merged, so a property only this material had is gone
// afterwards. The texture pointer is shared with `other`; the texture itself is not duplicated.
void Material::CopyPropertiesFrom(const Material& other) {
    shader = other.shader;
    renderType = other.renderType;
    mainTexture = other.mainTexture;
    colors_ = other.colors_;
    floats_ = other.floats_;
}

SharedMaterial MakeMaterial(std::string name, glm::vec4 color, ShaderKind shader) {
    auto m = std::make_shared<Material>(std::move(name), shader);
    m->SetColor(color);
    return m;
}

SharedMaterial MakeOutlinedMaterial(std::string name, glm::vec4 color, glm::vec4 outline,
                                    float width) {
    auto m = MakeMaterial(std::move(name), color, ShaderKind::Outlined);
    m->SetColor(Material::kOutlineColor, outline);
    m->SetFloat(Material::kOutlineWidth, width);
    return m;
}

SharedMaterial MakeSkyMaterial(std::string name, glm::vec4 top, glm::vec4 horizon,
                               glm::vec4 bottom) {
    auto m = std::make_shared<Material>(std::move(name), ShaderKind::Sky);
    // Replacement rendering for "Opaque" surfaces therefore leaves the sky out.
    m->renderType = "Background";
    m->SetColor("_TopColor", top);
    m->SetColor("_HorizonColor", horizon);
    m->SetColor("_BottomColor", bottom);
    return m;
}

}  // namespace eng
