#pragma once
// Lays rich text out in a box: words wrap at spaces (a word longer than the line breaks
// between letters), lines are aligned, and auto-size picks the largest font size within its
// range at which the text fits without breaking a word. Shared by the interface's texts and
// the world's 3D texts, so both measure alike.
//
// Layout space: units of the font size (canvas units for the interface), origin at the box's
// bottom-left corner, y up. A box side of 0 is unbounded: the text is then aligned around 0 on
// that axis and never wraps across it.
#include <span>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/font.h"
#include "engine/render/rich_text.h"
#include "engine/ui/text.h"

namespace eng {

struct TextStyle {
    float fontSize = 36.0f;
    bool autoSize = false;
    float fontSizeMin = 18.0f;
    float fontSizeMax = 72.0f;
    ui::TextAlign align = ui::TextAlign::Center;
    ui::TextVerticalAlign verticalAlign = ui::TextVerticalAlign::Middle;
    bool wrap = true;
    glm::vec2 box{0.0f};  // width, height
    glm::vec4 color{1.0f};
};

struct PlacedGlyph {
    bool sprite = false;
    char32_t codepoint = 0;
    int spriteIndex = 0;
    glm::vec2 origin{0.0f};  // the pen on the baseline
    float size = 0.0f;       // em size
    glm::vec4 color{1.0f};
    int line = 0;
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;  // spaces and line breaks leave no glyph
    float fontSize = 0.0f;            // the size used (after auto-size)
    glm::vec2 extent{0.0f};           // widest line, height of all lines
    int lines = 0;
    bool brokeWord = false;  // a word was wider than the box
    bool fits = true;        // inside the box without breaking a word
};

// A sprite's advance and drawn square, in ems.
inline constexpr float kSpriteAdvance = 1.1f;
inline constexpr float kSpriteSize = 1.0f;
inline constexpr float kSpriteDrop = 0.12f;  // how far the square hangs below the baseline

TextLayout LayoutText(const Font& font, std::string_view richText, const TextStyle& style);
TextLayout LayoutItems(const Font& font, std::span<const RichItem> items, const TextStyle& style);

}  // namespace eng
