// The glyph atlas, the sprite set and its painting helpers, and screenshots' PNG files.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <limits>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "engine/base/log.h"
#include "engine/base/process_state.h"
#include "engine/render/baked_glyphs.h"
#include "engine/render/glyph_atlas.h"
#include "engine/render/png.h"
#include "engine/render/sprite_paint.h"
#include "engine/render/sprite_set.h"
#include "font_fixture.h"
#include "test_sprites.h"

namespace {

class AtlasTest : public FontAndSpritesTest {};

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
    const eng::AtlasEntry* panel = atlas.Sprite("Panel");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->border, 10);
    EXPECT_EQ(panel->pixels, glm::ivec2(32, 32));
    EXPECT_EQ(atlas.Sprite("Panel"), panel);
    EXPECT_EQ(atlas.Sprite("NoSuchSprite"), nullptr);
    // The white patch samples white.
    const auto& px = atlas.Pixels();
    const auto wx = static_cast<std::size_t>(atlas.White().uvMin.x * 512),
               wy = static_cast<std::size_t>(atlas.White().uvMin.y * 512);
    EXPECT_EQ(px[(wy * 512 + wx) * 4 + 3], 255);
}

// The fields baked into the build are the ones the font renders, so text looks the same
// whether a glyph came baked or was rendered when first drawn.
TEST_F(AtlasTest, BakedGlyphFieldsAreTheFontsOwn) {
    const eng::BakedGlyphs& baked = eng::BakedFontGlyphs();
    ASSERT_EQ(baked.fontDigest, font->Digest()) << "the build baked another font file";
    EXPECT_EQ(baked.fieldSize, eng::GlyphAtlas::kFieldSize);
    EXPECT_EQ(baked.padding, eng::GlyphAtlas::kFieldPadding);
    for (const char32_t c : {U' ', U'!', U'0', U'A', U'g', U'~'}) {
        SCOPED_TRACE(static_cast<int>(c));
        const auto it = std::find_if(baked.glyphs.begin(), baked.glyphs.end(),
                                     [c](const eng::BakedGlyph& g) { return g.codepoint == c; });
        ASSERT_NE(it, baked.glyphs.end());
        const eng::Font::GlyphField field = font->RenderField(
            c, static_cast<float>(eng::GlyphAtlas::kFieldSize), eng::GlyphAtlas::kFieldPadding);
        EXPECT_EQ(glm::ivec2(it->width, it->height), glm::ivec2(field.width, field.height));
        EXPECT_EQ(glm::vec2(it->offsetX, it->offsetY), field.offset);
        EXPECT_TRUE(std::equal(field.pixels.begin(), field.pixels.end(), baked.pixels + it->at));
    }
    // A glyph from outside the baked set is rendered as before.
    eng::GlyphAtlas atlas(512);
    const eng::AtlasEntry* e = atlas.Glyph(*font, U'\u00e9');
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->empty);
}

TEST_F(AtlasTest, AFullAtlasDrawsNothingMoreInsteadOfOverwriting) {
    eng::GlyphAtlas atlas(64);
    int drawn = 0;
    for (char32_t c = U'A'; c <= U'Z'; ++c) drawn += atlas.Glyph(*font, c)->empty ? 0 : 1;
    EXPECT_GT(drawn, 0);
    EXPECT_LT(drawn, 26);
}

class SpriteSetTest : public ::testing::Test {
protected:
    void SetUp() override { eng::ResetProcessState(); }
    static int ErrorsLogged() {
        int n = 0;
        for (const auto& e : eng::Log::Entries()) n += e.level == eng::LogLevel::Error ? 1 : 0;
        return n;
    }
};

TEST_F(SpriteSetTest, RegisteredMakersDrawByNameAndARegistrationAgainReplacesTheMaker) {
    EXPECT_TRUE(eng::SpriteSet::Names().empty());  // the engine ships no sprites
    EXPECT_FALSE(eng::SpriteSet::Make("Red"));
    test_sprites::Register();
    EXPECT_EQ(eng::SpriteSet::Names(), (std::vector<std::string>{"Red", "Panel"}));
    EXPECT_TRUE(eng::SpriteSet::Has("Panel"));
    EXPECT_FALSE(eng::SpriteSet::Has("panel"));
    const auto red = eng::SpriteSet::Make("Red");
    ASSERT_TRUE(red);
    EXPECT_EQ(red->width, 8);
    EXPECT_EQ(red->rgba[0], 255);
    eng::SpriteSet::Register("Red", [] { return test_sprites::Solid(4, 0, 0, 255); });
    EXPECT_EQ(eng::SpriteSet::Names().size(), 2u);  // the same name, in its first place
    EXPECT_EQ(eng::SpriteSet::Names().front(), "Red");
    EXPECT_EQ(eng::SpriteSet::Make("Red")->width, 4);
    // A process reset forgets them all.
    eng::ResetProcessState();
    EXPECT_FALSE(eng::SpriteSet::Has("Red"));
    EXPECT_EQ(eng::SpriteSet::TextSpriteName(0), "");
}

