// The desktop's mouse, touches and keys as the game's touch model sees them, from SDL events
// alone (no window).
#include <gtest/gtest.h>

#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/render/gl/desktop_input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"

namespace {

using eng::gl::DesktopInput;

// SDL_Event is a union, so motion and button events must each fill their own member.
// Zero-initialising it leaves `which` at 0, which marks an event from a real mouse and not one
// synthesised from a touch. Coordinates are window pixels counted from the top-left corner.
SDL_Event Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

// SDL gives finger positions as fractions of the window from 0 to 1, with y growing downwards,
// unlike the mouse's pixels.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Steering and F11 are tested with the scancode alone, so `sym` may stay unknown there; the typing
// test passes both.
SDL_Event Key(Uint32 type, SDL_Scancode code, SDL_Keycode sym = SDLK_UNKNOWN) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = sym;
    return e;
}

// Each test feeds hand-made events to `desktop`, which passes them on to the engine's input.
// Touches are read back only after `engine.Step`, while the joystick value can be read straight
// after `ApplyKeyboard`.
class DesktopInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::ResetProcessState();
        engine.screen().SetResolution(828, 1792);
    }
    eng::Engine engine;
    DesktopInput desktop;
    // A landscape window: the portrait picture in the middle, bars left and right.
    const glm::vec2 window{1600.0f, 896.0f};
};

struct LetterboxCase {
    glm::vec2 window, picture;
    eng::ScreenRect expected;
};

class LetterboxTest : public ::testing::TestWithParam<LetterboxCase> {};

TEST_P(LetterboxTest, ThePictureKeepsItsShapeCentredInTheWindow) {
    const auto& c = GetParam();
    const eng::ScreenRect r = eng::gl::Letterbox(c.window, c.picture);
    EXPECT_NEAR(r.x, c.expected.x, 1e-3f);
    EXPECT_NEAR(r.y, c.expected.y, 1e-3f);
    EXPECT_NEAR(r.width, c.expected.width, 1e-3f);
    EXPECT_NEAR(r.height, c.expected.height, 1e-3f);
}

// In order: an exact fit; a window too wide, with bars of (1600 - 414) / 2 = 593 at the sides; one
// too tall, with bars of (2000 - 1792) / 2 = 104 above and below; and a window of half the size,
// where the picture shrinks without bars.
INSTANTIATE_TEST_SUITE_P(
    Windows, LetterboxTest,
    ::testing::Values(LetterboxCase{{828, 1792}, {828, 1792}, {0, 0, 828, 1792}},
                      LetterboxCase{{1600, 896}, {828, 1792}, {593, 0, 414, 896}},
                      LetterboxCase{{828, 2000}, {828, 1792}, {0, 104, 828, 1792}},
                      LetterboxCase{{414, 896}, {828, 1792}, {0, 0, 414, 896}}));

TEST_F(DesktopInputTest, TheMouseIsOneFingerInScreenPixelsFromTheBottom) {
    // 207 window pixels into the picture, doubled, is 414, the middle of the 828 wide screen.
    desktop.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 593 + 207, 100), engine, window);
    engine.Step(0.02f);
    ASSERT_EQ(engine.input().TouchCount(), 1);
    const eng::Touch& t = engine.input().GetTouch(0);
    EXPECT_EQ(t.fingerId, eng::Input::kMouseFinger);
    EXPECT_EQ(t.phase, eng::TouchPhase::Began);
    EXPECT_NEAR(t.position.x, 414.0f, 1e-3f);
    EXPECT_NEAR(t.position.y, 1792.0f - 200.0f, 1e-3f);  // 100 window pixels from the top, doubled
    // 100 window pixels further right with the button still down, so the touch moves by 200 screen
    // pixels.
    desktop.Handle(Mouse(SDL_MOUSEMOTION, 593 + 307, 100), engine, window);
    engine.Step(0.02f);
    EXPECT_EQ(engine.input().GetTouch(0).phase, eng::TouchPhase::Moved);
    EXPECT_NEAR(engine.input().GetTouch(0).deltaPosition.x, 200.0f, 1e-3f);
    desktop.Handle(Mouse(SDL_MOUSEBUTTONUP, 593 + 307, 100), engine, window);
    engine.Step(0.02f);
    EXPECT_EQ(engine.input().GetTouch(0).phase, eng::TouchPhase::Ended);
    EXPECT_TRUE(engine.input().GetMouseButtonUp());
}

