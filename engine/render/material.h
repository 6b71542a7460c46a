#pragma once
// How a surface is drawn: a shader and its named properties (colours, numbers, a texture).
// Materials are shared through SharedMaterial: every renderer holding the same one changes
// when it changes. A renderer asked for its own material takes a copy first (see MeshRenderer).
//
// Shaders and the properties they read:
//   Lit       "_Color" (times the vertex colours), lit by the scene's light, fogged
//   Unlit     "_Color" (times the vertex colours), fogged
//   Outlined  Lit, plus an inverted hull of "_OutlineColor", "_OutlineWidth" pixels wide
//             (at the reference screen height of 1792 pixels)
//   Sky       the sky: "_TopColor", "_HorizonColor", "_BottomColor", blended by view height
//   Normals   view-space normals as colours, x right, y up and z towards the viewer (faces
//             turned to the camera are blue; replacement rendering)
//   Depth     the distance along the view as a grey, from black at the camera to white at its
//             far plane (replacement rendering)
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/ui/texture.h"

namespace eng {

enum class ShaderKind { Lit, Unlit, Outlined, Sky, Normals, Depth };

std::string_view ShaderName(ShaderKind shader);

// A shader for replacement rendering (Camera::SetReplacementShader): the shading it draws with
// and the "RenderType" tag of its sub-shader. Surfaces whose material carries that RenderType
// are drawn with it and the others are left out (every surface when the tag is empty).
struct ReplacementShader {
    std::string name;
    ShaderKind shading = ShaderKind::Normals;
    std::string renderType = "Opaque";
};

class Material {
public:
    static constexpr std::string_view kMainColor = "_Color";
    static constexpr std::string_view kOutlineColor = "_OutlineColor";
    static constexpr std::string_view kOutlineWidth = "_OutlineWidth";

    explicit Material(std::string name = "Material", ShaderKind shader = ShaderKind::Lit);

    std::string name;
    ShaderKind shader;
    // The shader's "RenderType" tag, which replacement rendering chooses shaders by.
    std::string renderType = "Opaque";
    std::shared_ptr<ui::Texture> mainTexture;

    // The main colour, "_Color" (white until set).
    glm::vec4 color() const { return GetColor(kMainColor); }
    void SetColor(const glm::vec4& c) { SetColor(kMainColor, c); }

    // A colour never set reads as transparent black, as a missing shader property does.
    glm::vec4 GetColor(std::string_view property) const;
    void SetColor(std::string_view property, const glm::vec4& c);
    bool HasColor(std::string_view property) const;
    float GetFloat(std::string_view property) const;  // 0 when never set
    void SetFloat(std::string_view property, float value);
    bool HasFloat(std::string_view property) const;
    // Takes the shader and every property of `other`, keeping this material's name.
    void CopyPropertiesFrom(const Material& other);

    // Drawn blended (after the opaque surfaces) when the main colour is not fully opaque.
    bool IsTransparent() const { return color().a < 0.999f; }

private:
    std::map<std::string, glm::vec4, std::less<>> colors_;
    std::map<std::string, float, std::less<>> floats_;
};

using SharedMaterial = std::shared_ptr<Material>;

// A new shared material of `shader` with its main colour set.
SharedMaterial MakeMaterial(std::string name, glm::vec4 color, ShaderKind shader = ShaderKind::Lit);
// An outlined material: the main colour with a rim of `outline`, `width` pixels wide.
SharedMaterial MakeOutlinedMaterial(std::string name, glm::vec4 color, glm::vec4 outline,
                                    float width = 3.0f);
// A sky from the top of the dome through the horizon to below it.
SharedMaterial MakeSkyMaterial(std::string name, glm::vec4 top, glm::vec4 horizon,
                               glm::vec4 bottom);

}  // namespace eng
