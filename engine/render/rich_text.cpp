/*
 * Turns UTF-8 markup into a flat list of glyphs, sprites and line breaks, with each glyph and
 * sprite already carrying the colour in force where it stands. ParseRichText does this in one
 * forward scan: colour tags only change a stack and add no item, and a "<" that opens no known tag
 * falls through to the ordinary character path. PlainText reads the same item list, so it agrees
 * with the parser on what counts as a tag, and EscapeRichText prepares text so that the parser
 * finds none of its own.
 */
#include "engine/render/rich_text.h"

#include <charconv>
#include <string>

namespace eng {
namespace {

// One code point from `s` at `i`, moving `i` past it; malformed bytes read as U+FFFD.
char32_t Decode(std::string_view s, std::size_t& i) {
    // The caller guarantees i < s.size(); at least this one byte is used up, so a scan over bad
    // input still moves forward.
    const auto b0 = static_cast<unsigned char>(s[i++]);
    if (b0 < 0x80) return b0;
    int extra = 0;
    char32_t cp = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        return 0xFFFD;
    }
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks a sequence is not consumed, so it is read next in its own right: E2
        // followed by "A" gives U+FFFD and then "A".
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

std::optional<int> Hex(std::string_view s) {
    int v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v, 16);
    // The whole string has to be digits: "1g" parses as 1 but stops short of the end, so it is
    // refused.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

std::string_view Unquote(std::string_view v) {
    // The length check keeps a lone quote from matching itself as both ends.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        return v.substr(1, v.size() - 2);
    }
    return v;
}

}  // namespace

std::optional<glm::vec4> ParseColorName(std::string_view v) {
    v = Unquote(v);
    if (!v.empty() && v.front() == '#') {
        const std::string_view h = v.substr(1);
        if (h.size() == 3 || h.size() == 4) {
            glm::vec4 c(1.0f);
            for (std::size_t k = 0; k < h.size(); ++k) {
                const auto d = Hex(h.substr(k, 1));
                if (!d) return std::nullopt;
                // Times 17 doubles the digit, so 8 becomes 136 (0x88) and F becomes 255. With
                // three digits the alpha keeps its initial 1.
                c[static_cast<int>(k)] = static_cast<float>(*d * 17) / 255.0f;
            }
            return c;
        }
        if (h.size() == 6 || h.size() == 8) {
            glm::vec4 c(1.0f);
            for (std::size_t k = 0; k < h.size() / 2; ++k) {
                const auto d = Hex(h.substr(k * 2, 2));
                if (!d) return std::nullopt;
                c[static_cast<int>(k)] = static_cast<float>(*d) / 255.0f;
            }
            return c;
        }
        return std::nullopt;
    }
    struct Named {
        std::string_view name;
        glm::vec4 color;
    };
    static constexpr Named kNames[] = {
        {"black", {0, 0, 0, 1}},
        {"blue", {0, 0, 1, 1}},
        {"green", {0, 1, 0, 1}},
        {"orange", {1, 0.5f, 0, 1}},
        {"purple", {0.63f, 0.13f, 0.94f, 1}},
        {"red", {1, 0, 0, 1}},
        {"white", {1, 1, 1, 1}},
        {"yellow", {1, 1, 0, 1}},
    };
    // Names match exactly, so "Red" is not found.
    for (const Named& n : kNames) {
        if (n.name == v) return n.color;
    }
    return std::nullopt;
}

std::vector<RichItem> ParseRichText(std::string_view s) {
    std::vector<RichItem> out;
    // Open colours, innermost last; closing a tag brings the enclosing colour back.
    std::vector<glm::vec4> colors;
    auto current = [&]() -> std::optional<glm::vec4> {
        if (colors.empty()) return std::nullopt;
        return colors.back();
    };
    std::size_t i = 0;
    while (i < s.size()) {
        if (s[i] == '<') {
            const std::size_t close = s.find('>', i + 1);
            if (close != std::string_view::npos) {
                const std::string_view tag = s.substr(i + 1, close - i - 1);
                bool known = false;
                if (tag == "lt") {
                    out.push_back({RichItem::Kind::Glyph, U'<', 0, current()});
                    known = true;
                } else if (tag == "/color") {
                    // A closing tag with nothing open is still swallowed rather than shown.
                    if (!colors.empty()) colors.pop_back();
                    known = true;
                } else if (tag.starts_with("color=")) {
                    if (auto c = ParseColorName(tag.substr(6))) {
                        colors.push_back(*c);
                        known = true;
                    }
                } else if (tag.starts_with("sprite=")) {
                    const std::string_view n = Unquote(tag.substr(7));
                    int index = 0;
                    const auto r = std::from_chars(n.data(), n.data() + n.size(), index);
                    // Trailing characters or a negative number make the tag unknown, so
                    // "<sprite=2x>" shows as text. There is no upper limit here.
                    if (r.ec == std::errc() && r.ptr == n.data() + n.size() && index >= 0) {
                        out.push_back({RichItem::Kind::Sprite, 0, index, current()});
                        known = true;
                    }
                }
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // Only one character is taken, not the whole failed tag, so a real tag further in is still
        // found: "<b<lt>" gives "<", "b", "<".
        const char32_t cp = Decode(s, i);
        if (cp == U'\n') {
            out.push_back({RichItem::Kind::LineBreak, cp, 0, std::nullopt});
        } else if (cp != U'\r') {
            out.push_back({RichItem::Kind::Glyph, cp, 0, current()});
        }
    }
    return out;
}

std::string EscapeRichText(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        // Escaping "<" is enough, since a tag can start nowhere else: "a<b" becomes "a<lt>b",
        // which parses back to the glyphs a, <, b.
        if (c == '<')
            out += "<lt>";
        else
            out += c;
    }
    return out;
}

std::u32string PlainText(std::string_view utf8) {
    std::u32string out;
    for (const RichItem& item : ParseRichText(utf8)) {
        if (item.kind == RichItem::Kind::Glyph)
            out.push_back(item.codepoint);
        else if (item.kind == RichItem::Kind::LineBreak)
            out.push_back(U'\n');
    }
    return out;
}

}  // namespace eng
