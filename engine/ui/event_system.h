#pragma once
// Which interface element each finger is over, which element is selected, and clicks: a press
// selects the element under the finger (or clears the selection), and releasing over the same
// element clicks it. Runs in the input step, before any per-frame callback.
#include <functional>
#include <map>

#include <glm/glm.hpp>

#include "engine/core/engine_system.h"
#include "engine/core/ref.h"

namespace eng {
class Engine;
class GameObject;
}  // namespace eng

namespace eng::ui {

class Selectable;

class EventSystem : public EngineSystem {
public:
    explicit EventSystem(Engine& engine) : engine_(engine) {}
    static EventSystem& Of(Engine& engine);  // added on first use

    int Order() const override { return -100; }
    void OnInput() override;
    void OnSceneUnloaded() override;

    // The topmost element under a screen point (pixels from the bottom-left), if any.
    GameObject* Raycast(glm::vec2 screenPoint) const;
    bool IsPointerOverGameObject(int fingerId) const;
    bool IsPointerOverGameObject() const;  // any finger
    GameObject* CurrentSelectedGameObject() const { return selected_.get(); }
    void SetSelectedGameObject(GameObject* object);
    // A finger that turned into a drag (a scrolling list) no longer clicks what it pressed.
    void CancelPress(int fingerId) { pressed_.erase(fingerId); }
    // Some finger is holding this element down.
    bool IsPressed(const Selectable& selectable) const;

    // Runs just before a finger's click reaches an element that takes it (the content plays
    // its click sound here: the engine knows no sound of the game's).
    std::function<void(Selectable&)> onClick;

private:
    Selectable* SelectableFor(GameObject* hit) const;

    Engine& engine_;
    Ref<GameObject> selected_;
    std::map<int, Ref<Selectable>> pressed_;  // by finger
};

}  // namespace eng::ui
