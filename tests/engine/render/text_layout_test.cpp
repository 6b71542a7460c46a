// Rich text and layout with the game's real font: measurements, wrapping, alignment,
// auto-size, sprite and colour tags.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/rich_text.h"
#include "engine/render/text_layout.h"
#include "font_fixture.h"

namespace {

using eng::RichItem;

// The first tests check how tagged UTF-8 text is split into coloured characters and sprites, and
// how colour names are read; the rest lay text out with the fixture's font. Expected positions
// come from the font's own metrics times the font size, or from a second layout of the same text,
// so few numbers are tied to one font. Layout coordinates start at the bottom of the box with y
// pointing up, so later lines have smaller y.
TEST(RichTextTest, ColourTagsNestAndSpriteTagsBecomeSprites) {
    const auto items =
        eng::ParseRichText("a<color=#FF0000>b<color=yellow>c</color>d</color>e<sprite=12>");
    // Five letters and one sprite: the colour tags leave no items of their own.
    ASSERT_EQ(items.size(), 6u);
    EXPECT_FALSE(items[0].color);
    EXPECT_EQ(*items[1].color, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(*items[2].color, glm::vec4(1, 1, 0, 1));
    // Closing the yellow tag returns to the red around it and does not clear the colour.
    EXPECT_EQ(*items[3].color, glm::vec4(1, 0, 0, 1));
    EXPECT_FALSE(items[4].color);
    EXPECT_EQ(items[5].kind, RichItem::Kind::Sprite);
    EXPECT_EQ(items[5].sprite, 12);
}

// An empty `color` means the text must be refused.
struct ColorCase {
    const char* text;
    std::optional<glm::vec4> color;
};

class ColorNameTest : public ::testing::TestWithParam<ColorCase> {};

TEST_P(ColorNameTest, ReadsEveryWrittenForm) {
    const auto c = eng::ParseColorName(GetParam().text);
    // Both sides must agree on whether there is a colour before either is dereferenced; refused
    // forms end at the return below.
    ASSERT_EQ(c.has_value(), GetParam().color.has_value()) << GetParam().text;
    if (!c) return;
    // The tolerance is smaller than one step of an 8-bit channel, 1 / 255 = 0.0039, so a channel
    // off by one still fails.
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR((*c)[k], (*GetParam().color)[k], 1e-3f) << GetParam().text;
}

// Without alpha digits the colour is opaque; with them, hex 80 is 128 / 255. Surrounding quotes
// are ignored, and hex 33, 66 and 99 are 51, 102 and 153, which over 255 give 0.2, 0.4 and 0.6.
// Five digits, a digit that is not hex and an unknown name are refused.
INSTANTIATE_TEST_SUITE_P(Forms, ColorNameTest,
                         ::testing::Values(ColorCase{"#FFF", glm::vec4(1)},
                                           ColorCase{"#00FF0080", glm::vec4(0, 1, 0, 128 / 255.0f)},
                                           ColorCase{"\"#336699\"", glm::vec4(0.2f, 0.4f, 0.6f, 1)},
                                           ColorCase{"red", glm::vec4(1, 0, 0, 1)},
                                           ColorCase{"#12345", std::nullopt},
                                           ColorCase{"#GG0000", std::nullopt},
                                           ColorCase{"mauve", std::nullopt}));

TEST(RichTextTest, UnknownTagsShowAsWrittenAndUtf8Decodes) {
    EXPECT_EQ(eng::PlainText("<b>x</b>"), U"<b>x</b>");
    // A tag with a known name but an unreadable colour is kept as text too.
    EXPECT_EQ(eng::PlainText("<color=nope>x"), U"<color=nope>x");
    EXPECT_EQ(eng::PlainText("Caf\xC3\xA9 \xE2\x9C\x93"), U"Caf\u00E9 \u2713");
    EXPECT_EQ(eng::PlainText("<sprite=3>Lv."), U"Lv.");
    // The byte FF cannot occur in UTF-8, so it becomes one replacement character.
    EXPECT_EQ(eng::PlainText("\xFF"), U"\uFFFD");
}

class LayoutTest : public FontTest {
protected:
    // The style is taken by value, so a test can change one field of its own copy between calls.
    eng::TextLayout Lay(std::string_view text, eng::TextStyle s) {
        return eng::LayoutText(*font, text, s);
    }
};

TEST_F(LayoutTest, WidthGrowsWithTheTextAndTheSize) {
    eng::TextStyle s;
    s.fontSize = 36;
    const auto one = Lay("TAP", s);
    const auto two = Lay("TAP TO PLAY", s);
    EXPECT_GT(one.extent.x, 0.0f);
    EXPECT_GT(two.extent.x, one.extent.x);
    // 3 + 2 + 4 letters.
    EXPECT_EQ(two.glyphs.size(), 9u);  // the spaces leave no glyph
    s.fontSize = 72;
    EXPECT_NEAR(Lay("TAP", s).extent.x, one.extent.x * 2.0f, 1e-2f);
    EXPECT_NEAR(Lay("TAP", s).extent.y, font->LineHeight() * 72.0f, 1e-3f);
}

TEST_F(LayoutTest, WordsWrapInsideTheBoxAndLongWordsBreakBetweenLetters) {
    eng::TextStyle s;
    s.fontSize = 36;
    // A height of 0 sets no limit: the text below takes several lines and still counts as fitting.
    s.box = {300, 0};
    const auto layout = Lay("While you are away the racers keep racing", s);
    EXPECT_GT(layout.lines, 1);
    EXPECT_LE(layout.extent.x, 300.0f + 1e-3f);
    EXPECT_TRUE(layout.fits);
    for (const auto& g : layout.glyphs) EXPECT_LE(g.origin.x, 300.0f);
    const auto broken = Lay("Multiplicatorrrrrrrrrrrrrrrrrrrr", s);
    EXPECT_TRUE(broken.brokeWord);
    // A word split between letters counts as not fitting, even though the height is unlimited.
    EXPECT_FALSE(broken.fits);
    EXPECT_GT(broken.lines, 1);
    s.wrap = false;
    EXPECT_EQ(Lay("While you are away the racers keep racing", s).lines, 1);
}

TEST_F(LayoutTest, LinesAlignInsideTheBox) {
    eng::TextStyle s;
    s.fontSize = 40;
    s.box = {600, 200};
    // The extent is the width of the text itself, not of the box. Were it 200, the line would
    // start at 0, 200 or 400 for the three alignments.
    const float width = Lay("GET 50", s).extent.x;
    struct Case {
        eng::ui::TextAlign align;
        float start;
    } cases[] = {{eng::ui::TextAlign::Left, 0.0f},
                 {eng::ui::TextAlign::Center, (600.0f - width) / 2.0f},
                 {eng::ui::TextAlign::Right, 600.0f - width}};
    for (const Case& c : cases) {
        s.align = c.align;
        const auto layout = Lay("GET 50", s);
        // front() on an empty list would be undefined, so stop here first.
        ASSERT_FALSE(layout.glyphs.empty());
        EXPECT_NEAR(layout.glyphs.front().origin.x, c.start, 1e-3f);
    }
    // Vertically: the block of lines sits at the top, the middle or the bottom.
    s.align = eng::ui::TextAlign::Left;
    s.verticalAlign = eng::ui::TextVerticalAlign::Top;
    const float top = Lay("GET", s).glyphs.front().origin.y;
    EXPECT_NEAR(top, 200.0f - font->Ascent() * 40.0f, 1e-3f);
    s.verticalAlign = eng::ui::TextVerticalAlign::Bottom;
    // The line gap is kept below the last line, so it raises the baseline by LineGap() * 40 on top
    // of the descent.
    EXPECT_NEAR(Lay("GET", s).glyphs.front().origin.y,
                -font->Descent() * 40.0f + font->LineGap() * 40.0f, 1e-3f);
}

TEST_F(LayoutTest, AutoSizePicksTheLargestSizeThatFitsWithinItsRange) {
    eng::TextStyle s;
    s.autoSize = true;
    s.fontSizeMin = 10;
    s.fontSizeMax = 72;
    s.box = {300, 60};
    const auto layout = Lay("Round  2/3", s);
    EXPECT_TRUE(layout.fits);
    // Strictly inside the range, so the box decided the size and not one of the limits.
    EXPECT_LT(layout.fontSize, 72.0f);
    EXPECT_GT(layout.fontSize, 10.0f);
    // A little larger no longer fits.
    eng::TextStyle bigger = s;
    // Left on, auto-size would choose the size again and ignore the one set here.
    bigger.autoSize = false;
    // This bounds how far the search may stop short: if it chose 30, then 30.6 must already be too
    // large.
    bigger.fontSize = layout.fontSize * 1.02f;
    EXPECT_FALSE(Lay("Round  2/3", bigger).fits);
    // Short text takes the maximum (the banners' 3.5); text that never fits takes the minimum.
    s.fontSizeMax = 3.5f;
    // The minimum is lowered as well, since the earlier 10 would lie above the new maximum.
    s.fontSizeMin = 1.0f;
    EXPECT_FLOAT_EQ(Lay("YOU", s).fontSize, 3.5f);
    s.box = {5, 5};
    s.fontSizeMin = 20;
    s.fontSizeMax = 40;
    EXPECT_FLOAT_EQ(Lay("Last Round", s).fontSize, 20.0f);
}

TEST_F(LayoutTest, ASpriteTagSitsInlineBeforeTheNameAndColourTagsAddNoWidth) {
    eng::TextStyle s;
    s.fontSize = 10;
    s.align = eng::ui::TextAlign::Left;
    s.box = {200, 20};
    const auto plain = Lay("Kiwi", s);
    const auto withSprite = Lay("<sprite=12>Kiwi", s);
    ASSERT_EQ(withSprite.glyphs.size(), plain.glyphs.size() + 1);
    EXPECT_TRUE(withSprite.glyphs.front().sprite);
    EXPECT_EQ(withSprite.glyphs.front().spriteIndex, 12);
    // The sprite's width scales with the font size: kSpriteAdvance times 10 here.
    EXPECT_NEAR(withSprite.extent.x - plain.extent.x, eng::kSpriteAdvance * 10.0f, 0.5f);
    const auto coloured = Lay("<color=#FF6464>Kiwi</color>", s);
    EXPECT_NEAR(coloured.extent.x, plain.extent.x, 1e-4f);
    // Hex 64 is 100, hence 100 / 255 for green and blue.
    EXPECT_EQ(coloured.glyphs.front().color, glm::vec4(1.0f, 100 / 255.0f, 100 / 255.0f, 1.0f));
    EXPECT_EQ(plain.glyphs.front().color, glm::vec4(1.0f));
}

TEST_F(LayoutTest, LineBreaksStartNewLines) {
    eng::TextStyle s;
    s.fontSize = 20;
    const auto layout = Lay("WELCOME BACK!\nWhile you are away", s);
    EXPECT_EQ(layout.lines, 2);
    // The first glyph lies on the first line and the last glyph on the second, so their baselines
    // differ by exactly one line height.
    const float firstBaseline = layout.glyphs.front().origin.y;
    EXPECT_NEAR(layout.glyphs.back().origin.y, firstBaseline - font->LineHeight() * 20.0f, 1e-3f);
}

}  // namespace
