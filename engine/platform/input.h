#pragma once
// Touches, the mouse (standing in for one finger) and the on-screen joystick's value, as the
// frame loop hands them to game code. Window backends, tests and scenarios inject events; each
// frame applies at most one phase change per finger, so a tap always shows its beginning.
#include <deque>
#include <vector>

#include <glm/glm.hpp>

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f};  // pixels from the bottom-left corner
    glm::vec2 deltaPosition{0.0f};
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    static constexpr int kMouseFinger = 0;

    // Injection.
    void InjectTouch(int fingerId, TouchPhase phase, glm::vec2 position);
    void InjectMouseDown(glm::vec2 position);
    void InjectMouseMove(glm::vec2 position);
    void InjectMouseUp(glm::vec2 position);
    void SetJoystick(glm::vec2 value) {
        joystick_ = glm::clamp(value, glm::vec2(-1), glm::vec2(1));
    }
    // The keyboard's direction keys add to the joystick; the window backend sets it each frame.
    void SetKeyboardAxes(glm::vec2 value) { keyboard_ = value; }

    // Reading.
    int TouchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& GetTouch(int index) const { return touches_.at(static_cast<std::size_t>(index)); }
    const std::vector<Touch>& Touches() const { return touches_; }
    bool AnyTouchOrClickBegan() const;
    bool GetMouseButton() const { return mouse_down_; }
    bool GetMouseButtonDown() const { return mouse_pressed_this_frame_; }
    bool GetMouseButtonUp() const { return mouse_released_this_frame_; }
    glm::vec2 MousePosition() const { return mouse_position_; }
    glm::vec2 Joystick() const;

    // Frame loop: applies queued events for this frame.
    void BeginFrame();
    void Clear();

private:
    struct Pending {
        int fingerId;
        TouchPhase phase;
        glm::vec2 position;
    };
    std::deque<Pending> pending_;
    std::vector<Touch> touches_;
    glm::vec2 joystick_{0.0f};
    glm::vec2 keyboard_{0.0f};
    glm::vec2 mouse_position_{0.0f};
    bool mouse_down_ = false;
    bool mouse_pressed_this_frame_ = false;
    bool mouse_released_this_frame_ = false;
};

}  // namespace eng
