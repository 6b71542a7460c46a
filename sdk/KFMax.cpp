/*
 * Turns the game's ad requests into calls on AdNetwork, and the network's events back into
 * callback answers, analytics events and revenue hooks. Initialize starts the network with consent
 * and key, then each format's set-up subscribes its events and starts its first load or creates
 * the banner. A show request parks its callback in a pending list and keeps its arguments, and the
 * display, reward, hidden or failure handlers later empty that list through Answer. A failed load
 * only writes a due time on _clock, and Tick starts the new load when that time is reached. The
 * banner has no callback: two flags remember whether it was asked for and whether it is showing.
 */
#include "sdk/KFMax.h"

#include <cmath>
#include <exception>
#include <utility>

#include "engine/base/log.h"
#include "engine/core/time.h"
#include "engine/platform/device_info.h"
#include "sdk/KFAnalytics.h"
#include "sdk/KFCallRecord.h"
#include "sdk/KFMaxSettings.h"
#include "sdk/KFTrackingAutorization.h"

namespace KiteflySdk::Ads {
namespace {

using Analytics::AdAction;
using Analytics::AdType;
using Analytics::KFAnalytics;
using Vendors::AdNetwork;

// Stands in for the network name where the event brings no ad info: failed loads, and the banner
// shown by ShowBannerAd.
constexpr std::string_view kMax = "Max";
// Banner requests carry no placement, so analytics gets this fixed one.
constexpr std::string_view kBannerPlacement = "default";

// Idempotent: a set-up run twice keeps one subscription.
template <class HookT, class T, class M>
void Listen(HookT& hook, T* self, M method) {
    hook.Unsubscribe(self, method);
    hook.Subscribe(self, method);
}

// Hands one paid impression to a hook together with the word for its format.
void RaiseRevenue(Hook<std::string, KFadInfo>& hook, std::string_view word,
                  const AdNetwork::AdInfo& v) {
    // With no listener nothing is built and no call record is written.
    if (hook.Empty()) return;
    KFadInfo info(v.adUnitIdentifier, v.adFormat, v.networkName, v.networkPlacement, v.placement,
                  v.creativeIdentifier, v.revenue, v.revenuePrecision);
    // The record is written before the raise because info is moved into the hook on the next line
    // and must not be read after that.
    KFCallRecord::Add(hook.Name(), eng::Json::array({word, info.ToString()}));
    hook.Raise(std::string(word), std::move(info));
}

}  // namespace

eng::Json KFMax::Describe() const {
    // The two pending values are numbers of callbacks still waiting for an answer, not of ads
    // loaded.
    return {{"interstitialAdUnitId", interstitialAdUnitId},
            {"rewardedAdUnitId", rewardedAdUnitId},
            {"bannerAdUnitId", bannerAdUnitId},
            {"isInterLoaded", _isInterLoaded},
            {"isRewardedLoaded", _isRewardedLoaded},
            {"isBannerLoaded", _isBannerLoaded},
            {"isBannerShowing", _isBannerShowing},
            {"showBannerAsked", _showBannerAsked},
            {"interstitialRetryAttempt", _interstitialRetryAttempt},
            {"rewardedRetryAttempt", _rewardedRetryAttempt},
            {"pendingInterstitial", _interstitialCallback.size()},
            {"pendingRewarded", _rewardedCallback.size()},
            {"consentDialogApplies", _consentDialogApplies}};
}

// Only the game's requests and the paid impressions are hooked up here. The load and display
// events wait for each format's set-up, which may run more than once and therefore uses Listen.
void KFMax::InitializeCallbacks() {
    KFMediation::Initialisation.Subscribe(this, &KFMax::Initialize);
    KFMediation::InitializeAds.Subscribe(this, &KFMax::InitializeAds);
    KFMediation::ShowBan.Subscribe(this, &KFMax::ShowBannerAd);
    KFMediation::HideBan.Subscribe(this, &KFMax::HideBannerAd);
    KFMediation::ShowInter.Subscribe(this, &KFMax::ShowInterstitial);
    KFMediation::ShowRV.Subscribe(this, &KFMax::ShowRewarded);
    AdNetwork::OnInterstitialRevenuePaidEvent.Subscribe(this, &KFMax::OnInterRevenuePaid);
    AdNetwork::OnBannerAdRevenuePaidEvent.Subscribe(this, &KFMax::OnBannerRevenuePaid);
    AdNetwork::OnRewardedAdRevenuePaidEvent.Subscribe(this, &KFMax::OnRewardedRevenuePaid);
    AdNetwork::OnCrossPromoAdRevenuePaidEvent.Subscribe(this, &KFMax::OnCrossPromoRevenuePaid);
    AdNetwork::OnMRecAdRevenuePaidEvent.Subscribe(this, &KFMax::OnMrecRevenuePaid);
    AdNetwork::OnRewardedInterstitialAdRevenuePaidEvent.Subscribe(
        this, &KFMax::OnRewardedInterRevenuePaid);
}

void KFMax::Initialize() {
    Log("Initialize started");
    const auto& settings = KFMaxSettings::settings();
    // Without settings the ad unit ids keep the values they had and the network gets an empty key;
    // start-up still goes through.
    if (settings) {
        interstitialAdUnitId = settings->androidInterstitialAdUnitId;
        rewardedAdUnitId = settings->androidRewardedAdUnitId;
        bannerAdUnitId = settings->androidBannerAdUnitId;
    }
    const bool consent = TrackingAutorization::KFTrackingAutorization::HasFullConsent();
    AdNetwork::SetHasUserConsent(consent);
    AdNetwork::SetIsAgeRestrictedUser(false);
    // Both flags come from one answer and are opposites: consent true gives "has consent" true and
    // "do not sell" false.
    AdNetwork::SetDoNotSell(!consent);
    AdNetwork::SetSdkKey(settings ? std::string_view(settings->maxSdkKey) : std::string_view{});
    // Subscribed before InitializeSdk, so the event is caught even if it is raised inside that
    // call.
    Listen(AdNetwork::OnSdkInitializedEvent, this, &KFMax::OnSdkInitialized);
    AdNetwork::SetUserId(eng::DeviceInfo::DeviceUniqueIdentifier());
    AdNetwork::InitializeSdk();
    eng::Log::Info("Initializing KiteflyAds");
}

// Every dialog state other than Applies reads as false.
void KFMax::OnSdkInitialized(AdNetwork::SdkConfiguration configuration) {
    // Whether the regulation applies here says nothing of what the player answered: the
    // consent answer stays as it is.
    _consentDialogApplies =
        configuration.consentDialogState == AdNetwork::ConsentDialogState::Applies;
}

// Each set-up catches its own std::exception, so a bad unit id in one format does not keep the
// next from being set up.
void KFMax::InitializeAds() {
    Log("Initialize Ads");
    InitializeInterstitialAds();
    InitializeRewardedAds();
    InitializeBannerAds();
}

void KFMax::InitializeInterstitialAds() {
    try {
        Listen(AdNetwork::OnInterstitialLoadedEvent, this, &KFMax::OnInterstitialLoaded);
        Listen(AdNetwork::OnInterstitialLoadFailedEvent, this, &KFMax::OnInterstitialLoadFailed);
        Listen(AdNetwork::OnInterstitialDisplayedEvent, this, &KFMax::OnInterstitialDisplayed);
        Listen(AdNetwork::OnInterstitialHiddenEvent, this, &KFMax::OnInterstitialHidden);
        Listen(AdNetwork::OnInterstitialAdFailedToDisplayEvent, this,
               &KFMax::OnInterstitialDisplayFailed);
        // The load comes last, when all handlers are in place, so a load that ends at once still
        // reaches OnInterstitialLoaded or OnInterstitialLoadFailed.
        LoadInterstitial();
    } catch (const std::exception&) {
        LogError("Failed Load Interstitials : Please Check Ad Unit");
    }
}

void KFMax::InitializeRewardedAds() {
    try {
        Listen(AdNetwork::OnRewardedAdLoadedEvent, this, &KFMax::OnRewardedLoaded);
        Listen(AdNetwork::OnRewardedAdLoadFailedEvent, this, &KFMax::OnRewardedLoadFailed);
        Listen(AdNetwork::OnRewardedAdFailedToDisplayEvent, this, &KFMax::OnRewardedDisplayFailed);
        Listen(AdNetwork::OnRewardedAdDisplayedEvent, this, &KFMax::OnRewardedDisplayed);
        Listen(AdNetwork::OnRewardedAdClickedEvent, this, &KFMax::OnRewardedClicked);
        Listen(AdNetwork::OnRewardedAdHiddenEvent, this, &KFMax::OnRewardedHidden);
        Listen(AdNetwork::OnRewardedAdReceivedRewardEvent, this, &KFMax::OnRewardedReceivedReward);
        LoadRewardedAd();
    } catch (const std::exception&) {
        LogError("Failed Load Rewarded : Please Check Ad Unit");
    }
}

void KFMax::InitializeBannerAds() {
    try {
        Listen(AdNetwork::OnBannerAdLoadedEvent, this, &KFMax::OnBannerLoaded);
        Listen(AdNetwork::OnBannerAdLoadFailedEvent, this, &KFMax::OnBannerLoadFailed);
        Listen(AdNetwork::OnBannerAdClickedEvent, this, &KFMax::OnBannerClicked);
        Listen(AdNetwork::OnBannerAdExpandedEvent, this, &KFMax::OnBannerExpanded);
        // Creating the banner does not show it. ShowBannerAd does, at once if the banner is
        // loaded, otherwise from OnBannerLoaded.
        AdNetwork::CreateBanner(bannerAdUnitId, AdNetwork::BannerPosition::BottomCenter);
        AdNetwork::SetBannerBackgroundColor(bannerAdUnitId, {0.0f, 0.0f, 0.0f, 1.0f});
    } catch (const std::exception&) {
        LogError("Failed Create Banner : Please Check Ad Unit");
    }
}

void KFMax::Update() { Tick(time().UnscaledDeltaTime()); }

void KFMax::Tick(float unscaledSeconds) {
    // A NaN, infinite, zero or negative delta counts as 0, so _clock never runs backwards. A NaN
    // in _clock would make the "not due yet" test below false, and a waiting retry would fire at
    // once.
    const double dt =
        std::isfinite(unscaledSeconds) && unscaledSeconds > 0.0f ? unscaledSeconds : 0.0;
    _clock += dt;
    // The network first: a load that fails now waits its whole back-off from now, and a load
    // asked for below starts aging with the next tick.
    AdNetwork::Tick(static_cast<float>(dt));
    const auto retry = [&](double& at, void (KFMax::*load)(), std::string_view what) {
        // The small tolerance absorbs rounding in the summed deltas: a retry due at 12.0 still
        // fires when the clock has added up to 11.9999999999.
        if (at < 0.0 || at > _clock + 1e-9) return;
        // Cleared before the load, not after: a load that fails inside the call sets a new due
        // time through its handler, and clearing later would wipe that retry.
        at = -1.0;
        try {
            (this->*load)();
        } catch (const std::exception& error) {
            // The error stops here, so a throw from the interstitial's load does not keep the
            // rewarded retry from running in the same tick.
            LogError(std::string(what) + " could not be loaded again: " + error.what());
        }
    };
    retry(_interstitialRetryAt, &KFMax::LoadInterstitial, "The interstitial");
    retry(_rewardedRetryAt, &KFMax::LoadRewardedAd, "The rewarded ad");
}

// Returns 2 to the power of attempt. The handlers raise the counter before calling, so the first
// failure passes 1 and waits 2 seconds, the third passes 3 and waits 8. The cap at 60 keeps the
// result finite for a counter of any size.
double KFMax::BackOffSeconds(int attempt) {
    return std::ldexp(1.0, std::min(attempt, 60));  // 2, 4, 8 ... without limit in practice
}

void KFMax::LoadInterstitial() {
    // Dropped before the network call, so that a loaded event raised inside it sets the flag last.
    _isInterLoaded = false;
    AdNetwork::LoadInterstitial(interstitialAdUnitId);
}

void KFMax::LoadRewardedAd() {
    _isRewardedLoaded = false;
    AdNetwork::LoadRewardedAd(rewardedAdUnitId);
}

void KFMax::Call(const AdCallback& callback, std::string_view status, const std::string& argString,
                 int argInt) {
    // A request may come without a callback; it still sits in the pending list as an empty entry
    // and is passed over here.
    if (!callback) return;
    // The game's callback failing is the game's fault: it must not stop the ad's life cycle.
    try {
        callback(std::string(status), argString, argInt);
    } catch (const std::exception& error) {
        eng::Log::Error(std::string("[KF ApplovinMax] an ad callback failed: ") + error.what());
    } catch (...) {
        eng::Log::Error("[KF ApplovinMax] an ad callback failed");
    }
}

void KFMax::Answer(std::vector<AdCallback>& pending, std::string_view status,
                   const std::string& argString, int argInt) {
    std::vector<AdCallback> callbacks;
    // Taking the list over first also lets a callback ask for another ad: its new entry goes into
    // the emptied member and does not disturb the loop over the local list.
    callbacks.swap(pending);
    for (const AdCallback& callback : callbacks) Call(callback, status, argString, argInt);
}

// The callback hears "success" once the ad is on screen, or "fail"; it is not called when the ad
// closes.
void KFMax::ShowInterstitial(AdCallback callback, std::string placement, std::string argString,
                             int argInt) {
    Log("Show Interstitial Ad");
    // Callback, arguments and placement are stored before the show, because the handlers read them
    // and may run inside the show call.
    _interstitialCallback.push_back(callback);
    _interstitialCallbackArgString = argString;
    _interstitalPlacementName = placement;
    _interstitialCallbackArgInt = argInt;
    try {
        if (AdNetwork::IsInterstitialReady(interstitialAdUnitId)) {
            AdNetwork::ShowInterstitial(interstitialAdUnitId, placement);
        } else {
            // The list is cleared before the call, so a request made from inside the callback is
            // not wiped. The list held a copy, so the parameter is still valid.
            _interstitialCallback.clear();
            Call(callback, "fail", argString, argInt);
        }
    } catch (const std::exception& error) {
        // The request ends here with its "fail": the caller has resumed the game by then, so
        // the error goes no further than the log.
        _interstitialCallback.clear();
        Call(callback, "fail", argString, argInt);
        KFAnalytics::NewDesignEvent("Error:UserQuitBeforeEndingAd", 0.0f);
        eng::Log::Info(error.what());
    }
}

// A callback can hear two statuses for one request: "succeeded" when the show has started, then
// "success" when the reward comes or "fail" if it does not. Only "success" means the reward was
// earned.
void KFMax::ShowRewarded(AdCallback callback, std::string placement, std::string argString,
                         int argInt) {
    Log("Show Rewarded Ad");
    _rewardedCallback.push_back(callback);
    _rewardedCallbackArgString = argString;
    _rewardedPlacementName = placement;
    _rewardedCallbackArgInt = argInt;
    try {
        if (AdNetwork::IsRewardedAdReady(rewardedAdUnitId)) {
            AdNetwork::ShowRewardedAd(rewardedAdUnitId);
            // The placement is joined without a separator: "shop" gives "Rewardedshop:succeeded".
            KFAnalytics::NewDesignEvent("Rewarded" + placement + ":succeeded", 0.0f);
            // Unless the show failed at once and the request is already answered.
            if (!_rewardedCallback.empty()) Call(callback, "succeeded", argString, argInt);
        } else {
            _rewardedCallback.clear();
            Call(callback, "fail", argString, argInt);
            KFAnalytics::NewDesignEvent("RewardedNoAd" + argString + ":NoAdReady", 0.0f);
        }
    } catch (const std::exception& error) {
        _rewardedCallback.clear();
        Call(callback, "fail", argString, argInt);
        KFAnalytics::NewDesignEvent("RewardedError" + argString + ":UserQuitBeforeEndingAd", 0.0f);
        eng::Log::Info(error.what());
    }
}

void KFMax::ShowBannerAd() {
    Log("Show Banner Ad");
    if (_isBannerShowing) return;
    // A request made before the banner has loaded is only remembered here; OnBannerLoaded calls
    // this method again to carry it out.
    _showBannerAsked = true;
    if (!_isBannerLoaded) return;
    AdNetwork::ShowBanner(bannerAdUnitId);
    _isBannerShowing = true;
    KFAnalytics::NewAdEvent(AdAction::Show, AdType::Banner, kMax, kBannerPlacement);
}

void KFMax::HideBannerAd() {
    Log("Hide Banner Ad");
    if (!_isBannerShowing) return;
    AdNetwork::HideBanner(bannerAdUnitId);
    // Without this the next OnBannerLoaded would bring the hidden banner back.
    _showBannerAsked = false;
    _isBannerShowing = false;
}

// Interstitial events.

void KFMax::OnInterstitialLoaded(std::string /*adUnitId*/, Info /*info*/) {
    _isInterLoaded = true;
    // The next run of failures starts again at 2 seconds.
    _interstitialRetryAttempt = 0;
}

// Nothing is loaded here, only a due time set: a second failure in a row at clock 40 gives attempt
// 2, a wait of 4 seconds and a retry at 44.
void KFMax::OnInterstitialLoadFailed(std::string /*adUnitId*/, Error /*error*/) {
    ++_interstitialRetryAttempt;
    _interstitialRetryAt = _clock + BackOffSeconds(_interstitialRetryAttempt);
    KFAnalytics::NewAdEvent(AdAction::FailedShow, AdType::Interstitial, kMax,
                            _interstitalPlacementName);
    // Requests still waiting are ended now rather than held through the back-off.
    Answer(_interstitialCallback, "fail", _interstitialCallbackArgString,
           _interstitialCallbackArgInt);
}

void KFMax::OnInterstitialDisplayed(std::string /*adUnitId*/, Info info) {
    KFAnalytics::NewAdEvent(AdAction::Show, AdType::Interstitial, info.networkName,
                            _interstitalPlacementName);
    Answer(_interstitialCallback, "success", _interstitialCallbackArgString,
           _interstitialCallbackArgInt);
}

void KFMax::OnInterstitialDisplayFailed(std::string /*adUnitId*/, Error /*error*/, Info info) {
    KFAnalytics::NewAdEvent(AdAction::FailedShow, AdType::Interstitial, info.networkName,
                            _interstitalPlacementName);
    Answer(_interstitialCallback, "fail", _interstitialCallbackArgString,
           _interstitialCallbackArgInt);
    // Loads at once and leaves the attempt counter alone: back-off applies to failed loads, not to
    // failed displays.
    LoadInterstitial();
}

// The request was answered when the ad was displayed, so closing it only starts the next load.
void KFMax::OnInterstitialHidden(std::string /*adUnitId*/, Info /*info*/) {
    LoadInterstitial();
    KFAnalytics::NewDesignEvent("Interstitial:Dismissed", 0.0f);
}

// Rewarded events.

void KFMax::OnRewardedLoaded(std::string /*adUnitId*/, Info info) {
    _isRewardedLoaded = true;
    _rewardedRetryAttempt = 0;
    // The placement is that of the last ShowRewarded call, and empty until the first one.
    KFAnalytics::NewAdEvent(AdAction::Loaded, AdType::RewardedVideo, info.networkName,
                            _rewardedPlacementName);
}

void KFMax::OnRewardedLoadFailed(std::string /*adUnitId*/, Error /*error*/) {
    ++_rewardedRetryAttempt;
    _rewardedRetryAt = _clock + BackOffSeconds(_rewardedRetryAttempt);
    KFAnalytics::NewAdEvent(AdAction::FailedShow, AdType::RewardedVideo, kMax,
                            _rewardedPlacementName);
    Answer(_rewardedCallback, "fail", _rewardedCallbackArgString, _rewardedCallbackArgInt);
}

void KFMax::OnRewardedDisplayFailed(std::string /*adUnitId*/, Error /*error*/, Info info) {
    KFAnalytics::NewAdEvent(AdAction::FailedShow, AdType::RewardedVideo, info.networkName,
                            _rewardedPlacementName);
    Answer(_rewardedCallback, "fail", _rewardedCallbackArgString, _rewardedCallbackArgInt);
    LoadRewardedAd();
}

// The pending callback is left alone: being on screen does not yet earn the reward.
void KFMax::OnRewardedDisplayed(std::string /*adUnitId*/, Info info) {
    KFAnalytics::NewAdEvent(AdAction::Show, AdType::RewardedVideo, info.networkName,
                            _rewardedPlacementName);
}

void KFMax::OnRewardedClicked(std::string /*adUnitId*/, Info info) {
    KFAnalytics::NewAdEvent(AdAction::Clicked, AdType::RewardedVideo, info.networkName,
                            _rewardedPlacementName);
}

void KFMax::OnRewardedHidden(std::string /*adUnitId*/, Info /*info*/) {
    // Still pending: closed before the reward.
    Answer(_rewardedCallback, "fail", _rewardedCallbackArgString, _rewardedCallbackArgInt);
    // Follows the answer, so a load that fails at once finds no request left to answer.
    LoadRewardedAd();
}

void KFMax::OnRewardedReceivedReward(std::string /*adUnitId*/, AdNetwork::Reward /*reward*/,
                                     Info info) {
    KFAnalytics::NewAdEvent(AdAction::RewardReceived, AdType::RewardedVideo, info.networkName,
                            _rewardedPlacementName);
    // This empties the list, so the OnRewardedHidden that follows has nobody left to tell "fail".
    // The network's reward is not passed on; the callback gets the arguments of the request.
    Answer(_rewardedCallback, "success", _rewardedCallbackArgString, _rewardedCallbackArgInt);
}

// Banner events.

void KFMax::OnBannerLoaded(std::string /*adUnitId*/, Info info) {
    _isBannerLoaded = true;
    KFAnalytics::NewAdEvent(AdAction::Loaded, AdType::Banner, info.networkName, kBannerPlacement);
    // A load while the banner is up counts as another impression. This test must come before
    // ShowBannerAd, which sets the flag: the first load would otherwise be reported as shown
    // twice.
    if (_isBannerShowing) {
        KFAnalytics::NewAdEvent(AdAction::Show, AdType::Banner, info.networkName, kBannerPlacement);
    }
    if (_showBannerAsked) ShowBannerAd();
}

// This module sets no retry time for the banner and keeps its flags, so an earlier request is
// still carried out by a later load.
void KFMax::OnBannerLoadFailed(std::string /*adUnitId*/, Error /*error*/) {
    KFAnalytics::NewAdEvent(AdAction::FailedShow, AdType::Banner, kMax, kBannerPlacement);
}

void KFMax::OnBannerClicked(std::string /*adUnitId*/, Info info) {
    KFAnalytics::NewAdEvent(AdAction::Clicked, AdType::Banner, info.networkName, kBannerPlacement);
}

void KFMax::OnBannerExpanded(std::string /*adUnitId*/, Info info) {
    KFAnalytics::NewAdEvent(AdAction::Undefined, AdType::Banner, info.networkName,
                            kBannerPlacement);
}

// Paid impressions.

void KFMax::OnInterRevenuePaid(std::string /*adUnitId*/, Info info) {
    // The paid-impression handlers differ only in hook and word. The unit id parameter is ignored
    // because info carries it too.
    RaiseRevenue(KFMediation::OnInterAdRevenuePaidEvent, "INTER", info);
}

void KFMax::OnBannerRevenuePaid(std::string /*adUnitId*/, Info info) {
    RaiseRevenue(KFMediation::OnBannerAdRevenuePaidEvent, "BANNER", info);
}

void KFMax::OnRewardedRevenuePaid(std::string /*adUnitId*/, Info info) {
    RaiseRevenue(KFMediation::OnRewardedAdRevenuePaidEvent, "REWARDED", info);
}

// Cross-promotion, MREC and rewarded interstitial ads are neither loaded nor shown by this module;
// only their revenue passes through it.
void KFMax::OnCrossPromoRevenuePaid(std::string /*adUnitId*/, Info info) {
    RaiseRevenue(KFMediation::OnCrosspromoAdRevenuePaidEvent, "XPROMO", info);
}

void KFMax::OnMrecRevenuePaid(std::string /*adUnitId*/, Info info) {
    RaiseRevenue(KFMediation::OnMrecAdRevenuePaidEvent, "MREC", info);
}

void KFMax::OnRewardedInterRevenuePaid(std::string /*adUnitId*/, Info info) {
    RaiseRevenue(KFMediation::OnRvInterAdRevenuePaidEvent, "REWARDED_INTER", info);
}

}  // namespace KiteflySdk::Ads
