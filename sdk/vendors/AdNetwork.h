#pragma once
// Desktop stand-in for the ad network behind the mediation module: it loads, shows and hides
// interstitials, rewarded ads and a banner, and reports what happened through its events,
// like a vendor SDK would. Its behaviour (fill rate, load latency, show length, close-button
// delay, eCPM per format) comes from the settings asset "Vendors/AdNetworkSettings"; fill is
// drawn from a seeded random source, so a run repeats.
//
// Time is the caller's: Tick(unscaled seconds) advances loads, shows and banner refreshes. It
// is fed real frame time, never scaled time: the game stops its clock while an ad is up, and
// the ad must still end.
//
// In a window a shown ad is drawn over everything (AdOverlay) and the player closes it with
// the close button; a rewarded ad earns its reward only once its countdown has run out.
// Scripted (scenarios, tests) and headless, the ad ends by itself after its show length.
//
// Every call it receives and every event it raises goes to the SDK call list
// ("AdNetwork.<Call>"), so a report shows the whole exchange.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec4.hpp>

#include "engine/base/process_state.h"
#include "sdk/Hook.h"

namespace Vendors {

class AdNetwork {
public:
    // One impression, as the network describes it.
    struct AdInfo {
        std::string adUnitIdentifier, adFormat, networkName, networkPlacement, placement,
            creativeIdentifier;
        double revenue = 0;
        std::string revenuePrecision;
    };
    struct ErrorInfo {
        int code = 0;
        std::string message;
    };
    struct Reward {
        std::string label;
        int amount = 0;
    };
    enum class ConsentDialogState { Unknown, Applies, DoesNotApply };
    struct SdkConfiguration {
        ConsentDialogState consentDialogState = ConsentDialogState::Unknown;
        std::string countryCode;
    };
    enum class BannerPosition { BottomCenter, TopCenter };

    // What scripted ads do. Interstitial: Show fills every load and the ad closes itself after
    // its show length; NoFill fails every load. Rewarded: Reward plays to the end, grants the
    // reward, then closes; Close closes at half its length without a reward; NoFill fails
    // every load.
    enum class InterOutcome { Show, NoFill };
    enum class RewardedOutcome { Reward, Close, NoFill };

    // Error codes of failed loads and shows.
    static constexpr int kNoFill = 204;
    static constexpr int kNotInitialized = -5001;
    static constexpr int kAlreadyShowing = -23;
    static constexpr int kNotReady = -24;

    struct Settings {
        static constexpr std::string_view path = "Vendors/AdNetworkSettings";
        std::string networkName = "Desk Ad Exchange";
        double fillRate = 0.9;                 // 0..1, per load
        double loadLatencySeconds = 1.5;       // from a load request to its answer
        double showLengthSeconds = 15.0;       // the countdown of a full-screen ad
        double closeButtonDelaySeconds = 5.0;  // until the close button shows
        double bannerRefreshSeconds = 30.0;    // a shown banner loads a new creative
        double interstitialEcpm = 8.0;         // USD per thousand impressions
        double rewardedEcpm = 14.0;
        double bannerEcpm = 0.6;
        std::uint32_t seed = 20240611;  // of the fill draws
        std::string rewardLabel = "coins";
        int rewardAmount = 1;
        ConsentDialogState consentDialogState = ConsentDialogState::DoesNotApply;
        std::string countryCode = "FR";

        // The asset's fields over the defaults; a malformed field is reported and keeps its
        // default.
        static Settings Load();
    };
    static const Settings& settings();  // loaded on first use, then cached

    // Scripted outcomes (the scenario runner and tests set them); nullopt is unscripted: in
    // the window the player closes the ad, headless it behaves as Show and Reward.
    static void Script(std::optional<InterOutcome> inter, std::optional<RewardedOutcome> rewarded);

    // Set-up.
    static void SetHasUserConsent(bool consent);
    static void SetIsAgeRestrictedUser(bool restricted);
    static void SetDoNotSell(bool doNotSell);
    // The key is a secret: kept, checked, never logged or recorded.
    static void SetSdkKey(std::string_view key);
    static void SetUserId(std::string_view userId);
    // Answers OnSdkInitializedEvent at the next tick. A missing or malformed key leaves the
    // network uninitialised (logged), and every load then fails.
    static void InitializeSdk();
    static bool IsInitialized();
    static void SetLocalExtraParameter(std::string_view adUnitId, std::string_view key,
                                       std::string_view value);

    // Full-screen ads. Load and Show throw std::invalid_argument for an empty ad unit id.
    static void LoadInterstitial(std::string_view adUnitId);
    static bool IsInterstitialReady(std::string_view adUnitId);
    static void ShowInterstitial(std::string_view adUnitId, std::string_view placement = "");
    static void LoadRewardedAd(std::string_view adUnitId);
    static bool IsRewardedAdReady(std::string_view adUnitId);
    static void ShowRewardedAd(std::string_view adUnitId, std::string_view placement = "");

