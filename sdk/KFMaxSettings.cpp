#include "sdk/KFMaxSettings.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/base/log.h"
#include "engine/base/process_state.h"
#include "sdk/KFSettingsAsset.h"

namespace KiteflySdk::Ads {
namespace {

struct Cache {
    bool loaded = false;
    std::optional<KFMaxSettings> settings;
};

Cache& Cached() {
    static Cache cache;
    return cache;
}

std::optional<KFMaxSettings> Load() {
    const auto asset = KFSettingsAsset::Load(KFMaxSettings::path);
    if (!asset) {
        eng::Log::Error("Settings asset " + KFSettingsAsset::FileFor(KFMaxSettings::path).string() +
                        " is missing: no ad can be loaded");
        return std::nullopt;
    }
    KFMaxSettings out;
    const auto text = [&](std::string_view field, std::string& into) {
        KFSettingsAsset::ReadText(KFMaxSettings::path, *asset, field, into);
    };
    text("maxSdkKey", out.maxSdkKey);
    text("androidInterstitialAdUnitId", out.androidInterstitialAdUnitId);
    text("androidRewardedAdUnitId", out.androidRewardedAdUnitId);
    text("androidBannerAdUnitId", out.androidBannerAdUnitId);
    text("iOSInterstitialAdUnitId", out.iOSInterstitialAdUnitId);
    text("iOSRewardedAdUnitId", out.iOSRewardedAdUnitId);
    text("iOSBannerAdUnitId", out.iOSBannerAdUnitId);
    if (!out.SdkKeyWellFormed()) {
        eng::Log::Error("Settings asset " + KFSettingsAsset::FileFor(KFMaxSettings::path).string() +
                        ": \"maxSdkKey\" must be 86 letters, digits, '-' or '_'");
    }
    return out;
}

}  // namespace

const std::optional<KFMaxSettings>& KFMaxSettings::settings() {
    Cache& cache = Cached();
    if (!cache.loaded) {
        eng::ProcessState::Register("KFMaxSettings", &KFMaxSettings::Reset);
        cache.settings = Load();
        cache.loaded = true;
    }
    return cache.settings;
}

void KFMaxSettings::Reset() { Cached() = Cache{}; }

bool KFMaxSettings::SdkKeyWellFormed() const {
    return maxSdkKey.size() == kSdkKeyLength &&
           std::all_of(maxSdkKey.begin(), maxSdkKey.end(), [](unsigned char c) {
               return std::isalnum(c) != 0 || c == '-' || c == '_';
           });
}

}  // namespace KiteflySdk::Ads
