// Fingers on the real game scene, headless: a drag steers the player's racer exactly as the
// joystick value tests inject does, and the desktop's mouse taps buttons without starting
// the level.
#include <gtest/gtest.h>

#include <memory>

#include "content/scenes.h"
#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/render/gl/desktop_input.h"
#include "engine/ui/button.h"
#include "engine/ui/joystick.h"
#include "engine/ui/rect_transform.h"
#include "game/flow/GameManager.h"

namespace {

constexpr float kFrame = 1.0f / 30.0f;

std::unique_ptr<eng::Engine> BootGame() {
    eng::ResetProcessState();
    auto engine = std::make_unique<eng::Engine>();
    content::SetUpEngine(*engine);
    engine->random().Seed(7);
    engine->LoadSceneNow(content::kGameScene);
    engine->Step(kFrame);
    return engine;
}

void Tap(eng::Engine& e, glm::vec2 at) {
    e.input().InjectTouch(0, eng::TouchPhase::Began, at);
    e.Step(kFrame);
    e.input().InjectTouch(0, eng::TouchPhase::Ended, at);
    e.Step(kFrame);
}

// Starts the level, then one finger comes down and drags by `by` and holds for a second. With
// `byJoystick` the joystick is switched off and the value it would report is injected instead.
glm::vec3 DragAndHold(glm::vec2 by, bool byJoystick, glm::vec2& seen) {
    auto e = BootGame();
    Tap(*e, {414, 896});
    EXPECT_TRUE(GameManager::Start);
    auto* joystick = e->FindObjectOfType<eng::ui::Joystick>();
    EXPECT_NE(joystick, nullptr);
    if (!joystick) return {};
    const glm::vec2 down(414, 600);
    const glm::vec2 value =
        glm::length(by) / joystick->radius > 1.0f ? glm::normalize(by) : by / joystick->radius;
    if (byJoystick) joystick->SetEnabled(false);
    e->input().InjectTouch(1, eng::TouchPhase::Began, down);
    e->Step(kFrame);
    e->input().InjectTouch(1, eng::TouchPhase::Moved, down + by);
    if (byJoystick) e->input().SetJoystick(value);
    e->Step(kFrame);
    seen = e->input().Joystick();
    e->RunFrames(30, kFrame);
    return GameManager::Player ? GameManager::Player->transform().Position() : glm::vec3(0.0f);
}

TEST(DesktopTouchTest, ADragSteersThePlayerAsTheInjectedJoystickDoes) {
    for (glm::vec2 by : {glm::vec2(60, 80), glm::vec2(-200, 0), glm::vec2(0, 110)}) {
        SCOPED_TRACE(testing::Message() << by.x << "," << by.y);
        glm::vec2 dragged{}, injected{};
        const glm::vec3 byFinger = DragAndHold(by, false, dragged);
        const glm::vec3 byValue = DragAndHold(by, true, injected);
        EXPECT_NEAR(dragged.x, injected.x, 1e-5f);
        EXPECT_NEAR(dragged.y, injected.y, 1e-5f);
        EXPECT_NEAR(glm::distance(byFinger, byValue), 0.0f, 1e-4f);
        // And the racer did move.
        glm::vec2 none{};
        EXPECT_GT(glm::distance(byFinger, DragAndHold({0, 0}, true, none)), 1.0f);
    }
}

TEST(DesktopTouchTest, AMouseClickOnAButtonFiresItAndDoesNotStartTheLevel) {
    auto e = BootGame();
    eng::gl::DesktopInput desktop;
    // A window the picture's own size: window pixels count from the top.
    const glm::vec2 window(828, 1792);
    // A button of the home screen: the multiplier upgrade.
    auto* button = e->FindIncludingInactive("BtnMult")->GetComponent<eng::ui::Button>();
    const glm::vec2 at = button->GetComponent<eng::ui::RectTransform>()->ScreenCenter();
    auto click = [&](glm::vec2 screen) {
        SDL_Event down{};
        down.type = SDL_MOUSEBUTTONDOWN;
        down.button.button = SDL_BUTTON_LEFT;
        down.button.x = static_cast<int>(screen.x);
        down.button.y = static_cast<int>(1792.0f - screen.y);
        desktop.Handle(down, *e, window);
        e->Step(kFrame);
        SDL_Event up = down;
        up.type = SDL_MOUSEBUTTONUP;
        desktop.Handle(up, *e, window);
        e->Step(kFrame);
    };
    click(at);
    EXPECT_EQ(button->ClickCount(), 1);
    EXPECT_FALSE(GameManager::Start);
    // The same click in the play band away from the button starts it.
    click({414, 896});
    EXPECT_TRUE(GameManager::Start);
}

}  // namespace