    // The banner: created once, it loads (and, while shown, refreshes) by itself.
    static void CreateBanner(std::string_view adUnitId, BannerPosition position);
    static void SetBannerBackgroundColor(std::string_view adUnitId, glm::vec4 color);
    static void ShowBanner(std::string_view adUnitId);
    static void HideBanner(std::string_view adUnitId);

    // Advances the network by real (unscaled) seconds.
    static void Tick(float unscaledSeconds);

    // The player's hands on the full-screen ad (the overlay's buttons; tests). Closing before
    // the countdown ends forfeits a reward; the close button only works once it shows.
    static void CloseAd();
    static void ClickAd();
    static void ClickBanner();
    static bool IsShowingFullScreenAd();
    // Seconds left on the shown ad's countdown (0 when none), and whether its close button
    // shows.
    static double CountdownRemaining();
    static bool CloseButtonShown();
    static bool BannerShown();

    // Test switch: the next show call throws this error, as a vendor SDK may.
    static void FailNextShow(std::string what);

    // Events, (ad unit id, ...).
    using InfoHook = KiteflySdk::Hook<std::string, AdInfo>;
    using ErrorHook = KiteflySdk::Hook<std::string, ErrorInfo>;
    static inline KiteflySdk::Hook<SdkConfiguration> OnSdkInitializedEvent{
        "AdNetwork.OnSdkInitializedEvent"};

    static inline InfoHook OnInterstitialLoadedEvent{"AdNetwork.OnInterstitialLoadedEvent"};
    static inline ErrorHook OnInterstitialLoadFailedEvent{
        "AdNetwork.OnInterstitialLoadFailedEvent"};
    static inline InfoHook OnInterstitialDisplayedEvent{"AdNetwork.OnInterstitialDisplayedEvent"};
    static inline KiteflySdk::Hook<std::string, ErrorInfo, AdInfo>
        OnInterstitialAdFailedToDisplayEvent{"AdNetwork.OnInterstitialAdFailedToDisplayEvent"};
    static inline InfoHook OnInterstitialClickedEvent{"AdNetwork.OnInterstitialClickedEvent"};
    static inline KiteflySdk::Hook<std::string /*adUnitId*/, AdNetwork::AdInfo>
        OnInterstitialHiddenEvent{"AdNetwork.OnInterstitialHiddenEvent"};
    static inline InfoHook OnInterstitialRevenuePaidEvent{
        "AdNetwork.OnInterstitialRevenuePaidEvent"};

    static inline InfoHook OnRewardedAdLoadedEvent{"AdNetwork.OnRewardedAdLoadedEvent"};
    static inline ErrorHook OnRewardedAdLoadFailedEvent{"AdNetwork.OnRewardedAdLoadFailedEvent"};
    static inline InfoHook OnRewardedAdDisplayedEvent{"AdNetwork.OnRewardedAdDisplayedEvent"};
    static inline KiteflySdk::Hook<std::string, ErrorInfo, AdInfo> OnRewardedAdFailedToDisplayEvent{
        "AdNetwork.OnRewardedAdFailedToDisplayEvent"};
    static inline InfoHook OnRewardedAdClickedEvent{"AdNetwork.OnRewardedAdClickedEvent"};
    static inline InfoHook OnRewardedAdHiddenEvent{"AdNetwork.OnRewardedAdHiddenEvent"};
    static inline KiteflySdk::Hook<std::string, Reward, AdInfo> OnRewardedAdReceivedRewardEvent{
        "AdNetwork.OnRewardedAdReceivedRewardEvent"};
    static inline InfoHook OnRewardedAdRevenuePaidEvent{"AdNetwork.OnRewardedAdRevenuePaidEvent"};

    static inline InfoHook OnBannerAdLoadedEvent{"AdNetwork.OnBannerAdLoadedEvent"};
    static inline ErrorHook OnBannerAdLoadFailedEvent{"AdNetwork.OnBannerAdLoadFailedEvent"};
    static inline InfoHook OnBannerAdClickedEvent{"AdNetwork.OnBannerAdClickedEvent"};
    static inline InfoHook OnBannerAdExpandedEvent{"AdNetwork.OnBannerAdExpandedEvent"};
    static inline InfoHook OnBannerAdRevenuePaidEvent{"AdNetwork.OnBannerAdRevenuePaidEvent"};

    // Formats this network never serves; a module may still listen for them.
    static inline InfoHook OnCrossPromoAdRevenuePaidEvent{
        "AdNetwork.OnCrossPromoAdRevenuePaidEvent"};
    static inline InfoHook OnMRecAdRevenuePaidEvent{"AdNetwork.OnMRecAdRevenuePaidEvent"};
    static inline InfoHook OnRewardedInterstitialAdRevenuePaidEvent{
        "AdNetwork.OnRewardedInterstitialAdRevenuePaidEvent"};

    static void Reset();          // hooks emptied, nothing loaded, settings forgotten
    static eng::Json Describe();  // loads, the shown ad, the banner, the script
};

}  // namespace Vendors
