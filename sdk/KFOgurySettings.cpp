#include "sdk/KFOgurySettings.h"

#include "engine/base/log.h"
#include "sdk/KFSettingsAsset.h"

namespace KiteflySdk::TrackingAutorization {

KFOgurySettings KFOgurySettings::Load() {
    KFOgurySettings out;
    const auto asset = KFSettingsAsset::Load(path);
    if (!asset) return out;
    const auto read = [&](std::string_view field, std::string& into) {
        const auto it = asset->find(field);
        if (it == asset->end()) return;
        if (it->is_string()) {
            into = it->get<std::string>();
        } else {
            eng::Log::Error("Settings asset " + KFSettingsAsset::FileFor(path).string() + ": \"" +
                            std::string(field) + "\" must be a text");
        }
    };
    read("oguryAndroidAssetKey", out.oguryAndroidAssetKey);
    read("oguryIOSAssetKey", out.oguryIOSAssetKey);
    return out;
}

}  // namespace KiteflySdk::TrackingAutorization
