/*
 * Collects a name key by key in _typed and hands it to the name field in one go. OpenKeybaord
 * begins with an empty line, Type and Erase edit it, Done passes it on and Close drops it.
 */
#include "game/battle/Keyboard.h"

#include "engine/core/game_object.h"
#include "engine/render/rich_text.h"
#include "game/battle/NameInputScript.h"

namespace {

// Counts UTF-8 characters by skipping continuation bytes, so a two-byte "é" counts as one.
int Characters(const std::string& s) {
    int n = 0;
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

}  // namespace

void Keyboard::OpenKeybaord() {
    ++_opened;
    _typed.clear();
    ShowLine();
    if (panel) panel->SetActive(true);
    // The window's keyboard types into the focused field as well.
    if (field) field->ActivateInputField();
}

bool Keyboard::IsOpen() const { return panel && panel->ActiveSelf(); }

void Keyboard::Type(std::string_view utf8) {
    const int limit = field && field->characterLimit > 0 ? field->characterLimit
                                                         : NameInputScript::kMaxNameLength;
    if (Characters(_typed) >= limit) return;
    _typed += utf8;
    ShowLine();
}

// Removes continuation bytes until the lead byte is gone too, so no half character stays behind.
void Keyboard::Erase() {
    while (!_typed.empty()) {
        const auto c = static_cast<unsigned char>(_typed.back());
        _typed.pop_back();
        if ((c & 0xC0) != 0x80) break;  // a whole character is gone
    }
    ShowLine();
}

void Keyboard::Done() {
    if (field) {
        field->ActivateInputField();
        field->SetText(_typed);
        field->DeactivateInputField();  // ends the edit: the name is set and saved
    }
    if (panel) panel->SetActive(false);
}

void Keyboard::Close() {
    _typed.clear();
    if (panel) panel->SetActive(false);
}

void Keyboard::ShowLine() {
    // Escaped for display, so a typed "<" is not read as markup; _typed keeps the plain text for
    // the field.
    if (line) line->text = eng::EscapeRichText(_typed);
}
