#pragma once
// The desktop's input as the game's touch model sees it. The mouse is one finger; each SDL
// touch is a finger of its own; positions become pixels of the game's screen from its
// bottom-left corner, through the letterbox the picture sits in. Arrow keys and WASD move as
// the joystick would (a unit direction); F11 asks for full screen; focus changes are reported
// so the game can pause as a phone in the background does. While an input field is focused,
// typing goes to it instead.
//
// Works on SDL events alone, so it needs no window (tests hand it events).
#include <map>
#include <optional>
#include <set>

#include <SDL_events.h>
#include <glm/glm.hpp>

#include "engine/core/screen.h"

namespace eng {
class Engine;
}

namespace eng::gl {

// Where a picture of `picture` pixels sits, as large as fits, centred in a window of `window`
// (top-left origin, as SDL reports): the bars go left and right, or above and below.
ScreenRect Letterbox(glm::vec2 window, glm::vec2 picture);

struct DesktopActions {
    bool quit = false;
    bool toggleFullscreen = false;
    std::optional<bool> focus;  // the window lost (false) or gained (true) the focus
};

class DesktopInput {
public:
    // `window`: the window's size in the coordinates its events use.
    DesktopActions Handle(const SDL_Event& event, Engine& engine, glm::vec2 window);
    // The direction keys held now, as a joystick value.
    glm::vec2 KeyboardAxes() const;
    // Hands the keys to the input model (once a frame, before the step).
    void ApplyKeyboard(Engine& engine) const;
    // Forgets held keys and ends every finger (the focus went elsewhere).
    void ReleaseAll(Engine& engine);

    // A window point (top-left origin) in the game's screen pixels (bottom-left origin).
    static glm::vec2 ToScreen(glm::vec2 windowPoint, glm::vec2 window, glm::vec2 screen);

private:
    bool Typing(Engine& engine, const SDL_Event& event);
    std::set<SDL_Scancode> held_;
    struct Finger {
        int id;
        glm::vec2 last;
    };
    std::map<SDL_FingerID, Finger> fingers_;
    int next_finger_ = 1;  // 0 is the mouse
    bool mouse_down_ = false;
    glm::vec2 mouse_last_{0.0f};
};

}  // namespace eng::gl
