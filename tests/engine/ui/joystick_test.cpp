// The dynamic joystick: where it appears, what it reports, and what it leaves alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/ui/button.h"
#include "engine/ui/joystick.h"
#include "ui_fixture.h"

namespace {

// Reads the joystick where the racers do: in the physics step.
class FixedReader : public eng::Component {
    ENG_COMPONENT(FixedReader)
public:
    glm::vec2 fixed{0.0f};
    void FixedUpdate() override { fixed = engine().input().Joystick(); }
};

class JoystickTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Its own canvas, catching no fingers, over the whole screen.
        auto& layer = engine.CreateObject("JoystickCanvas");
        layer.AddComponent<eng::ui::Canvas>().sortingOrder = 100;
        layer.AddComponent<eng::ui::RectTransform>();
        auto& area = layer.AddChild("Joystick");
        area.AddComponent<eng::ui::RectTransform>().Fill();
        joystick = &area.AddComponent<eng::ui::Joystick>();
        auto& base = Element(area, "Base", {0, 0}, {260, 260});
        base.GetComponent<eng::ui::Image>()->raycastTarget = false;
        auto& handle = Element(base, "Handle", {0, 0}, {120, 120});
        joystick->background = base.GetComponent<eng::ui::RectTransform>();
        joystick->handle = handle.GetComponent<eng::ui::RectTransform>();
        joystick->radius = 100.0f;
        engine.Step(0.02f);
    }
    glm::vec2 Value() { return engine.input().Joystick(); }
    eng::ui::Joystick* joystick = nullptr;
};

TEST_F(JoystickTest, AppearsWhereTheFingerComesDownAndHidesWhenItLifts) {
    EXPECT_FALSE(joystick->background->gameObject().ActiveSelf());
    Touch(eng::TouchPhase::Began, {300, 700});
    EXPECT_TRUE(joystick->Held());
    EXPECT_TRUE(joystick->background->gameObject().ActiveSelf());
    const glm::vec2 centre = joystick->background->ScreenCenter();
    EXPECT_NEAR(centre.x, 300.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 700.0f, 1e-3f);
    Touch(eng::TouchPhase::Ended, {300, 700});
    EXPECT_FALSE(joystick->Held());
    EXPECT_FALSE(joystick->background->gameObject().ActiveSelf());
}

struct DragCase {
    glm::vec2 by;
    glm::vec2 value;
};

class JoystickDragTest : public JoystickTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(JoystickDragTest, ReportsTheHandlesOffsetOnBothAxes) {
    const DragCase& c = GetParam();
    Touch(eng::TouchPhase::Began, {400, 800});
    Touch(eng::TouchPhase::Moved, glm::vec2(400, 800) + c.by);
    EXPECT_NEAR(Value().x, c.value.x, 1e-4f);
    EXPECT_NEAR(Value().y, c.value.y, 1e-4f);
    EXPECT_LE(glm::length(Value()), 1.0f + 1e-5f);
    // The handle follows the finger up to the rim, dead zone or not.
    const float reach = std::min(glm::length(c.by), 100.0f);
    EXPECT_NEAR(glm::length(joystick->handle->anchoredPosition), reach, 1e-3f);
}

// Radius 100, dead zone 0.12: the handle stops at the rim; a nudge reads as nothing.
INSTANTIATE_TEST_SUITE_P(Drags, JoystickDragTest,
                         ::testing::Values(DragCase{{50, 0}, {0.5f, 0}},
                                           DragCase{{0, -100}, {0, -1}}, DragCase{{300, 0}, {1, 0}},
                                           DragCase{{-60, 80}, {-0.6f, 0.8f}},
                                           DragCase{{300, 400}, {0.6f, 0.8f}},
                                           DragCase{{8, 5}, {0, 0}}));

TEST_F(JoystickTest, ReleasingZeroesTheValueOnceAndLeavesInjectedValuesAloneOtherwise) {
    Touch(eng::TouchPhase::Began, {400, 800});
    Touch(eng::TouchPhase::Moved, {480, 800});
    EXPECT_NEAR(Value().x, 0.8f, 1e-4f);
    Touch(eng::TouchPhase::Ended, {480, 800});
    EXPECT_EQ(Value(), glm::vec2(0.0f));
    // With no finger down, a value set by a test or a scenario stands.
    engine.input().SetJoystick({0.0f, 1.0f});
    engine.Step(0.02f);
    engine.Step(0.02f);
    EXPECT_EQ(Value(), glm::vec2(0.0f, 1.0f));
}

TEST_F(JoystickTest, FingersOnButtonsPressTheButtonInsteadAndOnlyTheFirstFingerSteers) {
    auto& play = Element(*canvas, "Play", {300, 300}, {200, 100});
    int clicks = 0;
    play.AddComponent<eng::ui::Button>().onClick.AddListener([&] { ++clicks; });
    Tap({400, 350});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(joystick->Held());
    // A second finger does not move the joystick the first one holds.
    Touch(eng::TouchPhase::Began, {400, 900}, 1);
    Touch(eng::TouchPhase::Began, {100, 1500}, 2);
    Touch(eng::TouchPhase::Moved, {150, 1500}, 2);
    EXPECT_NEAR(joystick->Origin().y, 900.0f, 1e-4f);
    EXPECT_EQ(Value(), glm::vec2(0.0f));
}

TEST_F(JoystickTest, FeedsTheValueBeforeTheFrameSteps) {
    // Components read the joystick in FixedUpdate and Update of the same frame the finger moved.
    auto& reader = engine.CreateObject("Reader").AddComponent<FixedReader>();
    Touch(eng::TouchPhase::Began, {400, 800});
    Touch(eng::TouchPhase::Moved, {400, 850});
    EXPECT_NEAR(reader.fixed.y, 0.5f, 1e-4f);
}

}  // namespace
