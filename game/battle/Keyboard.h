#pragma once
// A control that opens the device's on-screen keyboard.
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/input_field.h"

class Keyboard : public eng::Component {
    ENG_COMPONENT(Keyboard)
public:
    eng::Ref<eng::ui::InputField> field;  // takes the typing where there is no on-screen keyboard

    void OpenKeybaord();

    int Opened() const { return _opened; }
    eng::Json Describe() const override { return {{"opened", _opened}}; }

private:
    int _opened = 0;  // how often the keyboard was asked for
};
