#pragma once
// The mediation vendor's settings: the SDK key (a setting of the build, a secret: it goes to
// the vendor only, never to a log, an event or a screen) and the ad unit ids of each platform.
// Loaded from the settings asset at `path` on first use and cached for the process.
#include <optional>
#include <string>
#include <string_view>

namespace KiteflySdk::Ads {

class KFMaxSettings {
public:
    static constexpr std::string_view path = "Kitefly/KFMaxSettings";
    static constexpr std::size_t kSdkKeyLength = 86;

    // The cached settings; nullopt when the asset is missing or unreadable (logged).
    static const std::optional<KFMaxSettings>& settings();
    static void Reset();  // forgets the cached settings (tests, process reset)

    std::string maxSdkKey;
    std::string androidInterstitialAdUnitId;
    std::string androidRewardedAdUnitId;
    std::string androidBannerAdUnitId;
    std::string iOSInterstitialAdUnitId;
    std::string iOSRewardedAdUnitId;
    std::string iOSBannerAdUnitId;

    // 86 letters, digits, "-" and "_".
    bool SdkKeyWellFormed() const;
};

}  // namespace KiteflySdk::Ads
