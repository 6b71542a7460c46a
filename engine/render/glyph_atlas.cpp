/*
 * Packs glyph fields and sprites into one square RGBA image and remembers where each went. A
 * request looks in its cache first; on a miss the pixels are fetched or rendered, Store finds room
 * and copies them in, and the entry is kept for good. Store also widens the range of changed rows,
 * which TakeDirtyRows hands over and resets. Nothing is evicted, so once a block finds no room its
 * entry stays marked empty.
 */
#include "engine/render/glyph_atlas.h"

#include <algorithm>
#include <new>

#include "engine/base/log.h"
#include "engine/render/baked_glyphs.h"
#include "engine/render/sprite_set.h"

namespace eng {
namespace {
constexpr int kGap = 2;  // pixels between blocks, so filtering never bleeds across

// The field baked when the game was built, when this is the font it was baked from.
const BakedGlyph* Baked(const Font& font, char32_t c) {
    // Digest, field size and padding must all match, since a field baked with other settings would
    // have the wrong scale or falloff. On a mismatch the caller renders the glyph itself.
    const BakedGlyphs& baked = BakedFontGlyphs();
    if (baked.glyphs.empty() || baked.fontDigest != font.Digest() ||
        baked.fieldSize != GlyphAtlas::kFieldSize || baked.padding != GlyphAtlas::kFieldPadding) {
        return nullptr;
    }
    // The binary search relies on the baked glyphs being sorted by rising codepoint.
    const auto it = std::lower_bound(
        baked.glyphs.begin(), baked.glyphs.end(), c,
        [](const BakedGlyph& g, char32_t codepoint) { return g.codepoint < codepoint; });
    return it != baked.glyphs.end() && it->codepoint == c ? &*it : nullptr;
}
}  // namespace

// The minimum of 64 guarantees room for the white patch, which is stored first.
GlyphAtlas::GlyphAtlas(int size)
    : size_(std::max(size, 64)),
      pixels_(static_cast<std::uint8_t*>(
          std::calloc(static_cast<std::size_t>(size_) * static_cast<std::size_t>(size_), 4))) {
    // calloc reports failure by returning null, so it is turned into an exception here.
    if (!pixels_) throw std::bad_alloc();
    const std::vector<std::uint8_t> white(8 * 8 * 4, 255);
    white_ = Store(8, 8, white.data(), false);
    // Sample the middle of the patch so filtering sees white all round.
    const glm::vec2 mid = (white_.uvMin + white_.uvMax) * 0.5f;
    // With both corners on one point, a quad of any size samples the same spot.
    white_.uvMin = white_.uvMax = mid;
}

// Fills shelves from left to right and opens a new one below the tallest block so far. In a 64
// pixel atlas the 8 x 8 patch leaves the next free x at 10; a block 55 wide would need 10 + 55 + 2
// = 67, so it goes to a new shelf at y = 10.
bool GlyphAtlas::Allocate(int w, int h, glm::ivec2& at) {
    // Checked first so that a block too big for the whole atlas does not close the current shelf.
    if (w + kGap > size_ || h + kGap > size_) return false;
    if (shelf_x_ + w + kGap > size_) {
        shelf_y_ += shelf_h_;
        shelf_x_ = 0;
        shelf_h_ = 0;
    }
    if (shelf_y_ + h + kGap > size_) return false;
    at = {shelf_x_, shelf_y_};
    shelf_x_ += w + kGap;
    shelf_h_ = std::max(shelf_h_, h + kGap);
    return true;
}

// With alphaOnly the source has one byte per pixel, otherwise four. When there is no room the
// returned entry is marked empty and its uv stays zero.
AtlasEntry GlyphAtlas::Store(int w, int h, const std::uint8_t* src, bool alphaOnly) {
    AtlasEntry e;
    glm::ivec2 at;
    if (!Allocate(w, h, at)) {
        if (!full_warned_) {
            Log::Warning("The glyph atlas is full; further glyphs and sprites are not drawn");
            full_warned_ = true;
        }
        e.empty = true;
        return e;
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t o =
                (static_cast<std::size_t>(at.y + y) * static_cast<std::size_t>(size_) +
                 static_cast<std::size_t>(at.x + x)) *
                4;
            // White under the field's alpha lets the vertex colour alone decide a glyph's colour.
            if (alphaOnly) {
                pixels_[o] = pixels_[o + 1] = pixels_[o + 2] = 255;
                pixels_[o + 3] = src[static_cast<std::size_t>(y * w + x)];
            } else {
                std::copy_n(src + static_cast<std::size_t>((y * w + x) * 4), 4, pixels_.get() + o);
            }
        }
    }
    const float s = static_cast<float>(size_);
    e.uvMin = {static_cast<float>(at.x) / s, static_cast<float>(at.y) / s};
    e.uvMax = {static_cast<float>(at.x + w) / s, static_cast<float>(at.y + h) / s};
    e.pixels = {w, h};
    // The gap below goes with the block: filtering at its edge reads those rows, and a copy
    // of the atlas made from its dirty rows has them no other way.
    const int last = std::min(size_, at.y + h + kGap);
    // Equal ends mean no pending rows, so the range starts afresh instead of stretching from row
    // 0.
    if (dirty_last_ <= dirty_first_) {
        dirty_first_ = at.y;
        dirty_last_ = last;
    } else {
        dirty_first_ = std::min(dirty_first_, at.y);
        dirty_last_ = std::max(dirty_last_, last);
    }
    return e;
}

