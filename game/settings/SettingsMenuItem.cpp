/*
 * Looks up an entry's name by its index and logs it on a press; an index outside 0 to 2 logs
 * nothing.
 */
#include "game/settings/SettingsMenuItem.h"

#include <array>

#include "engine/base/log.h"

std::string_view SettingsMenuItem::NameOf(int index) {
    static constexpr std::array<std::string_view, 3> kNames = {"Music", "Sounds", "Vibration"};
    if (index < 0 || index >= static_cast<int>(kNames.size())) return {};
    return kNames[static_cast<std::size_t>(index)];
}

void SettingsMenuItem::OnItemClick() const {
    const std::string_view name = NameOf(index);
    if (!name.empty()) eng::Log::Info(name);
}
