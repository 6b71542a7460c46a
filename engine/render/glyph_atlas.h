#pragma once
// One RGBA image holding everything the interface and the 3D texts draw from: a white patch
// for plain quads, glyph distance fields (in alpha, on white) and sprites, packed in shelves
// as they are first asked for. The renderer uploads what changed since it last looked.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/screen.h"
#include "engine/render/font.h"

namespace eng {

struct AtlasEntry {
    glm::vec2 uvMin{0.0f}, uvMax{0.0f};  // v grows downwards, as the rows do
    glm::ivec2 pixels{0};                // size in atlas pixels
    // Glyphs: the field's corner relative to the pen and its size, in ems.
    glm::vec2 offset{0.0f};
    glm::vec2 size{0.0f};
    int border = 0;      // sprites: the sliced border, in pixels
    bool empty = false;  // a glyph with nothing to draw (a space)
};

class GlyphAtlas {
public:
    static constexpr int kFieldSize = 48;    // em size glyph fields are rendered at
    static constexpr int kFieldPadding = 6;  // pixels of distance falloff around a glyph

    explicit GlyphAtlas(int size = 1024);

    int Size() const { return size_; }
    // Rows from the top, RGBA; untouched parts are transparent black.
    std::span<const std::uint8_t> Pixels() const {
        return {pixels_.get(),
                static_cast<std::size_t>(size_) * static_cast<std::size_t>(size_) * 4};
    }

    const AtlasEntry& White() const { return white_; }
    // Never null; `empty` when there is nothing to draw (a space, or the atlas is full).
    const AtlasEntry* Glyph(const Font& font, char32_t c);
    // Null for a name the sprite set does not have.
    const AtlasEntry* Sprite(std::string_view name);

    // The rows changed since the last call, as [first, last); empty when nothing did.
    std::pair<int, int> TakeDirtyRows();
    int EntryCount() const { return static_cast<int>(glyphs_.size() + sprites_.size()); }

private:
    // Room for a w x h block, or nothing when the atlas is full.
    bool Allocate(int w, int h, glm::ivec2& at);
    AtlasEntry Store(int w, int h, const std::uint8_t* rgba, bool alphaOnly);

    struct Free {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    int size_;
    // Zeroed by calloc, whose large blocks are fresh pages the system only backs with memory
    // where the atlas writes: most of a 4 MB atlas stays empty.
    std::unique_ptr<std::uint8_t[], Free> pixels_;
    AtlasEntry white_;
    std::map<std::tuple<const Font*, char32_t>, AtlasEntry> glyphs_;
    std::map<std::string, AtlasEntry, std::less<>> sprites_;
    std::map<std::string, bool, std::less<>> missing_sprites_;
    int shelf_x_ = 0, shelf_y_ = 0, shelf_h_ = 0;
    int dirty_first_ = 0, dirty_last_ = 0;
    bool full_warned_ = false;
};

}  // namespace eng
