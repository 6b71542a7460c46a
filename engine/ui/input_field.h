#pragma once
// A one-line text entry. A tap focuses it; while focused the window's typing reaches it; it
// ends editing (announcing the text, which may be empty) on Enter, or when the selection moves
// to another element or to nothing.
#include <string>
#include <string_view>

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace eng::ui {

class InputField : public Selectable {
    ENG_COMPONENT(InputField)
public:
    Event<std::string> onValueChanged;
    Event<std::string> onEndEdit;
    Ref<Text> textComponent;   // shows the text
    Ref<Graphic> placeholder;  // shows while the text is empty
    int characterLimit = 0;    // in characters; 0 is no limit

    const std::string& text() const { return text_; }
    // Cut to the character limit; announces a change.
    void SetText(std::string text);
    bool IsFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();  // ends editing if focused

    // Typing while focused: UTF-8 text, the erase key and Enter.
    void AppendText(std::string_view utf8);
    void Backspace();
    void Submit() { DeactivateInputField(); }

    void OnPointerClick() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override { DeactivateInputField(); }
    Json Describe() const override { return {{"text", text_}, {"focused", focused_}}; }

private:
    std::string text_;
    bool focused_ = false;
};

}  // namespace eng::ui
