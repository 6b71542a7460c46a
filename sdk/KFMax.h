#pragma once
// The mediation vendor's module: initialises the ad network with the player's consent, keeps
// one interstitial and one rewarded ad loaded (a failed load retries after 2, 4, 8 ... real
// seconds), shows them when the game asks through KFMediation, answers every request through
// its ad callback, reports ad events to analytics and hands every paid impression to the
// revenue hooks. Also shows and hides the banner.
//
// The network runs on real time: this module ticks it every frame with the unscaled delta, so
// an ad and the retries go on while the game's clock is stopped for that ad.
#include <string>
#include <string_view>
#include <vector>

#include "sdk/KFMediation.h"
#include "sdk/KFModuleChild.h"
#include "sdk/vendors/AdNetwork.h"

namespace KiteflySdk::Ads {

class KFMax : public KFModuleChild<KFMax> {
    ENG_COMPONENT(KFMax)
public:
    static constexpr std::string_view kFullTypeName = "KiteflySdk::Ads::KFMax";

    std::string_view ModuleVersion() const override { return "3.1"; }
    std::string_view ModuleName() const override { return "ApplovinMax"; }
    glm::vec4 LogColor() const override { return KFDebugSettings::settings().ApplovinMax; }
    eng::Json Describe() const override;

    void Update() override;
    // One step of real time: the network, then the retries waiting on it.
    void Tick(float unscaledSeconds);

    // Each format's set-up (events, then the first load or the banner's creation). The bid
    // module calls them once its bid has come back; otherwise InitializeAds does.
    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    void InitializeBannerAds();

    std::string interstitialAdUnitId;
    std::string rewardedAdUnitId;
    std::string bannerAdUnitId;

    // What the network said of the regulation when it started; kept apart from the player's
    // consent answer, which stays as the player gave it.
    bool consentDialogApplies() const { return _consentDialogApplies; }
    int interstitialRetryAttempt() const { return _interstitialRetryAttempt; }
    int rewardedRetryAttempt() const { return _rewardedRetryAttempt; }
    bool isInterLoaded() const { return _isInterLoaded; }
    bool isRewardedLoaded() const { return _isRewardedLoaded; }
    bool isBannerLoaded() const { return _isBannerLoaded; }
    bool isBannerShowing() const { return _isBannerShowing; }
    // Seconds until the next retry of a failed load, or a negative number when none waits.
    double interstitialRetryIn() const {
        return _interstitialRetryAt < 0.0 ? -1.0 : _interstitialRetryAt - _clock;
    }
    double rewardedRetryIn() const {
        return _rewardedRetryAt < 0.0 ? -1.0 : _rewardedRetryAt - _clock;
    }

protected:
    void InitializeCallbacks() override;
    void Initialize() override;

private:
    using Info = Vendors::AdNetwork::AdInfo;
    using Error = Vendors::AdNetwork::ErrorInfo;

    void InitializeAds();
    void OnSdkInitialized(Vendors::AdNetwork::SdkConfiguration configuration);

    void ShowInterstitial(AdCallback callback, std::string placement, std::string argString,
                          int argInt);
    void ShowRewarded(AdCallback callback, std::string placement, std::string argString,
                      int argInt);
    void ShowBannerAd();
    void HideBannerAd();

    void LoadInterstitial();
    void LoadRewardedAd();

    void OnInterstitialLoaded(std::string adUnitId, Info info);
    void OnInterstitialLoadFailed(std::string adUnitId, Error error);
    void OnInterstitialDisplayed(std::string adUnitId, Info info);
    void OnInterstitialDisplayFailed(std::string adUnitId, Error error, Info info);
    void OnInterstitialHidden(std::string adUnitId, Info info);

    void OnRewardedLoaded(std::string adUnitId, Info info);
    void OnRewardedLoadFailed(std::string adUnitId, Error error);
    void OnRewardedDisplayFailed(std::string adUnitId, Error error, Info info);
    void OnRewardedDisplayed(std::string adUnitId, Info info);
    void OnRewardedClicked(std::string adUnitId, Info info);
    void OnRewardedHidden(std::string adUnitId, Info info);
    void OnRewardedReceivedReward(std::string adUnitId, Vendors::AdNetwork::Reward reward,
                                  Info info);

    void OnBannerLoaded(std::string adUnitId, Info info);
    void OnBannerLoadFailed(std::string adUnitId, Error error);
    void OnBannerClicked(std::string adUnitId, Info info);
    void OnBannerExpanded(std::string adUnitId, Info info);

    void OnInterRevenuePaid(std::string adUnitId, Info info);
    void OnBannerRevenuePaid(std::string adUnitId, Info info);
    void OnRewardedRevenuePaid(std::string adUnitId, Info info);
    void OnCrossPromoRevenuePaid(std::string adUnitId, Info info);
    void OnMrecRevenuePaid(std::string adUnitId, Info info);
    void OnRewardedInterRevenuePaid(std::string adUnitId, Info info);

    // Every pending callback of a format gets the status with the last request's arguments;
    // the list is emptied first, so an answer can never reach a callback twice.
    static void Answer(std::vector<AdCallback>& pending, std::string_view status,
                       const std::string& argString, int argInt);
    static void Call(const AdCallback& callback, std::string_view status,
                     const std::string& argString, int argInt);
    static double BackOffSeconds(int attempt);

    std::string _interstitalPlacementName;
    std::string _rewardedPlacementName;
    int _interstitialRetryAttempt = 0;
    int _rewardedRetryAttempt = 0;
    std::vector<AdCallback> _interstitialCallback;
    std::vector<AdCallback> _rewardedCallback;
    std::string _interstitialCallbackArgString;
    std::string _rewardedCallbackArgString;
    int _interstitialCallbackArgInt = 0;
    int _rewardedCallbackArgInt = 0;
    bool _showBannerAsked = false;
    bool _isBannerShowing = false;
    bool _isInterLoaded = false;
    bool _isRewardedLoaded = false;
    bool _isBannerLoaded = false;
    bool _consentDialogApplies = false;
    double _clock = 0.0;                 // real seconds ticked so far
    double _interstitialRetryAt = -1.0;  // on _clock; negative: no retry waits
    double _rewardedRetryAt = -1.0;
};

}  // namespace KiteflySdk::Ads
