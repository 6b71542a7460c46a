#pragma once
// Textured, coloured triangles grouped into draws by texture and clip rectangle: what the
// interface, the 3D texts and the particles hand to the graphics card. Built without one.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/screen.h"
#include "engine/render/glyph_atlas.h"
#include "engine/ui/texture.h"

namespace eng {

// How the fragment reads the texture.
enum class SpriteMode { Texture = 0, Field = 1 };

struct SpriteVertex {
    glm::vec3 position{0.0f};
    glm::vec2 uv{0.0f};
    glm::vec4 color{1.0f};
    // x: the SpriteMode; y: for fields, how far the edge moves outwards (outlines), 0..0.5.
    glm::vec2 params{0.0f};
};

struct SpriteDraw {
    std::shared_ptr<ui::Texture> texture;  // none: the glyph atlas
    std::optional<ScreenRect> clip;        // screen pixels
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
};

class SpriteBatch {
public:
    void Clear();
    // Starts a new draw when the texture or clip differs from the last one.
    void Use(const std::shared_ptr<ui::Texture>& texture, const std::optional<ScreenRect>& clip);
    // Corners in order bottom-left, bottom-right, top-right, top-left.
    void Quad(const glm::vec3 (&corners)[4], const glm::vec2 (&uvs)[4], glm::vec4 color,
              SpriteMode mode = SpriteMode::Texture, float edge = 0.0f);
    // An upright rectangle on the z = 0 plane; uvs from the atlas entry, v downwards.
    void Rect(const ScreenRect& r, const AtlasEntry& e, glm::vec4 color,
              SpriteMode mode = SpriteMode::Texture, float edge = 0.0f);
    void Triangle(const SpriteVertex& a, const SpriteVertex& b, const SpriteVertex& c);
    // Moves the vertices from `first` on by a 2D affine transform of their x and y.
    void TransformFrom(std::size_t first, const glm::mat3& m);

    const std::vector<SpriteVertex>& Vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& Indices() const { return indices_; }
    const std::vector<SpriteDraw>& Draws() const { return draws_; }
    bool Empty() const { return indices_.empty(); }

private:
    void Grow(std::uint32_t indices);
    std::vector<SpriteVertex> vertices_;
    std::vector<std::uint32_t> indices_;
    std::vector<SpriteDraw> draws_;
};

}  // namespace eng
