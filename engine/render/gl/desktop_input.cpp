/*
 * Translates SDL events into touches, a joystick direction and window requests. Handle first
 * offers an event to the focused input field, and what the field leaves goes to the switch, where
 * points pass through ToScreen before they reach Input. Direction keys only change held_;
 * ApplyKeyboard turns that set into axes. A press must start inside the picture, and mouse_down_
 * and fingers_ remember which ones did, so moves and releases without such a press are dropped.
 */
#include "engine/render/gl/desktop_input.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input_field.h"

namespace eng::gl {

ScreenRect Letterbox(glm::vec2 window, glm::vec2 picture) {
    if (window.x <= 0 || window.y <= 0 || picture.x <= 0 || picture.y <= 0)
        return {0, 0, window.x, window.y};
    // The smaller ratio makes both sides fit: a 1000 x 1000 picture in a 1920 x 1080 window takes
    // 1.08, becomes 1080 x 1080 and starts at x 420.
    const float k = std::min(window.x / picture.x, window.y / picture.y);
    const glm::vec2 size = picture * k;
    return {(window.x - size.x) * 0.5f, (window.y - size.y) * 0.5f, size.x, size.y};
}

glm::vec2 DesktopInput::ToScreen(glm::vec2 p, glm::vec2 window, glm::vec2 screen) {
    const ScreenRect box = Letterbox(window, screen);
    // One factor serves both axes because the letterbox keeps the picture's shape. For a 1000 x
    // 1000 screen in a 1920 x 1080 window, the point (960, 540) gives (500, 500).
    const float k = box.width > 0 ? screen.x / box.width : 1.0f;
    return {(p.x - box.x) * k, screen.y - (p.y - box.y) * k};
}

namespace {

// The edges count as inside: the picture's top edge maps to exactly y = screen.y.
bool Inside(glm::vec2 p, glm::vec2 screen) {
    return p.x >= 0 && p.y >= 0 && p.x <= screen.x && p.y <= screen.y;
}

glm::vec2 ScreenSize(Engine& engine) {
    return {static_cast<float>(engine.screen().Width()),
            static_cast<float>(engine.screen().Height())};
}

ui::InputField* FocusedField(Engine& engine) {
    auto* events = engine.GetSystem<ui::EventSystem>();
    GameObject* selected = events ? events->CurrentSelectedGameObject() : nullptr;
    auto* field = selected ? selected->GetComponent<ui::InputField>() : nullptr;
    return field && field->IsFocused() ? field : nullptr;
}

bool IsDirectionKey(SDL_Scancode s) {
    switch (s) {
        case SDL_SCANCODE_LEFT:
        case SDL_SCANCODE_RIGHT:
        case SDL_SCANCODE_UP:
        case SDL_SCANCODE_DOWN:
        case SDL_SCANCODE_A:
        case SDL_SCANCODE_D:
        case SDL_SCANCODE_W:
        case SDL_SCANCODE_S: return true;
        default: return false;
    }
}

}  // namespace

// True means the field took the event and Handle stops. Key releases are not taken, so a direction
// key pressed before the field got the focus still leaves held_ when let go.
bool DesktopInput::Typing(Engine& engine, const SDL_Event& e) {
    ui::InputField* field = FocusedField(engine);
    if (!field) return false;
    if (e.type == SDL_TEXTINPUT) {
        field->AppendText(e.text.text);
        return true;
    }
    if (e.type == SDL_KEYDOWN) {
        if (e.key.keysym.sym == SDLK_BACKSPACE)
            field->Backspace();
        else if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)
            field->Submit();
        // Other key presses stop here even if they did nothing, so typing "w" does not also move;
        // the letter itself arrives as SDL_TEXTINPUT.
        return e.key.keysym.scancode != SDL_SCANCODE_F11;
    }
    return false;
}

