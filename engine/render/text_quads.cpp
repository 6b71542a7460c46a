/*
 * Walks a laid-out text once, or twice when it has an outline, and sends one textured quad per
 * visible glyph to the batch. Layout positions are in units of the font size and pass through the
 * caller's mapping just before drawing, so the same code serves flat and 3D text. Glyphs whose
 * atlas entry is absent or empty are skipped without disturbing the others.
 */
#include "engine/render/text_quads.h"

#include <algorithm>

#include "engine/render/sprite_set.h"

namespace eng {
namespace {
// How far the widest outline moves a glyph's edge, in distance-field values.
constexpr float kMaxOutlineEdge = 0.4f;
}  // namespace

void EmitText(SpriteBatch& batch, GlyphAtlas& atlas, const Font& font, const TextLayout& layout,
              const std::function<glm::vec3(glm::vec2)>& place, const TextLook& look) {
    auto quad = [&](glm::vec2 min, glm::vec2 max, const AtlasEntry& e, glm::vec4 color,
                    SpriteMode mode, float edge) {
        const glm::vec3 corners[4] = {place(min), place({max.x, min.y}), place(max),
                                      place({min.x, max.y})};
        // Corners run counter-clockwise from the bottom left while v grows downwards in the atlas,
        // so the bottom corners take uvMax.y.
        const glm::vec2 uvs[4] = {{e.uvMin.x, e.uvMax.y},
                                  {e.uvMax.x, e.uvMax.y},
                                  {e.uvMax.x, e.uvMin.y},
                                  {e.uvMin.x, e.uvMin.y}};
        batch.Quad(corners, uvs, color, mode, edge);
    };
    batch.Use(nullptr, std::nullopt);
    // A width of 0.5 gives an edge of 0.2; a width of 0 skips pass 0 altogether.
    const float outline = std::clamp(look.outlineWidth, 0.0f, 1.0f) * kMaxOutlineEdge;
    // The outline pass goes first so the letters sit on top of it.
    for (int pass = outline > 0.0f ? 0 : 1; pass < 2; ++pass) {
        for (const PlacedGlyph& g : layout.glyphs) {
            if (g.sprite) {
                if (pass == 0) continue;
                const AtlasEntry* e = atlas.Sprite(SpriteSet::TextSpriteName(g.spriteIndex));
                if (!e || e->empty) continue;
                // The spare 0.1 em of advance is split on both sides: at size 20 the square starts
                // 1 unit right of the pen and 2.4 below the baseline.
                const glm::vec2 min =
                    g.origin +
                    glm::vec2((kSpriteAdvance - kSpriteSize) * 0.5f, -kSpriteDrop) * g.size;
                quad(min, min + glm::vec2(kSpriteSize * g.size), *e,
                     {1.0f, 1.0f, 1.0f, g.color.a * look.alpha}, SpriteMode::Texture, 0.0f);
                continue;
            }
            const AtlasEntry* e = atlas.Glyph(font, g.codepoint);
            if (!e || e->empty) continue;
            const glm::vec2 min = g.origin + e->offset * g.size;
            const glm::vec2 max = min + e->size * g.size;
            glm::vec4 c = pass == 0 ? look.outlineColor : g.color;
            // The outline also takes the glyph's own alpha, so a fading letter does not leave its
            // outline behind.
            c.a *= look.alpha * (pass == 0 ? g.color.a : 1.0f);
            quad(min, max, *e, c, SpriteMode::Field, pass == 0 ? outline : 0.0f);
        }
    }
}

}  // namespace eng
