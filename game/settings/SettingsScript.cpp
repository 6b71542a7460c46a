/*
 * Holds the vibration flag in memory and pushes each flip out to the cross, the saved preference
 * and the haptic switch, so all three follow the same value.
 */
#include "game/settings/SettingsScript.h"

#include "engine/core/game_object.h"
#include "engine/platform/haptics.h"
#include "engine/platform/prefs.h"
#include "game/settings/SettingsPrefs.h"

void SettingsScript::Awake() {
    _vibration = settings::ReadVibration();
    ShowCross();
}

void SettingsScript::ChangeVib() {
    _vibration = !_vibration;
    ShowCross();
    eng::Prefs::SetBool("Vibration", _vibration);
    eng::Haptics::SetEnabled(_vibration);
}

void SettingsScript::ShowCross() {
    if (cross) cross->SetActive(!_vibration);
}