DesktopActions DesktopInput::Handle(const SDL_Event& e, Engine& engine, glm::vec2 window) {
    DesktopActions out;
    Input& input = engine.input();
    const glm::vec2 screen = ScreenSize(engine);
    if (Typing(engine, e)) return out;
    switch (e.type) {
        case SDL_QUIT: out.quit = true; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) out.focus = false;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) out.focus = true;
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) out.quit = true;
            break;
        case SDL_KEYDOWN:
            // A held key repeats its event; without the check the screen would keep switching back
            // and forth.
            if (e.key.keysym.scancode == SDL_SCANCODE_F11 && !e.key.repeat)
                out.toggleFullscreen = true;
            if (IsDirectionKey(e.key.keysym.scancode)) held_.insert(e.key.keysym.scancode);
            break;
        case SDL_KEYUP: held_.erase(e.key.keysym.scancode); break;
        case SDL_MOUSEBUTTONDOWN: {
            // SDL can also report touches as mouse events under SDL_TOUCH_MOUSEID; taking those
            // would count one touch twice, since the finger events are handled below.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                mouse_down_)
                break;
            const glm::vec2 p = ToScreen({e.button.x, e.button.y}, window, screen);
            if (!Inside(p, screen)) break;  // on the bars around the picture
            mouse_down_ = true;
            mouse_last_ = p;
            input.InjectMouseDown(p);
            break;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouse_down_) break;
            // A drag may leave the picture; it then follows the nearest edge instead of being
            // lost.
            const glm::vec2 p = glm::clamp(ToScreen({e.motion.x, e.motion.y}, window, screen),
                                           glm::vec2(0.0f), screen);
            mouse_last_ = p;
            input.InjectMouseMove(p);
            break;
        }
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                !mouse_down_)
                break;
            mouse_down_ = false;
            const glm::vec2 p = glm::clamp(ToScreen({e.button.x, e.button.y}, window, screen),
                                           glm::vec2(0.0f), screen);
            input.InjectMouseUp(p);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Touch positions come as fractions of the window.
            const glm::vec2 p =
                ToScreen({e.tfinger.x * window.x, e.tfinger.y * window.y}, window, screen);
            auto it = fingers_.find(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                if (it != fingers_.end() || !Inside(p, screen)) break;
                // The id counts up with each accepted touch, so a new finger does not take over
                // the id of an ended one.
                const int id = next_finger_++;
                fingers_.emplace(e.tfinger.fingerId, Finger{id, p});
                input.InjectTouch(id, TouchPhase::Began, p);
            } else if (it != fingers_.end()) {
                const glm::vec2 q = glm::clamp(p, glm::vec2(0.0f), screen);
                it->second.last = q;
                if (e.type == SDL_FINGERMOTION) {
                    input.InjectTouch(it->second.id, TouchPhase::Moved, q);
                } else {
                    input.InjectTouch(it->second.id, TouchPhase::Ended, q);
                    fingers_.erase(it);
                }
            }
            break;
        }
        default: break;
    }
    return out;
}

glm::vec2 DesktopInput::KeyboardAxes() const {
    auto down = [&](SDL_Scancode a, SDL_Scancode b) {
        return held_.contains(a) || held_.contains(b) ? 1.0f : 0.0f;
    };
    // Opposite keys cancel: the right arrow and A together give 0.
    glm::vec2 v(down(SDL_SCANCODE_RIGHT, SDL_SCANCODE_D) - down(SDL_SCANCODE_LEFT, SDL_SCANCODE_A),
                down(SDL_SCANCODE_UP, SDL_SCANCODE_W) - down(SDL_SCANCODE_DOWN, SDL_SCANCODE_S));
    // A diagonal is a direction, as the joystick's would be: length 1, not 1.41.
    const float len = std::hypot(v.x, v.y);
    // (1, 1) becomes about (0.71, 0.71); with no key down the test also avoids dividing by zero.
    return len > 1.0f ? v / len : v;
}

void DesktopInput::ApplyKeyboard(Engine& engine) const {
    // held_ is left alone while a field is focused, so a key still down moves again once the focus
    // leaves.
    engine.input().SetKeyboardAxes(FocusedField(engine) ? glm::vec2(0.0f) : KeyboardAxes());
}

void DesktopInput::ReleaseAll(Engine& engine) {
    held_.clear();
    Input& input = engine.input();
    if (mouse_down_) {
        mouse_down_ = false;
        // Canceled, not Ended, so this does not pass for a real release. No event brings a
        // position here, so the last one is used.
        input.InjectTouch(Input::kMouseFinger, TouchPhase::Canceled, mouse_last_);
    }
    for (const auto& [sdl, finger] : fingers_)
        input.InjectTouch(finger.id, TouchPhase::Canceled, finger.last);
    // With the entries gone, a late move or release of these fingers finds nothing and is ignored.
    fingers_.clear();
    input.SetKeyboardAxes(glm::vec2(0.0f));
}

}  // namespace eng::gl
