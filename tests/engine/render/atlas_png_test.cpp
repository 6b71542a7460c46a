// The glyph atlas and screenshots' PNG files.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "engine/render/glyph_atlas.h"
#include "engine/render/png.h"
#include "engine/render/sprite_set.h"
#include "font_fixture.h"

namespace {

class AtlasTest : public FontTest {};

TEST_F(AtlasTest, GlyphsAndSpritesArePackedOnceAndTheChangedRowsReported) {
    eng::GlyphAtlas atlas(512);
    atlas.TakeDirtyRows();
    const eng::AtlasEntry* a = atlas.Glyph(*font, U'A');
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->empty);
    EXPECT_GT(a->size.x, 0.0f);
    EXPECT_LT(a->uvMin.x, a->uvMax.x);
    const auto rows = atlas.TakeDirtyRows();
    EXPECT_LT(rows.first, rows.second);
    EXPECT_EQ(atlas.Glyph(*font, U'A'), a);  // asked again: the same entry, nothing new
    EXPECT_EQ(atlas.TakeDirtyRows().second, 0);
    EXPECT_TRUE(atlas.Glyph(*font, U' ')->empty);
    const eng::AtlasEntry* ring = atlas.Sprite("RoundedRect");
    ASSERT_TRUE(ring);
    EXPECT_GT(ring->border, 0);
    EXPECT_EQ(atlas.Sprite("NoSuchSprite"), nullptr);
    // The white patch samples white.
    const auto& px = atlas.Pixels();
    const auto wx = static_cast<std::size_t>(atlas.White().uvMin.x * 512),
               wy = static_cast<std::size_t>(atlas.White().uvMin.y * 512);
    EXPECT_EQ(px[(wy * 512 + wx) * 4 + 3], 255);
}

TEST_F(AtlasTest, AFullAtlasDrawsNothingMoreInsteadOfOverwriting) {
    eng::GlyphAtlas atlas(64);
    int drawn = 0;
    for (char32_t c = U'A'; c <= U'Z'; ++c) drawn += atlas.Glyph(*font, c)->empty ? 0 : 1;
    EXPECT_GT(drawn, 0);
    EXPECT_LT(drawn, 26);
}

TEST(SpriteSetTest, EveryNamedSpriteDrawsAndTextSpritesWrapAround) {
    for (std::string_view name : eng::SpriteSet::Names()) {
        const auto img = eng::SpriteSet::Make(name);
        ASSERT_TRUE(img) << name;
        EXPECT_EQ(img->rgba.size(), static_cast<std::size_t>(img->width * img->height * 4)) << name;
        int opaque = 0;
        for (std::size_t i = 3; i < img->rgba.size(); i += 4) opaque += img->rgba[i] > 200 ? 1 : 0;
        EXPECT_GT(opaque, 0) << name;
    }
    EXPECT_EQ(eng::SpriteSet::TextSpriteName(12), "Bolt");
    EXPECT_EQ(eng::SpriteSet::TextSpriteName(12 + eng::SpriteSet::kTextSprites), "Bolt");
    EXPECT_TRUE(eng::SpriteSet::Has(eng::SpriteSet::TextSpriteName(-3)));
}

TEST(PngTest, WritesThePictureTopRowFirst) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("torus-png-" + std::to_string(::getpid()) + ".png");
    // Two rows, bottom first: red under blue.
    const std::vector<std::uint8_t> pixels = {255, 0, 0,   255, 255, 0, 0,   255,
                                              0,   0, 255, 255, 0,   0, 255, 255};
    std::string error;
    ASSERT_TRUE(eng::WritePng(path, 2, 2, pixels, true, &error)) << error;
    int w = 0, h = 0, n = 0;
    unsigned char* read = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_TRUE(read);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(read[2], 255);  // the top row is blue
    EXPECT_EQ(read[8], 255);  // the bottom row red
    stbi_image_free(read);
    std::filesystem::remove(path);
    EXPECT_FALSE(eng::WritePng("/nonexistent-dir/x.png", 2, 2, pixels, true, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(eng::WritePng(path, 4, 4, pixels, true, &error));  // fewer pixels than the size
}

}  // namespace