TEST_F(DesktopInputTest, PressesOnTheBarsAroundThePictureAreIgnored) {
    // x = 100 lies on the left bar, which ends at 593. The motion after it enters the picture, but
    // a drag whose press was ignored must not start a touch halfway.
    desktop.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 100, 400), engine, window);
    desktop.Handle(Mouse(SDL_MOUSEMOTION, 800, 400), engine, window);
    engine.Step(0.02f);
    EXPECT_EQ(engine.input().TouchCount(), 0);
    // Synthesised from a touch screen, the mouse stays out too: the touch reports itself.
    SDL_Event fromTouch = Mouse(SDL_MOUSEBUTTONDOWN, 800, 400);
    // Without this mark the press would count, since (800, 400) is inside the picture.
    fromTouch.button.which = SDL_TOUCH_MOUSEID;
    desktop.Handle(fromTouch, engine, window);
    engine.Step(0.02f);
    EXPECT_EQ(engine.input().TouchCount(), 0);
}

TEST_F(DesktopInputTest, TouchesAreFingersOfTheirOwnWithTheirHeightFlipped) {
    // Fractions of the window: the middle of the picture, and a quarter from its top.
    desktop.Handle(Finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f), engine, window);
    // 0.25 of 896 is 224 window pixels from the top, doubled 448, which leaves 1792 - 448 = 1344
    // from the bottom.
    desktop.Handle(Finger(SDL_FINGERDOWN, 78, 0.5f, 0.25f), engine, window);
    engine.Step(0.02f);
    ASSERT_EQ(engine.input().TouchCount(), 2);
    const eng::Touch& a = engine.input().GetTouch(0);
    const eng::Touch& b = engine.input().GetTouch(1);
    // SDL's own ids, 77 and 78, are not expected back: the engine's ids only have to differ from
    // each other and from the mouse's.
    EXPECT_NE(a.fingerId, b.fingerId);
    EXPECT_NE(a.fingerId, eng::Input::kMouseFinger);
    EXPECT_NEAR(a.position.x, 414.0f, 1e-2f);
    EXPECT_NEAR(a.position.y, 896.0f, 1e-2f);
    EXPECT_NEAR(b.position.y, 1792.0f * 0.75f, 1e-2f);
    desktop.Handle(Finger(SDL_FINGERUP, 77, 0.5f, 0.5f), engine, window);
    engine.Step(0.02f);
    EXPECT_EQ(engine.input().GetTouch(0).phase, eng::TouchPhase::Ended);
    // Losing the focus lifts the fingers still down.
    desktop.ReleaseAll(engine);
    // A lifted finger is still listed for one step with the phase Ended, so the list is empty only
    // after the second step.
    engine.Step(0.02f);
    engine.Step(0.02f);
    EXPECT_EQ(engine.input().TouchCount(), 0);
}

