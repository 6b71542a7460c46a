#pragma once
// A control that opens the on-screen keyboard: a panel of keys that types a new name, empty
// at first, into its own line; "done" hands the line to the name field and ends its edit, a
// close leaves the name as it was. The window's own keyboard types into the focused field too.
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/input_field.h"

namespace eng {
class GameObject;
}

class Keyboard : public eng::Component {
    ENG_COMPONENT(Keyboard)
public:
    eng::Ref<eng::ui::InputField> field;  // the name field the keyboard types for
    eng::Ref<eng::GameObject> panel;      // the keys; none on a device with its own keyboard
    eng::Ref<eng::ui::Text> line;         // the text typed so far, shown on the panel

    void OpenKeybaord();

    // The panel's keys.
    void Type(std::string_view utf8);
    void Erase();
    void Done();
    void Close();

    int Opened() const { return _opened; }
    bool IsOpen() const;
    const std::string& Typed() const { return _typed; }
    eng::Json Describe() const override {
        return {{"opened", _opened}, {"open", IsOpen()}, {"typed", _typed}};
    }

private:
    void ShowLine();

    int _opened = 0;  // how often the keyboard was asked for
    std::string _typed;
};
