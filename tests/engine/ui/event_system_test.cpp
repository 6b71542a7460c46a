// Fingers over interface elements, selection and clicks, through the frame loop.
#include <gtest/gtest.h>

#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace {

// Puts one 200 by 100 button in the middle of a canvas and sends it injected touches, which the
// next engine step takes up. The press selects what lies under the finger, and the release turns
// it into a click when it lands on the same button. The outcome is read from the click counter,
// the current selection and the click hook. SetUp builds the scene anew for each test, so switches
// flipped in one test do not reach the next.
class EventSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::ResetProcessState();
        engine.screen().SetResolution(828, 1792);
        auto& canvasObj = engine.CreateObject("Canvas");
        canvasObj.AddComponent<eng::ui::Canvas>();
        canvasObj.AddComponent<eng::ui::RectTransform>();
        raycaster = &canvasObj.AddComponent<eng::ui::GraphicRaycaster>();
        auto& b = canvasObj.AddChild("Play");
        auto& rt = b.AddComponent<eng::ui::RectTransform>();
        // With both anchors on the same point, sizeDelta is the full size: 414 plus or minus 100
        // across, 896 plus or minus 50 down.
        rt.anchorMin = rt.anchorMax = {0.5f, 0.5f};
        rt.sizeDelta = {200, 100};  // centred: x 314..514, y 846..946
        b.AddComponent<eng::ui::Image>();
        button = &b.AddComponent<eng::ui::Button>();
        button->onClick.AddListener([this] { ++clicks; });
        events = &eng::ui::EventSystem::Of(engine);
    }
    // Steps once per phase, so the press has been handled by a frame of its own before the release
    // arrives.
    void Tap(glm::vec2 down, glm::vec2 up) {
        engine.input().InjectTouch(0, eng::TouchPhase::Began, down);
        engine.Step(0.02f);
        engine.input().InjectTouch(0, eng::TouchPhase::Ended, up);
        engine.Step(0.02f);
    }
    eng::Engine engine;
    eng::ui::GraphicRaycaster* raycaster = nullptr;
    eng::ui::Button* button = nullptr;
    eng::ui::EventSystem* events = nullptr;
    int clicks = 0;
};

TEST_F(EventSystemTest, ATapOnAButtonSelectsAndClicksIt) {
    engine.input().InjectTouch(0, eng::TouchPhase::Began, {414, 896});
    engine.Step(0.02f);
    EXPECT_TRUE(events->IsPointerOverGameObject(0));
    EXPECT_EQ(events->CurrentSelectedGameObject(), &button->gameObject());
    // The press alone selects but must not click; the count moves on release.
    EXPECT_EQ(clicks, 0);
    engine.input().InjectTouch(0, eng::TouchPhase::Ended, {414, 896});
    engine.Step(0.02f);
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, ReleasingElsewhereOrTappingNothingDoesNotClick) {
    Tap({414, 896}, {414, 100});
    EXPECT_EQ(clicks, 0);
    // The press of the tap above selected the button, so the null selection below shows that no
    // selection survives a tap on empty space.
    Tap({414, 100}, {414, 100});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(events->CurrentSelectedGameObject(), nullptr);
}

TEST_F(EventSystemTest, SwitchedOffRaycasterHiddenOrNonInteractableButtonsIgnoreFingers) {
    raycaster->SetEnabled(false);
    Tap({414, 896}, {414, 896});
    EXPECT_EQ(clicks, 0);
    raycaster->SetEnabled(true);
    button->interactable = false;
    Tap({414, 896}, {414, 896});
    EXPECT_EQ(clicks, 0);
    button->interactable = true;
    button->gameObject().SetActive(false);
    Tap({414, 896}, {414, 896});
    EXPECT_EQ(clicks, 0);
    button->gameObject().SetActive(true);
    // With every switch back on, the same tap clicks, which proves that the zeros above came from
    // the switches and not from a missed position.
    Tap({414, 896}, {414, 896});
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, TheClickHookRunsOnlyForClicksTheButtonTakes) {
    int heard = 0;
    events->onClick = [&](eng::ui::Selectable& s) {
        EXPECT_EQ(&s, button);
        ++heard;
    };
    Tap({414, 896}, {414, 896});
    Tap({414, 896}, {414, 100});
    // Made non-interactable while the finger is down: the release clicks nothing.
    engine.input().InjectTouch(0, eng::TouchPhase::Began, {414, 896});
    engine.Step(0.02f);
    button->interactable = false;
    engine.input().InjectTouch(0, eng::TouchPhase::Ended, {414, 896});
    engine.Step(0.02f);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(heard, 1);
}

TEST_F(EventSystemTest, CanvasScalesRectanglesToTheScreen) {
    engine.screen().SetResolution(414, 896);  // half the reference size
    auto* rt = button->gameObject().GetComponent<eng::ui::RectTransform>();
    const auto r = rt->ScreenRectPixels();
    // Everything halves: 200 becomes 100 wide, and the left edge is 207 - 50 = 157.
    EXPECT_NEAR(r.width, 100, 1e-3);
    EXPECT_NEAR(r.x, 157, 1e-3);
}

}  // namespace
