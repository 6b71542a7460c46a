#include "game/battle/Keyboard.h"

void Keyboard::OpenKeybaord() {
    ++_opened;
    // A touch device opens its on-screen keyboard (empty, single line) here. On the desktop
    // the physical keyboard types into the focused field, so the field is focused instead.
    if (field) field->ActivateInputField();
}
