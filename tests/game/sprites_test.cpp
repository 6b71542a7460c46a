// The game's sprites: every one draws, the text sprite set names drawn sprites, and setting up
// the engine registers them before anything draws.
#include <gtest/gtest.h>

#include <string>

#include "content/scenes.h"
#include "content/sprites.h"
#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/render/glyph_atlas.h"
#include "engine/render/sprite_set.h"

namespace {

class GameSpritesTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::ResetProcessState();
        content::RegisterSprites();
    }
};

TEST_F(GameSpritesTest, EveryNamedSpriteDrawsSomethingOpaque) {
    ASSERT_EQ(eng::SpriteSet::Names().size(), content::SpriteNames().size());
    for (std::string_view name : content::SpriteNames()) {
        const auto img = eng::SpriteSet::Make(name);
        ASSERT_TRUE(img) << name;
        EXPECT_EQ(img->rgba.size(), static_cast<std::size_t>(img->width * img->height * 4)) << name;
        int opaque = 0;
        for (std::size_t i = 3; i < img->rgba.size(); i += 4) opaque += img->rgba[i] > 200 ? 1 : 0;
        EXPECT_GT(opaque, 0) << name;
    }
    // The rounded panel is drawn sliced: its corners keep their size.
    EXPECT_GT(eng::SpriteSet::Make("RoundedRect")->border, 0);
}

TEST_F(GameSpritesTest, SpritesPaintedAheadAreTheOnesPaintedWhenAskedFor) {
    // The window's start paints them on a worker; the first image asked of each is that one.
    content::PrepareSprites();
    for (std::string_view name : content::SpriteNames()) {
        const auto ahead = eng::SpriteSet::Make(name);
        const auto now = eng::SpriteSet::Make(name);
        ASSERT_TRUE(ahead && now) << name;
        EXPECT_EQ(ahead->width, now->width) << name;
        EXPECT_EQ(ahead->height, now->height) << name;
        EXPECT_EQ(ahead->border, now->border) << name;
        EXPECT_TRUE(ahead->rgba == now->rgba) << name;
    }
}

TEST_F(GameSpritesTest, TheTextSpritesAreDrawnSpritesAndTwelveIsTheBannersBolt) {
    ASSERT_EQ(eng::SpriteSet::TextSpriteCount(), 16);
    for (int i = 0; i < eng::SpriteSet::TextSpriteCount(); ++i) {
        EXPECT_TRUE(eng::SpriteSet::Has(eng::SpriteSet::TextSpriteName(i))) << i;
    }
    EXPECT_EQ(eng::SpriteSet::TextSpriteName(12), "Bolt");
    EXPECT_EQ(eng::SpriteSet::TextSpriteName(12 + 16), "Bolt");
    EXPECT_EQ(eng::SpriteSet::TextSpriteName(-3), "Star");
}

TEST(GameSpritesSetUpTest, SettingUpTheEngineRegistersTheSpritesTheAtlasFinds) {
    eng::ResetProcessState();
    eng::Engine engine;
    content::SetUpEngine(engine);
    eng::GlyphAtlas atlas(1024);
    for (std::string_view name : content::SpriteNames()) {
        EXPECT_TRUE(atlas.Sprite(name)) << name;
    }
    EXPECT_EQ(eng::SpriteSet::TextSpriteName(12), "Bolt");
    // Set up again (a second engine in one process): the set stays the same size.
    eng::Engine again;
    content::SetUpEngine(again);
    EXPECT_EQ(eng::SpriteSet::Names().size(), content::SpriteNames().size());
}

}  // namespace
