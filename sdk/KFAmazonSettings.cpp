/*
 * Reads the settings asset at most once per cache lifetime and hands out the stored result by
 * reference. The first call to settings() runs Load, which fills a fresh object field by field,
 * and keeps the outcome in one static Cache; later calls return it without touching the asset.
 * Reset empties that cache, so the next call reads the asset again.
 */
#include "sdk/KFAmazonSettings.h"

#include "engine/base/log.h"
#include "engine/base/process_state.h"
#include "sdk/KFSettingsAsset.h"

namespace KiteflySdk::Ads {
namespace {

struct Cache {
    // Kept apart from the optional so that a failed load is remembered too: loaded true with
    // settings empty means the asset was tried and missing, and neither the read nor the error
    // line is repeated.
    bool loaded = false;
    std::optional<KFAmazonSettings> settings;
};

Cache& Cached() {
    static Cache cache;
    return cache;
}

std::optional<KFAmazonSettings> Load() {
    const auto asset = KFSettingsAsset::Load(KFAmazonSettings::path);
    if (!asset) {
        eng::Log::Error("Settings asset " +
                        KFSettingsAsset::FileFor(KFAmazonSettings::path).string() +
                        " is missing: no bid can be requested");
        return std::nullopt;
    }
    KFAmazonSettings out;
    const auto text = [&](std::string_view field, std::string& into) {
        KFSettingsAsset::ReadText(KFAmazonSettings::path, *asset, field, into);
    };
    const auto flag = [&](std::string_view field, bool& into) {
        KFSettingsAsset::ReadFlag(KFAmazonSettings::path, *asset, field, into);
    };
    text("androidAppID", out.androidAppID);
    text("androidBannerSlotId", out.androidBannerSlotId);
    text("androidInterSlotId", out.androidInterSlotId);
    text("androidInterVideoSlotId", out.androidInterVideoSlotId);
    text("androidRewardedVideoSlotId", out.androidRewardedVideoSlotId);
    text("iOSAppID", out.iOSAppID);
    text("iOSBannerSlotId", out.iOSBannerSlotId);
    text("iOSInterSlotId", out.iOSInterSlotId);
    text("iOSInterVideoSlotId", out.iOSInterVideoSlotId);
    text("iOSRewardedVideoSlotId", out.iOSRewardedVideoSlotId);
    flag("enableTesting", out.enableTesting);
    flag("enableLogging", out.enableLogging);
    flag("useGeoLocation", out.useGeoLocation);
    return out;
}

}  // namespace

const std::optional<KFAmazonSettings>& KFAmazonSettings::settings() {
    Cache& cache = Cached();
    if (!cache.loaded) {
        eng::ProcessState::Register("KFAmazonSettings", &KFAmazonSettings::Reset);
        cache.settings = Load();
        cache.loaded = true;
    }
    // The reference points into the shared cache, so a Reset empties what the caller holds; copy
    // values that must outlive it.
    return cache.settings;
}

void KFAmazonSettings::Reset() { Cached() = Cache{}; }

}  // namespace KiteflySdk::Ads
