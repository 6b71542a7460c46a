#pragma once
// An entry of the settings menu: music, sounds or vibration by its place among the menu's
// entries. A press only writes its name to the debug log; the settings change through their
// switches.
#include <string_view>

#include "engine/core/component.h"

class SettingsMenuItem : public eng::Component {
    ENG_COMPONENT(SettingsMenuItem)
public:
    int index = 0;  // set by the menu from the entries' order

    // "Music", "Sounds", "Vibration" for entries 0, 1, 2; empty for any other.
    static std::string_view NameOf(int index);
    void OnItemClick() const;

    eng::Json Describe() const override { return {{"index", index}}; }
};
