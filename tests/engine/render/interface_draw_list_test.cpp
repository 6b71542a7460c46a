// What the interface draws, built without a display: order, opacity, fills, text and the
// on-screen joystick.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/render/interface_draw_list.h"
#include "engine/render/render_texture.h"
#include "engine/render/text_layout.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/joystick.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "font_fixture.h"

namespace {

// Builds the interface of a small scene into a sprite batch and checks the vertices, colours and
// draws that come out, with no renderer involved. A test lays out elements under a canvas, calls
// Build, and reads the batch; a further Build after a change replaces what the batch held. A plain
// image gives one quad of four vertices, bottom-left first and top-right at index 2, so vertex
// counts and indices stand for elements in drawing order. The second fixture does the same for
// text, with a real font and a canvas scaled to half size, and skips when the font is missing.
class InterfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::ResetProcessState();
        // The text fixture's screen is half the reference size, so this one is the full reference:
        // a canvas unit is one pixel, and the expected positions follow directly from the numbers
        // given to Image.
        engine.screen().SetResolution(828, 1792);
        eng::ui::EventSystem::Of(engine);
        canvas = &Canvas("Canvas", 0);
    }
    eng::GameObject& Canvas(const char* name, int order) {
        auto& o = engine.CreateObject(name);
        o.AddComponent<eng::ui::Canvas>().sortingOrder = order;
        o.AddComponent<eng::ui::RectTransform>();
        o.AddComponent<eng::ui::GraphicRaycaster>();
        return o;
    }
    // Anchors and pivot sit at the bottom-left, so pos is the offset of the element's own
    // bottom-left corner from its parent's, and the quad runs from there to pos + size.
    eng::ui::Image& Image(eng::GameObject& parent, const char* name, glm::vec2 pos, glm::vec2 size,
                          glm::vec4 color) {
        auto& o = parent.AddChild(name);
        auto& rt = o.AddComponent<eng::ui::RectTransform>();
        rt.anchorMin = rt.anchorMax = {0, 0};
        rt.pivot = {0, 0};
        rt.anchoredPosition = pos;
        rt.sizeDelta = size;
        auto& img = o.AddComponent<eng::ui::Image>();
        img.color = color;
        return img;
    }
    void Build() { eng::BuildInterface(engine, atlas, fonts, batch); }
    // Needs a build that drew something: front() on an empty vertex list is undefined.
    glm::vec4 FirstColor() const { return batch.Vertices().front().color; }

    eng::Engine engine;
    eng::GameObject* canvas = nullptr;
    eng::GlyphAtlas atlas{1024};
    eng::FontLibrary fonts;
    eng::SpriteBatch batch;
};

