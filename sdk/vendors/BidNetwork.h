#pragma once
// Desktop stand-in for the header-bidding vendor the mediation's bid module asks before each
// format loads: a bid request is answered after a latency with a bid or an error, as its
// settings asset "Vendors/BidNetworkSettings" says. Time is the caller's (Tick, unscaled
// seconds). Every call and answer goes to the SDK call list ("BidNetwork.<Call>").
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/process_state.h"

namespace Vendors {

class BidNetwork {
public:
    enum class Kind { Banner, Interstitial, Video };
    struct Bid {
        std::string slotId;
        std::string kind;  // "banner", "interstitial", "video"
        double price = 0.0;
        std::string payload;  // what the mediation attaches to its ad unit
    };
    struct BidError {
        int code = 0;
        std::string message;
    };
    using RequestId = int;

    static constexpr int kNoBid = 204;
    static constexpr int kNotInitialized = -1;

    struct Settings {
        static constexpr std::string_view path = "Vendors/BidNetworkSettings";
        double latencySeconds = 0.4;
        bool answersWithBid = true;  // false: every request gets an error
        double bannerPrice = 0.5;    // USD eCPM of the bids
        double interstitialPrice = 6.0;
        double videoPrice = 11.0;
        static Settings Load();
    };
    static const Settings& settings();

    static void Initialize(std::string_view appId);
    static bool IsInitialized();
    static void SetMediationNetwork(std::string_view name);
    static void SetUseGeoLocation(bool on);
    static void EnableTesting(bool on);
    static void EnableLogging(bool on);

    static RequestId CreateBannerRequest(int width, int height, std::string_view slotId);
    static RequestId CreateInterstitialRequest(std::string_view slotId);
    static RequestId CreateVideoRequest(int width, int height, std::string_view slotId);
    // One answer per load, after the latency: onBid or onError (never both).
    static void LoadAd(RequestId request, std::function<void(Bid)> onBid,
                       std::function<void(BidError)> onError);
    // A released request is never answered.
    static void Release(RequestId request);

    static void Tick(float unscaledSeconds);

    // Test switch over the settings: true answers with bids, false with errors.
    static void ScriptAnswers(std::optional<bool> withBid);

    static void Reset();
    static eng::Json Describe();
};

}  // namespace Vendors
