#pragma once
// Glyph distance fields of the game's font rendered when the game was built (the build runs
// torus-bake-glyphs), so the first frames draw their texts without rendering fields: the
// printable ASCII characters at the atlas's field size and padding. The atlas uses them only
// for the very font file they were made from (its digest) and renders everything else itself.
#include <cstddef>
#include <cstdint>
#include <span>

namespace eng {

struct BakedGlyph {
    char32_t codepoint;
    int width, height;
    float offsetX, offsetY;  // as Font::GlyphField::offset
    std::size_t at;          // first byte in BakedGlyphs::pixels
};

struct BakedGlyphs {
    std::uint64_t fontDigest = 0;  // Font::Digest of the file; 0 when nothing was baked
    int fieldSize = 0, padding = 0;
    std::span<const BakedGlyph> glyphs;  // by codepoint, ascending
    const std::uint8_t* pixels = nullptr;
};

// Defined by the file the build generates.
const BakedGlyphs& BakedFontGlyphs();

}  // namespace eng
