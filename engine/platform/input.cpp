/*
 * Turns injected events into the touch and mouse state of one frame. The Inject calls only queue;
 * BeginFrame applies the queue to touches_ and the mouse fields, which then hold until the next
 * BeginFrame or Clear. Joystick and keyboard values bypass the queue and count at once.
 */
#include "engine/platform/input.h"

#include <algorithm>

namespace eng {

void Input::InjectTouch(int fingerId, TouchPhase phase, glm::vec2 position) {
    pending_.push_back({fingerId, phase, position});
}

void Input::InjectMouseDown(glm::vec2 position) {
    InjectTouch(kMouseFinger, TouchPhase::Began, position);
}
void Input::InjectMouseMove(glm::vec2 position) {
    InjectTouch(kMouseFinger, TouchPhase::Moved, position);
}
void Input::InjectMouseUp(glm::vec2 position) {
    InjectTouch(kMouseFinger, TouchPhase::Ended, position);
}

bool Input::AnyTouchOrClickBegan() const {
    return std::any_of(touches_.begin(), touches_.end(),
                       [](const Touch& t) { return t.phase == TouchPhase::Began; });
}

glm::vec2 Input::Joystick() const {
    // Clamped per axis: 0.8 from the stick plus 1 from a key gives 1, and a full diagonal stays
    // (1, 1).
    return glm::clamp(joystick_ + keyboard_, glm::vec2(-1.0f), glm::vec2(1.0f));
}

void Input::BeginFrame() {
    // Touches that ended last frame leave; the others stand still unless an event moves them.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = glm::vec2(0.0f);
    }
    mouse_pressed_this_frame_ = false;
    mouse_released_this_frame_ = false;

    std::vector<int> changed;  // fingers whose phase changed this frame
    std::deque<Pending> later;
    while (!pending_.empty()) {
        Pending p = pending_.front();
        pending_.pop_front();
        const bool phaseChange = p.phase != TouchPhase::Moved && p.phase != TouchPhase::Stationary;
        const bool seen = std::find(changed.begin(), changed.end(), p.fingerId) != changed.end();
        // Moves wait as well, which keeps each finger's events in order. Began, Moved and Ended
        // queued together show Began in this frame; the next applies the other two and shows Ended
        // with the full delta.
        if (seen) {
            // One beginning or ending per finger per frame; the rest waits for the next frame.
            later.push_back(p);
            continue;
        }
        auto it = std::find_if(touches_.begin(), touches_.end(),
                               [&](const Touch& t) { return t.fingerId == p.fingerId; });
        if (p.phase == TouchPhase::Began) {
            // A finger that begins again while still listed replaces its old touch, so each id
            // appears once.
            if (it != touches_.end()) touches_.erase(it);
            touches_.push_back({p.fingerId, p.position, glm::vec2(0.0f), TouchPhase::Began});
            changed.push_back(p.fingerId);
        } else if (it != touches_.end()) {
            // Several moves in one frame add up: from x = 0 to 5 and then 8 gives a delta of 8.
            it->deltaPosition += p.position - it->position;
            it->position = p.position;
            if (phaseChange) {
                it->phase = p.phase;
                changed.push_back(p.fingerId);
            } else if (it->phase == TouchPhase::Stationary) {
                it->phase = TouchPhase::Moved;
            }
        }
        // Runs even without a matching touch, so the mouse position also follows moves made with
        // the button up.
        if (p.fingerId == kMouseFinger) {
            mouse_position_ = p.position;
            if (p.phase == TouchPhase::Began) {
                mouse_down_ = true;
                mouse_pressed_this_frame_ = true;
            } else if (p.phase == TouchPhase::Ended || p.phase == TouchPhase::Canceled) {
                mouse_down_ = false;
                mouse_released_this_frame_ = true;
            }
        }
    }
    pending_ = std::move(later);
}

// The last mouse position is kept.
void Input::Clear() {
    pending_.clear();
    touches_.clear();
    joystick_ = glm::vec2(0.0f);
    keyboard_ = glm::vec2(0.0f);
    mouse_down_ = mouse_pressed_this_frame_ = mouse_released_this_frame_ = false;
}

}  // namespace eng
