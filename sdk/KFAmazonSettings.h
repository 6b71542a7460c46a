#pragma once
// The bidding vendor's settings: the app id and the slot of each format per platform, and its
// switches. Loaded from the settings asset at `path` on first use and cached for the process.
#include <optional>
#include <string>
#include <string_view>

namespace KiteflySdk::Ads {

class KFAmazonSettings {
public:
    static constexpr std::string_view path = "Kitefly/KFAmazonSettings";

    // The cached settings; nullopt when the asset is missing or unreadable (logged).
    static const std::optional<KFAmazonSettings>& settings();
    static void Reset();  // forgets the cached settings (tests, process reset)

    std::string androidAppID;
    std::string androidBannerSlotId;
    std::string androidInterSlotId;
    std::string androidInterVideoSlotId;
    std::string androidRewardedVideoSlotId;
    std::string iOSAppID;
    std::string iOSBannerSlotId;
    std::string iOSInterSlotId;
    std::string iOSInterVideoSlotId;
    std::string iOSRewardedVideoSlotId;
    bool enableTesting = false;
    bool enableLogging = false;
    bool useGeoLocation = false;
};

}  // namespace KiteflySdk::Ads
