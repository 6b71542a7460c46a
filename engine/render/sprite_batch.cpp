/*
 * Collects vertices and indices in two growing arrays and splits the indices into consecutive
 * runs, one per draw. Use picks the texture and clip and comes before the shapes it applies to;
 * Quad and Triangle then append geometry and lengthen the last run, and Rect goes through Quad.
 * Draws stay in call order, so returning to an earlier texture starts another run.
 */
#include "engine/render/sprite_batch.h"

namespace eng {
namespace {
bool SameClip(const std::optional<ScreenRect>& a, const std::optional<ScreenRect>& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    return a->x == b->x && a->y == b->y && a->width == b->width && a->height == b->height;
}
}  // namespace

void SpriteBatch::Clear() {
    vertices_.clear();
    indices_.clear();
    draws_.clear();
}

void SpriteBatch::Use(const std::shared_ptr<ui::Texture>& texture,
                      const std::optional<ScreenRect>& clip) {
    if (!draws_.empty() && draws_.back().texture == texture && SameClip(draws_.back().clip, clip))
        return;
    // A draw that has no indices yet is retargeted instead of left behind empty: Use(A), Use(B),
    // Quad yields one draw, with B.
    if (!draws_.empty() && draws_.back().indexCount == 0) {
        draws_.back().texture = texture;
        draws_.back().clip = clip;
        return;
    }
    draws_.push_back({texture, clip, static_cast<std::uint32_t>(indices_.size()), 0});
}

void SpriteBatch::Grow(std::uint32_t n) {
    if (draws_.empty())
        draws_.push_back({nullptr, std::nullopt, static_cast<std::uint32_t>(indices_.size()), 0});
    draws_.back().indexCount += n;
}

void SpriteBatch::Quad(const glm::vec3 (&corners)[4], const glm::vec2 (&uvs)[4], glm::vec4 color,
                       SpriteMode mode, float edge) {
    const auto base = static_cast<std::uint32_t>(vertices_.size());
    const glm::vec2 params(static_cast<float>(mode), edge);
    for (int i = 0; i < 4; ++i) vertices_.push_back({corners[i], uvs[i], color, params});
    // Indices count from the start of the whole vertex array. With 8 vertices present the quad
    // adds 8, 9, 10 and 8, 10, 11, two triangles sharing the diagonal.
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    Grow(6);
}

void SpriteBatch::Rect(const ScreenRect& r, const AtlasEntry& e, glm::vec4 color, SpriteMode mode,
                       float edge) {
    const glm::vec3 corners[4] = {{r.x, r.y, 0.0f},
                                  {r.x + r.width, r.y, 0.0f},
                                  {r.x + r.width, r.y + r.height, 0.0f},
                                  {r.x, r.y + r.height, 0.0f}};
    // The bottom corners take uvMax.y because v runs down while the rectangle's y runs up.
    const glm::vec2 uvs[4] = {{e.uvMin.x, e.uvMax.y},
                              {e.uvMax.x, e.uvMax.y},
                              {e.uvMax.x, e.uvMin.y},
                              {e.uvMin.x, e.uvMin.y}};
    Quad(corners, uvs, color, mode, edge);
}

void SpriteBatch::Triangle(const SpriteVertex& a, const SpriteVertex& b, const SpriteVertex& c) {
    const auto base = static_cast<std::uint32_t>(vertices_.size());
    vertices_.insert(vertices_.end(), {a, b, c});
    indices_.insert(indices_.end(), {base, base + 1, base + 2});
    Grow(3);
}

// To move a group of shapes, note the vertex count before adding them and pass it as `first`.
// Positions change in place, so a second call adds to the first; z, indices and draws stay as they
// are.
void SpriteBatch::TransformFrom(std::size_t first, const glm::mat3& m) {
    for (std::size_t i = first; i < vertices_.size(); ++i) {
        glm::vec3& p = vertices_[i].position;
        // The 1 lets the third column act as the translation.
        const glm::vec3 moved = m * glm::vec3(p.x, p.y, 1.0f);
        p.x = moved.x;
        p.y = moved.y;
    }
}

}  // namespace eng
