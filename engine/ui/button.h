#pragma once
#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace eng::ui {

class Button : public Selectable {
    ENG_COMPONENT(Button)
public:
    Event<> onClick;

    // A finger released over the button.
    void OnPointerClick() override;
    // Fires the click event from code, as a press would (interactable or not).
    void Click();
    int ClickCount() const { return clicks_; }

    Json Describe() const override { return {{"interactable", interactable}, {"clicks", clicks_}}; }

private:
    int clicks_ = 0;
};

}  // namespace eng::ui
