#pragma once
// A vibration button with a cross over it while vibration is off. A press flips the setting,
// saves it and applies it to the haptic switch. Creating it only reads the setting (storing it
// as on the first time): the hub applies the saved value to the switch at every scene set-up.
#include "engine/core/component.h"
#include "engine/core/ref.h"

class SettingsScript : public eng::Component {
    ENG_COMPONENT(SettingsScript)
public:
    eng::Ref<eng::GameObject> cross;  // shown while vibration is off

    void Awake() override;
    void ChangeVib();

    bool Vibration() const { return _vibration; }
    eng::Json Describe() const override { return {{"vibration", _vibration}}; }

private:
    void ShowCross();

    bool _vibration = true;
};
