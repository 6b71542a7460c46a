#pragma once
// Rich text as the game writes it: UTF-8 with <color=...>...</color> and <sprite=N> tags.
// Colours are "#RGB", "#RRGGBB", "#RRGGBBAA" or a name (black, blue, green, orange, purple,
// red, white, yellow), quoted or not. <lt> draws a "<". A tag that is not one of these shows as
// written.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace eng {

struct RichItem {
    enum class Kind { Glyph, Sprite, LineBreak };
    Kind kind = Kind::Glyph;
    char32_t codepoint = 0;          // Glyph
    int sprite = 0;                  // Sprite: index in the text's sprite set
    std::optional<glm::vec4> color;  // from the innermost open colour tag
};

std::vector<RichItem> ParseRichText(std::string_view utf8);
// The text without its tags, as a reader sees it (sprites left out).
std::u32string PlainText(std::string_view utf8);
std::optional<glm::vec4> ParseColorName(std::string_view value);
// Text from outside (a name the player typed) made to show exactly as written: every "<"
// becomes <lt>, so nothing in it reads as a tag.
std::string EscapeRichText(std::string_view utf8);

}  // namespace eng
