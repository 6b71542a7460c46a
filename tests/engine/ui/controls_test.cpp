// Toggles, input fields, sliders, lists and the safe area, through the frame loop.
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/safe_area.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "ui_fixture.h"

namespace {

TEST_F(UiTest, ATapFlipsAToggleAndEveryChangeAnnouncesTheNewValue) {
    auto& o = Element(*canvas, "Vibration", {100, 100}, {200, 80});
    auto* check = Element(o, "Check", {0, 0}, {40, 40}).GetComponent<eng::ui::Image>();
    auto& toggle = o.AddComponent<eng::ui::Toggle>();
    toggle.graphic = check;
    std::vector<bool> heard;
    toggle.onValueChanged.AddListener([&](bool on) { heard.push_back(on); });
    // A new toggle is on, so the first tap turns it off and hides the check mark by disabling its
    // image.
    Tap({150, 120});
    EXPECT_FALSE(toggle.IsOn());
    EXPECT_FALSE(check->enabled());
    toggle.SetIsOn(false);  // unchanged: not announced
    toggle.SetIsOn(true);
    EXPECT_TRUE(check->enabled());
    // Sets it to off silently, so the list below gets no third entry. Were the blocked tap to
    // work, it would turn the toggle on and be heard.
    toggle.SetIsOnWithoutNotify(false);
    toggle.interactable = false;
    Tap({150, 120});
    EXPECT_FALSE(toggle.IsOn());
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
}

TEST_F(UiTest, AnInputFieldEndsEditingOnEnterOrWhenTheSelectionMovesAway) {
    auto& o = Element(*canvas, "NameInput", {100, 100}, {400, 100});
    auto& label = Element(o, "Text", {0, 0}, {400, 100}, false).AddComponent<eng::ui::Text>();
    auto& placeholder =
        Element(o, "Placeholder", {0, 0}, {400, 100}, false).AddComponent<eng::ui::Text>();
    auto& field = o.AddComponent<eng::ui::InputField>();
    field.textComponent = &label;
    field.placeholder = &placeholder;
    field.characterLimit = 6;
    std::vector<std::string> ended, changed;
    field.onEndEdit.AddListener([&](std::string s) { ended.push_back(std::move(s)); });
    field.onValueChanged.AddListener([&](std::string s) { changed.push_back(std::move(s)); });

    field.AppendText("ignored");  // not focused yet
    Tap({150, 150});
    ASSERT_TRUE(field.IsFocused());
    field.AppendText("Caf\xC3\xA9");
    // "Café" is four characters in five bytes, so two of the three marks fit: six characters,
    // seven bytes. A limit by bytes would have let only one in.
    field.AppendText("!!!");  // cut at six characters, not six bytes
    EXPECT_EQ(field.text(), "Caf\xC3\xA9!!");
    field.Backspace();
    field.Backspace();
    EXPECT_EQ(field.text(), "Caf\xC3\xA9");
    field.Backspace();  // the two bytes of one character go together
    EXPECT_EQ(field.text(), "Caf");
    // text() changes at once, but the label and the placeholder are brought up to date in the
    // frame step.
    engine.Step(0.02f);
    EXPECT_EQ(label.text, "Caf");
    EXPECT_FALSE(placeholder.enabled());
    field.Submit();
    EXPECT_EQ(ended, (std::vector<std::string>{"Caf"}));

    // A tap elsewhere ends the edit too, with an empty text when that is what is there.
    Tap({150, 150});
    // Emptied while the field has the focus. The next tap lies outside its rectangle, 100..500 by
    // 100..200, and so moves the selection away.
    field.SetText("");
    Tap({700, 1500});
    EXPECT_FALSE(field.IsFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"Caf", ""}));
    EXPECT_FALSE(changed.empty());
    engine.Step(0.02f);
    // The placeholder is back because the text is empty and the field has lost the focus.
    EXPECT_TRUE(placeholder.enabled());
}

TEST_F(UiTest, ASliderPlacesItsFillAndHandleAtItsValue) {
    auto& o = Element(*canvas, "RankSlider", {0, 0}, {500, 40});
    auto* fill = Element(o, "Fill", {0, 0}, {0, 0}).GetComponent<eng::ui::RectTransform>();
    auto* handle = Element(o, "Handle", {0, 0}, {30, 30}).GetComponent<eng::ui::RectTransform>();
    auto& slider = o.AddComponent<eng::ui::Slider>();
    slider.maxValue = 100.0f;
    slider.fillRect = fill;
    slider.handleRect = handle;
    slider.SetValue(25.0f);
    // The rectangles are placed during the step. 25 of a range of 0 to 100 gives 0.25 as the right
    // edge of the fill and the position of the handle.
    engine.Step(0.02f);
    EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.25f);
    EXPECT_FLOAT_EQ(handle->anchorMin.x, 0.25f);
    slider.SetValue(400.0f);
    // Limited to maxValue inside SetValue, as no step runs in between.
    EXPECT_FLOAT_EQ(slider.Value(), 100.0f);
}

