/*
 * Reads the service's keys from a settings asset into plain text fields. Every problem is
 * tolerated: the affected key stays empty and the caller decides what that means.
 */
#include "sdk/KFGameAnalyticsSettings.h"

#include <utility>

#include "engine/base/log.h"
#include "sdk/KFSettingsAsset.h"

namespace KiteflySdk::Analytics {

KFGameAnalyticsSettings KFGameAnalyticsSettings::Load() {
    KFGameAnalyticsSettings out;
    const auto asset = KFSettingsAsset::Load(path);
    if (!asset) return out;
    // Pairs each asset field with the member it fills. The pointers refer to out, so the table
    // must not outlive it.
    const std::pair<const char*, std::string*> fields[] = {
        {"gameAnalyticsIosGameKey", &out.gameAnalyticsIosGameKey},
        {"gameAnalyticsIosSecretKey", &out.gameAnalyticsIosSecretKey},
        {"gameAnalyticsAndroidGameKey", &out.gameAnalyticsAndroidGameKey},
        {"gameAnalyticsAndroidSecretKey", &out.gameAnalyticsAndroidSecretKey},
    };
    for (const auto& [field, target] : fields) {
        const auto it = asset->find(field);
        // A missing field is skipped silently; only a wrong type is logged.
        if (it == asset->end()) continue;
        if (it->is_string()) {
            *target = it->get<std::string>();
        } else {
            eng::Log::Error("Settings asset " + KFSettingsAsset::FileFor(path).string() + ": \"" +
                            field + "\" must be a text");
        }
    }
    return out;
}

}  // namespace KiteflySdk::Analytics