TEST_F(DesktopInputTest, ArrowKeysAndWasdSteerAsTheJoystickWould) {
    struct Case {
        std::vector<SDL_Scancode> keys;
        glm::vec2 expected;
    } cases[] = {
        {{}, {0, 0}},
        {{SDL_SCANCODE_RIGHT}, {1, 0}},
        {{SDL_SCANCODE_A}, {-1, 0}},
        {{SDL_SCANCODE_W}, {0, 1}},
        {{SDL_SCANCODE_DOWN}, {0, -1}},
        {{SDL_SCANCODE_UP, SDL_SCANCODE_D}, {0.70710678f, 0.70710678f}},  // a direction, not 1.41
        {{SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT}, {0, 0}},
        {{SDL_SCANCODE_LEFT, SDL_SCANCODE_A, SDL_SCANCODE_S}, {-0.70710678f, -0.70710678f}},
    };
    // Opposite keys cancel out. Two keys for one direction count once: Left, A and S give (-1, -1)
    // before normalising, where counting Left twice would give about (-0.89, -0.45).
    for (const Case& c : cases) {
        // A fresh object for each case, so no held key carries over from the one before.
        DesktopInput keys;
        for (SDL_Scancode k : c.keys) keys.Handle(Key(SDL_KEYDOWN, k), engine, window);
        keys.ApplyKeyboard(engine);
        EXPECT_NEAR(engine.input().Joystick().x, c.expected.x, 1e-5f);
        EXPECT_NEAR(engine.input().Joystick().y, c.expected.y, 1e-5f);
        for (SDL_Scancode k : c.keys) keys.Handle(Key(SDL_KEYUP, k), engine, window);
        EXPECT_EQ(keys.KeyboardAxes(), glm::vec2(0.0f));
    }
}

TEST_F(DesktopInputTest, F11FocusAndClosingAreReportedToTheApplication) {
    EXPECT_TRUE(
        desktop.Handle(Key(SDL_KEYDOWN, SDL_SCANCODE_F11), engine, window).toggleFullscreen);
    // A held key sends repeated key-down events; reacting to them would flip fullscreen back and
    // forth.
    SDL_Event repeat = Key(SDL_KEYDOWN, SDL_SCANCODE_F11);
    repeat.key.repeat = 1;
    EXPECT_FALSE(desktop.Handle(repeat, engine, window).toggleFullscreen);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // The result is optional: false means focus lost, true means gained, and an empty value would
    // differ from both.
    EXPECT_EQ(desktop.Handle(focus, engine, window).focus, std::optional<bool>(false));
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    EXPECT_EQ(desktop.Handle(focus, engine, window).focus, std::optional<bool>(true));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_TRUE(desktop.Handle(quit, engine, window).quit);
}

TEST_F(DesktopInputTest, TypingGoesToTheFocusedInputFieldAndDoesNotSteer) {
    eng::ui::EventSystem::Of(engine);
    auto& canvas = engine.CreateObject("Canvas");
    canvas.AddComponent<eng::ui::Canvas>();
    canvas.AddComponent<eng::ui::RectTransform>();
    canvas.AddComponent<eng::ui::GraphicRaycaster>();
    auto& o = canvas.AddChild("Name");
    o.AddComponent<eng::ui::RectTransform>().sizeDelta = {400, 100};
    o.AddComponent<eng::ui::Image>();
    auto& field = o.AddComponent<eng::ui::InputField>();
    // Starts as a dash so that a listener that was never called can be told from one called with
    // empty text.
    std::string ended = "-";
    field.onEndEdit.AddListener([&](std::string s) { ended = std::move(s); });
    field.ActivateInputField();
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof(text.text.text), "%s", "Kiwi");
    desktop.Handle(text, engine, window);
    // A is also a steering key, so this checks that a focused field keeps it from the joystick.
    // The key-down must not type a letter either: characters come from SDL_TEXTINPUT, and an extra
    // one would leave "Kiwi" after the backspace below.
    desktop.Handle(Key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a), engine, window);
    desktop.ApplyKeyboard(engine);
    EXPECT_EQ(engine.input().Joystick(), glm::vec2(0.0f));
    desktop.Handle(Key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE), engine, window);
    EXPECT_EQ(field.text(), "Kiw");
    // Return ends the edit, which calls the listener with the final text and takes the focus away,
    // so keys can steer again.
    desktop.Handle(Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN), engine, window);
    EXPECT_EQ(ended, "Kiw");
    EXPECT_FALSE(field.IsFocused());
}

}  // namespace