// The canvas of order 5 is made first and yet must come last, so creation order cannot pass for
// sorting order. Three quads give 12 vertices: the parent at 0, its child at 4, the other canvas
// at 8.
TEST_F(InterfaceTest, CanvasesDrawBySortingOrderAndElementsParentsFirst) {
    auto& top = Canvas("Top", 5);
    Image(top, "OnTop", {0, 0}, {10, 10}, {0, 0, 1, 1});
    auto& parent = Image(*canvas, "Parent", {0, 0}, {100, 100}, {1, 0, 0, 1});
    Image(parent.gameObject(), "Child", {0, 0}, {10, 10}, {0, 1, 0, 1});
    Build();
    ASSERT_EQ(batch.Vertices().size(), 12u);
    EXPECT_EQ(batch.Vertices()[0].color, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(batch.Vertices()[4].color, glm::vec4(0, 1, 0, 1));
    EXPECT_EQ(batch.Vertices()[8].color, glm::vec4(0, 0, 1, 1));
    // Positions are screen pixels from the bottom-left corner (canvas scale 1 here).
    EXPECT_EQ(batch.Vertices()[2].position, glm::vec3(100, 100, 0));
}

TEST_F(InterfaceTest, ATurnedElementTurnsWithEverythingUnderItAboutItsPivot) {
    // A 100x100 square at (100, 100) turned a quarter about its centre, with a 10x10 child at
    // its bottom-left corner: the child ends at the bottom-right corner, turned too.
    auto& square = Image(*canvas, "Square", {100, 100}, {100, 100}, glm::vec4(1));
    auto& rt = *square.gameObject().GetComponent<eng::ui::RectTransform>();
    // Moving the pivot to the centre would shift the square, so the position moves by half its
    // size as well: 150 - 50 keeps the left and bottom edges at 100.
    rt.pivot = {0.5f, 0.5f};
    rt.anchoredPosition = {150, 150};
    Image(square.gameObject(), "Corner", {0, 0}, {10, 10}, glm::vec4(1));
    square.transform().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
    Build();
    ASSERT_EQ(batch.Vertices().size(), 8u);
    // Bottom-left (100, 100) goes to bottom-right (200, 100) under a counter-clockwise turn.
    EXPECT_NEAR(batch.Vertices()[0].position.x, 200.0f, 1e-3f);
    EXPECT_NEAR(batch.Vertices()[0].position.y, 100.0f, 1e-3f);
    // The corner starts at (110, 110), which is (-40, -40) from the pivot. A quarter turn takes
    // (x, y) to (-y, x), giving (40, -40), so it ends at (190, 110). Index 6 is corner 2 of the
    // second quad.
    const glm::vec3 child = batch.Vertices()[6].position;  // the child's top-right corner
    EXPECT_NEAR(child.x, 190.0f, 1e-3f);
    EXPECT_NEAR(child.y, 110.0f, 1e-3f);
    // Upright again, nothing is moved.
    square.transform().SetLocalRotation(glm::quat(1, 0, 0, 0));
    batch.Clear();
    Build();
    EXPECT_EQ(batch.Vertices()[0].position, glm::vec3(100, 100, 0));
}

TEST_F(InterfaceTest, HiddenElementsAndDisabledGraphicsAreNotDrawnButTheirChildrenAre) {
    auto& a = Image(*canvas, "A", {0, 0}, {10, 10}, glm::vec4(1));
    Image(a.gameObject(), "UnderA", {0, 0}, {5, 5}, glm::vec4(1));
    // Switching off the image component removes its own quad but leaves the child's four vertices.
    // Deactivating the whole object, further down, takes the child away too.
    a.SetEnabled(false);
    Build();
    EXPECT_EQ(batch.Vertices().size(), 4u);
    a.gameObject().SetActive(false);
    Build();
    EXPECT_TRUE(batch.Empty());
}

TEST_F(InterfaceTest, OpacityGroupsMultiplyDownTheirSubtree) {
    auto& panel = canvas->AddChild("Menu");
    panel.AddComponent<eng::ui::RectTransform>().Fill();
    panel.AddComponent<eng::ui::CanvasGroup>().alpha = 0.5f;
    auto& inner = panel.AddChild("Inner");
    inner.AddComponent<eng::ui::RectTransform>().Fill();
    inner.AddComponent<eng::ui::CanvasGroup>().alpha = 0.5f;
    Image(inner, "Logo", {0, 0}, {10, 10}, {1, 1, 1, 0.8f});
    Build();
    // Both groups and the image's own alpha multiply: 0.5 * 0.5 * 0.8 = 0.2.
    EXPECT_NEAR(FirstColor().a, 0.2f, 1e-6f);
    // At zero opacity the subtree adds no quads at all, rather than invisible ones.
    panel.GetComponent<eng::ui::CanvasGroup>()->alpha = 0.0f;
    Build();
    EXPECT_TRUE(batch.Empty());
}

TEST_F(InterfaceTest, ButtonsThatCannotBePressedAreDimmed) {
    auto& img = Image(*canvas, "Offer", {0, 0}, {100, 50}, {1, 1, 1, 1});
    auto& button = img.gameObject().AddComponent<eng::ui::Button>();
    Build();
    EXPECT_EQ(FirstColor(), glm::vec4(1));
    button.interactable = false;
    Build();
    EXPECT_LT(FirstColor().a, 1.0f);
    EXPECT_LT(FirstColor().r, 1.0f);
}

TEST_F(InterfaceTest, FilledImagesShowTheirFillAmount) {
    auto& bar = Image(*canvas, "Progress", {100, 100}, {200, 20}, glm::vec4(1));
    bar.type = eng::ui::ImageType::Filled;
    bar.fillAmount = 0.25f;
    Build();
    ASSERT_EQ(batch.Vertices().size(), 4u);
    // A quarter of 200 is 50, so the right edge stops at 100 + 50. Filled from the right, the left
    // edge is at 300 - 50 = 250 instead.
    EXPECT_NEAR(batch.Vertices()[1].position.x, 150.0f, 1e-4f);
    bar.fillOrigin = 1;  // from the right
    Build();
    EXPECT_NEAR(batch.Vertices()[0].position.x, 250.0f, 1e-4f);
    bar.fillMethod = eng::ui::FillMethod::Radial360;
    bar.fillAmount = 0.5f;
    // Radial fills are judged by the bounding box of their vertices, which does not depend on how
    // the shape is cut up. The start values are inverted so that the first vertex replaces both.
    auto span = [&] {
        glm::vec2 lo(1e9f), hi(-1e9f);
        for (const auto& v : batch.Vertices()) {
            lo = glm::min(lo, glm::vec2(v.position));
            hi = glm::max(hi, glm::vec2(v.position));
        }
        return hi - lo;
    };
    // Half a turn clockwise from the bottom covers the left half; from the right, the bottom.
    bar.fillOrigin = 0;
    Build();
    EXPECT_NEAR(span().x, 100.0f, 1e-3f);
    EXPECT_NEAR(span().y, 20.0f, 1e-3f);
    bar.fillOrigin = 1;
    Build();
    EXPECT_NEAR(span().x, 200.0f, 1e-3f);
    EXPECT_NEAR(span().y, 10.0f, 1e-3f);
    bar.fillAmount = 0.0f;
    Build();
    EXPECT_TRUE(batch.Empty());
}

TEST_F(InterfaceTest, ARawImageDrawsItsTextureInADrawOfItsOwn) {
    auto& o = canvas->AddChild("ShopModel");
    o.AddComponent<eng::ui::RectTransform>().sizeDelta = {300, 300};
    auto texture = std::make_shared<eng::RenderTexture>(300, 300);
    o.AddComponent<eng::ui::RawImage>().texture = texture;
    Image(*canvas, "Frame", {0, 0}, {10, 10}, glm::vec4(1));
    Build();
    ASSERT_EQ(batch.Draws().size(), 2u);
    // The raw image was added first, so its draw comes first; the plain image after it needs a
    // separate draw that carries no texture of its own.
    EXPECT_EQ(batch.Draws()[0].texture, texture);
    EXPECT_EQ(batch.Draws()[1].texture, nullptr);
}

TEST_F(InterfaceTest, AScrollingListClipsItsRows) {
    auto& view = canvas->AddChild("ShopScrollView");
    auto& rt = view.AddComponent<eng::ui::RectTransform>();
    rt.sizeDelta = {400, 300};
    auto& scroll = view.AddComponent<eng::ui::ScrollRect>();
    Image(view, "Row", {0, 0}, {10, 10}, glm::vec4(1));
    Build();
    ASSERT_EQ(batch.Draws().size(), 1u);
    // The clip must be checked before it is dereferenced below. The view has no graphic itself, so
    // the single draw is the row's.
    ASSERT_TRUE(batch.Draws()[0].clip);
    EXPECT_NEAR(batch.Draws()[0].clip->width, 400.0f, 1e-3f);
    scroll.clipsContent = false;
    Build();
    EXPECT_FALSE(batch.Draws()[0].clip);
}

TEST_F(InterfaceTest, TheJoystickShowsOnlyWhileAFingerHoldsIt) {
    auto& area = canvas->AddChild("Joystick");
    area.AddComponent<eng::ui::RectTransform>().Fill();
    auto& joystick = area.AddComponent<eng::ui::Joystick>();
    auto& base = Image(area, "Base", {0, 0}, {260, 260}, {1, 1, 1, 0.3f});
    joystick.background = base.GetComponent<eng::ui::RectTransform>();
    engine.Step(0.02f);
    Build();
    EXPECT_TRUE(batch.Empty());
    // The injected touch takes effect in the next Step, so a Build straight after it would still
    // show the old state.
    engine.input().InjectTouch(0, eng::TouchPhase::Began, {300, 500});
    engine.Step(0.02f);
    Build();
    ASSERT_EQ(batch.Vertices().size(), 4u);
    // Centred under the finger.
    EXPECT_NEAR((batch.Vertices()[0].position.x + batch.Vertices()[2].position.x) / 2.0f, 300.0f,
                1e-3f);
    EXPECT_NEAR((batch.Vertices()[0].position.y + batch.Vertices()[2].position.y) / 2.0f, 500.0f,
                1e-3f);
    engine.input().InjectTouch(0, eng::TouchPhase::Ended, {300, 500});
    engine.Step(0.02f);
    Build();
    EXPECT_TRUE(batch.Empty());
}

class InterfaceTextTest : public FontTest {
protected:
    void SetUp() override {
        FontTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so without this check the
        // set-up would carry on with no font.
        if (IsSkipped()) return;
        eng::ResetProcessState();
        engine.screen().SetResolution(414, 896);  // half the reference: the canvas scales by 0.5
        auto& c = engine.CreateObject("Canvas");
        c.AddComponent<eng::ui::Canvas>();
        c.AddComponent<eng::ui::RectTransform>();
        auto& o = c.AddChild("TapToPlay");
        auto& rt = o.AddComponent<eng::ui::RectTransform>();
        rt.sizeDelta = {700, 120};
        text = &o.AddComponent<eng::ui::Text>();
        text->text = "TAP TO PLAY";
        text->fontSize = 72;
    }
    eng::Engine engine;
    eng::ui::Text* text = nullptr;
    eng::GlyphAtlas atlas{1024};
    eng::FontLibrary fonts;
    eng::SpriteBatch batch;
};

TEST_F(InterfaceTextTest, TextIsLaidOutInCanvasUnitsAndScaledToTheScreen) {
    eng::BuildInterface(engine, atlas, fonts, batch);
    // The text has eleven characters, but the two spaces produce no quads, which leaves nine
    // glyphs.
    ASSERT_EQ(batch.Vertices().size(), 9u * 4u);
    float minX = 1e9f, maxX = -1e9f;
    for (const auto& v : batch.Vertices()) {
        minX = std::min(minX, v.position.x);
        maxX = std::max(maxX, v.position.x);
        EXPECT_EQ(v.params.x, static_cast<float>(eng::SpriteMode::Field));
    }
    const auto* font = fonts.Get("");
    ASSERT_TRUE(font);
    eng::TextStyle s;
    s.fontSize = 72;
    // The layout measures in canvas units; the canvas scale of 0.5 turns that into screen pixels.
    const float width = eng::LayoutText(*font, "TAP TO PLAY", s).extent.x * 0.5f;
    // The quads reach a little past the letters: the distance field's falloff.
    const float falloff =
        2.0f * eng::GlyphAtlas::kFieldPadding / eng::GlyphAtlas::kFieldSize * 72.0f * 0.5f;
    EXPECT_NEAR(maxX - minX, width + falloff, 4.0f);
    EXPECT_NEAR((minX + maxX) / 2.0f, 207.0f, 4.0f);  // centred on the screen
    // An outline draws every glyph twice, the rim underneath.
    text->outlineWidth = 0.5f;
    eng::BuildInterface(engine, atlas, fonts, batch);
    ASSERT_EQ(batch.Vertices().size(), 18u * 4u);
    // The second params value holds the outline: above zero on the first vertex, a rim, and zero
    // on the last, a letter drawn over it.
    EXPECT_GT(batch.Vertices().front().params.y, 0.0f);
    EXPECT_EQ(batch.Vertices().back().params.y, 0.0f);
}

}  // namespace