// The key holds the font's address, so a font must outlive its entries here. Empty results are
// cached too, which avoids rendering a space again, and returned pointers stay valid because a map
// does not move its elements.
const AtlasEntry* GlyphAtlas::Glyph(const Font& font, char32_t c) {
    const auto key = std::make_tuple(&font, c);
    if (const auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
    Font::GlyphField field;
    const std::uint8_t* pixels = nullptr;
    if (const BakedGlyph* baked = Baked(font, c)) {
        field.width = baked->width;
        field.height = baked->height;
        field.offset = {baked->offsetX, baked->offsetY};
        pixels = BakedFontGlyphs().pixels + baked->at;
    } else {
        field = font.RenderField(c, static_cast<float>(kFieldSize), kFieldPadding);
        // Points into field, which has to live until Store has copied the pixels.
        pixels = field.pixels.data();
    }
    AtlasEntry e;
    if (field.width == 0 || field.height == 0) {
        e.empty = true;
    } else {
        e = Store(field.width, field.height, pixels, true);
        const float em = static_cast<float>(kFieldSize);
        e.offset = field.offset / em;
        // Dividing by the em size makes these independent of resolution: a field 24 pixels wide is
        // 0.5 em.
        e.size = glm::vec2(field.width, field.height) / em;
    }
    return &glyphs_.emplace(key, e).first->second;
}

const AtlasEntry* GlyphAtlas::Sprite(std::string_view name) {
    if (const auto it = sprites_.find(name); it != sprites_.end()) return &it->second;
    // Unknown names are remembered so that the sprite set is not asked for them again.
    if (missing_sprites_.contains(name)) return nullptr;
    const auto img = SpriteSet::Make(name);
    if (!img) {
        missing_sprites_.emplace(std::string(name), true);
        return nullptr;
    }
    AtlasEntry e = Store(img->width, img->height, img->rgba.data(), false);
    e.border = img->border;
    return &sprites_.emplace(std::string(name), e).first->second;
}

// Reading also clears the range, so the caller must act on the rows it gets.
std::pair<int, int> GlyphAtlas::TakeDirtyRows() {
    const std::pair<int, int> rows{dirty_first_, dirty_last_};
    dirty_first_ = dirty_last_ = 0;
    return rows;
}

}  // namespace eng
