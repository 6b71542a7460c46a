#pragma once
// The two saved settings. Each has a marker key beside its value key; a setting never stored
// reads as on, and reading it then stores it as on together with its marker.
#include <string_view>

#include "engine/platform/prefs.h"

namespace settings {

inline bool ReadOrCreate(std::string_view marker, std::string_view key) {
    if (eng::Prefs::HasKey(marker)) return eng::Prefs::GetInt(key) == 1;
    eng::Prefs::SetInt(marker, 1);
    eng::Prefs::SetInt(key, 1);
    return true;
}

inline bool ReadVibration() { return ReadOrCreate("Vibrate", "Vibration"); }
inline bool ReadSound() { return ReadOrCreate("Son", "Sound"); }

}  // namespace settings