TEST_F(UiTest, ListRowsFollowIndexOrderAndTheContentGrowsToHoldThem) {
    auto& content = Element(*canvas, "Content", {0, 0}, {400, 0}, false);
    auto* crt = content.GetComponent<eng::ui::RectTransform>();
    auto& layout = content.AddComponent<eng::ui::LayoutGroup>();
    layout.spacing = 10.0f;
    // The two sides across come first, then the two along the list: 400 - 5 - 5 leaves rows 390
    // wide, and 20 stays free above and below them.
    layout.padding = {5, 5, 20, 20};
    std::vector<eng::ui::RectTransform*> rows;
    for (const char* name : {"Item0", "Item1", "Item2"}) {
        rows.push_back(
            Element(content, name, {0, 0}, {100, 50}).GetComponent<eng::ui::RectTransform>());
    }
    rows[1]->gameObject().SetActive(false);  // hidden rows take no room
    layout.Apply();
    // Two visible rows of 50, one gap of 10 and the padding make 150. The hidden row takes neither
    // its height nor a second gap.
    EXPECT_FLOAT_EQ(crt->sizeDelta.y, 20 + 50 + 10 + 50 + 20);
    // y grows upwards, so y + height is a row's top edge and a row further down has a smaller y.
    const auto r0 = rows[0]->LocalRect(), r2 = rows[2]->LocalRect(), c = crt->LocalRect();
    EXPECT_NEAR(r0.y + r0.height, c.y + c.height - 20.0f, 1e-3f);  // under the top padding
    EXPECT_NEAR(r2.y + r2.height, r0.y - 10.0f, 1e-3f);            // the next row, below
    EXPECT_NEAR(r0.width, 390.0f, 1e-3f);                          // across, inside the padding
    // Order comes from the place among the siblings and not from creation: the third item now
    // leads and gets the higher y.
    rows[2]->transform().SetSiblingIndex(0);
    layout.Apply();
    EXPECT_GT(rows[2]->LocalRect().y, rows[0]->LocalRect().y);
}

class ScrollTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        auto& view = Element(*canvas, "ShopScrollView", {100, 100}, {400, 300}, true);
        scroll = &view.AddComponent<eng::ui::ScrollRect>();
        auto& content = view.AddChild("Content");
        auto& rt = content.AddComponent<eng::ui::RectTransform>();
        // Anchored and pivoted at the view's top edge, so an anchored y of 0 is the start of the
        // list and a positive y moves the content up to show what lies below.
        rt.anchorMin = {0, 1};
        rt.anchorMax = {1, 1};
        rt.pivot = {0.5f, 1};
        rt.sizeDelta = {0, 900};
        scroll->content = &rt;
        content_rt = &rt;
        // The row is the top 100 units of the content. The view spans y 100 to 400, so unscrolled
        // the row covers 300 to 400, where the tests press.
        auto& row = Element(content, "Row", {0, 0}, {0, 0}, true);
        auto* rowRt = row.GetComponent<eng::ui::RectTransform>();
        rowRt->anchorMin = {0, 1};
        rowRt->anchorMax = {1, 1};
        rowRt->pivot = {0.5f, 1};
        rowRt->sizeDelta = {0, 100};
        row.AddComponent<eng::ui::Button>().onClick.AddListener([this] { ++clicks; });
    }
    eng::ui::ScrollRect* scroll = nullptr;
    eng::ui::RectTransform* content_rt = nullptr;
    int clicks = 0;
};

TEST_F(ScrollTest, DraggingScrollsWithinTheContentAndDoesNotClickTheRowUnderTheFinger) {
    Touch(eng::TouchPhase::Began, {300, 350});
    Touch(eng::TouchPhase::Moved, {300, 500});
    // The finger lifts exactly where it pressed, over the row. Comparing the two places would
    // therefore count a click: only the drag in between rules it out.
    Touch(eng::TouchPhase::Ended, {300, 350});
    EXPECT_EQ(clicks, 0);
    EXPECT_GT(content_rt->anchoredPosition.y, 0.0f);
    // Never past the end of the content: 900 tall in a 300 view moves at most 600.
    Touch(eng::TouchPhase::Began, {300, 150});
    for (int i = 0; i < 10; ++i)
        Touch(eng::TouchPhase::Moved, {300, 150.0f + 100.0f * static_cast<float>(i + 1)});
    Touch(eng::TouchPhase::Ended, {300, 1150});
    EXPECT_FLOAT_EQ(content_rt->anchoredPosition.y, 600.0f);
    // Nor before its start.
    Touch(eng::TouchPhase::Began, {300, 390});
    for (int i = 0; i < 10; ++i)
        Touch(eng::TouchPhase::Moved, {300, 390.0f - 150.0f * static_cast<float>(i + 1)});
    Touch(eng::TouchPhase::Ended, {300, 100});
    EXPECT_FLOAT_EQ(content_rt->anchoredPosition.y, 0.0f);
}

