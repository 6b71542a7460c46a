#pragma once
// Turns a text layout into quads: glyphs from the atlas's distance fields (with an outline
// pass underneath when asked), sprites as icons. Shared by interface texts and 3D texts.
#include <functional>

#include <glm/glm.hpp>

#include "engine/render/font.h"
#include "engine/render/glyph_atlas.h"
#include "engine/render/sprite_batch.h"
#include "engine/render/text_layout.h"

namespace eng {

struct TextLook {
    float alpha = 1.0f;  // times every glyph's colour
    glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    float outlineWidth = 0.0f;  // 0..1
};

// `place` maps a point of layout space to where it is drawn. Draws with the atlas.
void EmitText(SpriteBatch& batch, GlyphAtlas& atlas, const Font& font, const TextLayout& layout,
              const std::function<glm::vec3(glm::vec2)>& place, const TextLook& look);

}  // namespace eng