TEST_F(SpriteSetTest, TextSpritesWrapAroundTheSetBothWays) {
    EXPECT_EQ(eng::SpriteSet::TextSpriteName(3), "");  // none set: nothing, and no division
    test_sprites::Register();
    eng::SpriteSet::SetTextSprites({"A", "B", "C"});
    EXPECT_EQ(eng::SpriteSet::TextSpriteCount(), 3);
    const std::pair<int, const char*> cases[] = {{0, "A"}, {2, "C"},  {3, "A"},
                                                 {7, "B"}, {-1, "C"}, {-3, "A"}};
    for (const auto& [index, name] : cases) {
        EXPECT_EQ(eng::SpriteSet::TextSpriteName(index), name) << index;
    }
    EXPECT_EQ(eng::SpriteSet::TextSpriteName(std::numeric_limits<int>::min()), "B");
}

TEST_F(SpriteSetTest, AnUnnamedOrEmptyMakerIsRefusedAndAMisSizedImageDrawsNothing) {
    eng::SpriteSet::Register("", [] { return test_sprites::Solid(4, 1, 1, 1); });
    eng::SpriteSet::Register("Nothing", {});
    EXPECT_TRUE(eng::SpriteSet::Names().empty());
    EXPECT_EQ(ErrorsLogged(), 2);
    eng::SpriteSet::Register("Short", [] {
        eng::SpriteImage img = test_sprites::Solid(4, 1, 1, 1);
        img.width = 64;  // claims more pixels than it holds: the atlas would read past them
        return img;
    });
    EXPECT_FALSE(eng::SpriteSet::Make("Short"));
    EXPECT_EQ(ErrorsLogged(), 3);
    eng::GlyphAtlas atlas(128);
    EXPECT_EQ(atlas.Sprite("Short"), nullptr);
}

TEST(SpritePaintTest, DistancesAreNegativeInsideAndMeasuredToTheEdge) {
    using eng::paint::Box;
    using eng::paint::Polygon;
    EXPECT_NEAR(Box({0, 0}, {0.5f, 0.5f}, 0.0f), -0.5f, 1e-6f);
    EXPECT_NEAR(Box({1, 0}, {0.5f, 0.5f}, 0.0f), 0.5f, 1e-6f);
    // A rounded corner lies inside the square's corner by the radius' share of the diagonal.
    EXPECT_GT(Box({0.48f, 0.48f}, {0.5f, 0.5f}, 0.2f), 0.0f);
    EXPECT_LT(Box({0.48f, 0.48f}, {0.5f, 0.5f}, 0.0f), 0.0f);
    const glm::vec2 square[] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    const glm::vec2 clockwise[] = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}};
    for (const glm::vec2 p : {glm::vec2(0, 0), glm::vec2(0.9f, 0.1f), glm::vec2(-0.2f, 0.4f)}) {
        EXPECT_NEAR(Polygon(p, square), Box(p, {0.5f, 0.5f}, 0.0f), 1e-5f) << p.x << "," << p.y;
        EXPECT_NEAR(Polygon(p, clockwise), Box(p, {0.5f, 0.5f}, 0.0f), 1e-5f);
    }
    EXPECT_GT(Polygon({0, 0}, {}), 1e30f);  // no polygon has no inside
    const auto star = eng::paint::Star(5, 0.9f, 0.4f);
    ASSERT_EQ(star.size(), 10u);
    EXPECT_NEAR(star[0].x, 0.0f, 1e-6f);  // the first tip points up
    EXPECT_NEAR(star[0].y, 0.9f, 1e-6f);
    EXPECT_NEAR(glm::length(star[1]), 0.4f, 1e-6f);
    EXPECT_LT(Polygon({0, 0}, star), 0.0f);
    EXPECT_LT(Polygon({0.0f, 0.85f}, star), 0.0f);  // inside the top tip
    EXPECT_GT(Polygon({0.3f, 0.7f}, star), 0.0f);   // between two tips
}

TEST(SpritePaintTest, LayersPaintBottomToTopWithARimAroundTheShape) {
    // A disc of radius 0.5 over a black rim reaching 0.25 beyond it, in a 32 px square.
    const auto layers = eng::paint::Rimmed([](glm::vec2 p) { return glm::length(p) - 0.5f; },
                                           {1, 0, 0, 1}, {0, 0, 0, 1}, 0.25f);
    const eng::SpriteImage img = eng::paint::Paint(32, layers, 3);
    ASSERT_EQ(img.rgba.size(), 32u * 32u * 4u);
    EXPECT_EQ(img.border, 3);
    auto at = [&](int x, int y, int k) {
        return img.rgba[static_cast<std::size_t>((y * 32 + x) * 4 + k)];
    };
    // The middle is the fill, opaque.
    EXPECT_EQ(at(16, 16, 0), 255);
    EXPECT_EQ(at(16, 16, 3), 255);
    // Between radius 0.5 and 0.75 (pixels 24 to 27 of 32) the rim shows.
    EXPECT_EQ(at(26, 16, 0), 0);
    EXPECT_EQ(at(26, 16, 3), 255);
    // The corners are clear; an edge pixel is partly covered.
    EXPECT_EQ(at(0, 0, 3), 0);
    int partial = 0;
    for (int x = 0; x < 32; ++x) partial += at(x, 16, 3) > 0 && at(x, 16, 3) < 255 ? 1 : 0;
    EXPECT_GT(partial, 0);
    // Straight alpha: a half-covered rim pixel keeps the rim's full colour, not a darkened one.
    const eng::paint::Layer half[] = {{[](glm::vec2) { return -1.0f; }, {0, 1, 0, 0.5f}}};
    const eng::SpriteImage faint = eng::paint::Paint(4, half);
    EXPECT_EQ(faint.rgba[1], 255);
    EXPECT_EQ(faint.rgba[3], 128);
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