TEST_F(ScrollTest, ATapWithoutADragStillClicksTheRow) {
    Tap({300, 350});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(scroll->Dragging());
}

TEST_F(UiTest, TheSafeAreaBecomesTheAnchorsOfItsElement) {
    // The anchors are fractions of a screen 1792 high: 68 / 1792 is about 0.038 and 1748 / 1792
    // about 0.975. Their distance gives back the 1680.
    engine.screen().SetSafeArea({0, 68, 828, 1680});
    auto& o = Element(*canvas, "SafeArea", {0, 0}, {10, 10}, false);
    o.AddComponent<eng::ui::SafeArea>();
    const auto* rt = o.GetComponent<eng::ui::RectTransform>();
    EXPECT_NEAR(rt->anchorMin.y, 68.0f / 1792.0f, 1e-6f);
    EXPECT_NEAR(rt->anchorMax.y, (68.0f + 1680.0f) / 1792.0f, 1e-6f);
    // The element's own size of 10 x 10 has to go, as it would be added to the area spanned by the
    // anchors.
    EXPECT_EQ(rt->sizeDelta, glm::vec2(0.0f));
    EXPECT_NEAR(rt->ScreenRectPixels().height, 1680.0f, 1e-3f);
    // On an object without a rectangle it does nothing.
    auto& plain = engine.CreateObject("Plain");
    plain.AddComponent<eng::ui::SafeArea>();
    engine.Step(0.02f);
    EXPECT_EQ(plain.GetComponent<eng::ui::RectTransform>(), nullptr);
}

// A scaled panel shrinks everything under it about its pivot, fixed-size children included,
// and a finger meets the children where they are drawn.
TEST_F(UiTest, AScaledPanelScalesItsChildrenAndTheirHitAreas) {
    auto& panel = Element(*canvas, "Panel", {100, 100}, {400, 400});
    auto& prt = *panel.GetComponent<eng::ui::RectTransform>();
    prt.pivot = {0.5f, 0.5f};
    // Set after the pivot, because the position places the pivot point: the panel still covers
    // 100..500, and scaling leaves (300, 300) in place.
    prt.anchoredPosition = {300, 300};                            // centred on (300, 300)
    auto& icon = Element(panel, "Icon", {300, 300}, {100, 100});  // the panel's top-right part
    auto& button = icon.AddComponent<eng::ui::Button>();
    int clicks = 0;
    button.onClick.AddListener(button, [&clicks] { ++clicks; });
    auto& irt = *icon.GetComponent<eng::ui::RectTransform>();

    struct Case {
        float scale;
        eng::ScreenRect expected;
    };
    // Each edge lies at 300 + scale * (edge - 300). The icon's corner is at 400 unscaled, so 0.5
    // gives 350 with a size of 50, and 2 gives 500 with a size of 200.
    for (const Case& c : {Case{1.0f, {400, 400, 100, 100}}, Case{0.5f, {350, 350, 50, 50}},
                          Case{2.0f, {500, 500, 200, 200}}}) {
        // No step runs before the rectangle is read, so the scale has to show in it at once.
        panel.transform().SetLocalScale(glm::vec3(c.scale));
        const eng::ScreenRect r = irt.LocalRect();
        EXPECT_NEAR(r.x, c.expected.x, 1e-3) << c.scale;
        EXPECT_NEAR(r.y, c.expected.y, 1e-3) << c.scale;
        EXPECT_NEAR(r.width, c.expected.width, 1e-3) << c.scale;
        EXPECT_NEAR(irt.LossyScale().x, c.scale, 1e-6) << c.scale;
    }
    // At scale 2 the icon covers (500..700); at scale 1 that point was outside it.
    Tap({650, 650});
    EXPECT_EQ(clicks, 1);
    panel.transform().SetLocalScale(glm::vec3(0.5f));
    // This point is inside the unscaled icon, 400..500, but outside the halved one, 350..400, so
    // the count must stay at 1.
    Tap({450, 450});
    EXPECT_EQ(clicks, 1);
}

}  // namespace
