/*
 * Holds UTF-8 text under an optional character limit, with focus tied to the event system's
 * selection. Typing and deleting build a new string and pass it to SetText, the one place that
 * enforces the limit and reports changes. Each Update drops focus once the selection has moved
 * elsewhere, and LateUpdate copies the text to its display.
 */
#include "engine/ui/input_field.h"

#include "engine/core/engine.h"
#include "engine/ui/event_system.h"

namespace eng::ui {
namespace {

// UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts code points.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::size_t CountCharacters(std::string_view s) {
    std::size_t n = 0;
    for (char c : s) n += IsContinuationByte(c) ? 0 : 1;
    return n;
}

// The longest prefix of `s` holding at most `limit` characters.
std::string_view FirstCharacters(std::string_view s, std::size_t limit) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (IsContinuationByte(s[i])) continue;
        // The cut falls on the first byte of the character past the limit, so none is split: "aéb"
        // with limit 2 keeps three bytes.
        if (n == limit) return s.substr(0, i);
        ++n;
    }
    return s;
}

}  // namespace

void InputField::SetText(std::string text) {
    if (characterLimit > 0)
        text = std::string(FirstCharacters(text, static_cast<std::size_t>(characterLimit)));
    // Setting the same text again does not notify listeners.
    if (text == text_) return;
    text_ = std::move(text);
    onValueChanged.Invoke(text_);
}

void InputField::ActivateInputField() {
    if (!interactable || !IsActiveAndEnabled()) return;
    focused_ = true;
    // Without this, the next Update would see another selection and end the editing at once.
    if (auto* events = engine().GetSystem<EventSystem>())
        events->SetSelectedGameObject(&gameObject());
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Focus is cleared first, so a listener that deactivates the field again does not fire the
    // event twice.
    focused_ = false;
    onEndEdit.Invoke(text_);
}

void InputField::AppendText(std::string_view utf8) {
    if (!focused_) return;
    std::string next = text_;
    if (characterLimit > 0) {
        const std::size_t have = CountCharacters(next);
        // Text may already exceed a limit lowered later; the check keeps the unsigned subtraction
        // from wrapping to a huge room.
        const std::size_t room = have >= static_cast<std::size_t>(characterLimit)
                                     ? 0
                                     : static_cast<std::size_t>(characterLimit) - have;
        utf8 = FirstCharacters(utf8, room);
    }
    next.append(utf8);
    SetText(std::move(next));
}

void InputField::Backspace() {
    if (!focused_ || text_.empty()) return;
    std::string next = text_;
    while (!next.empty() && IsContinuationByte(next.back())) next.pop_back();
    // The loop strips continuation bytes and this removes the lead byte, so "aé" becomes "a".
    if (!next.empty()) next.pop_back();
    SetText(std::move(next));
}

void InputField::OnPointerClick() { ActivateInputField(); }

void InputField::Update() {
    if (!focused_) return;
    auto* events = engine().GetSystem<EventSystem>();
    if (events && events->CurrentSelectedGameObject() != &gameObject()) DeactivateInputField();
}

void InputField::LateUpdate() {
    // The display is overwritten here every time, so text written to it directly does not last.
    if (textComponent) textComponent->text = text_;
    if (placeholder) placeholder->SetEnabled(text_.empty());
}

}  // namespace eng::ui
