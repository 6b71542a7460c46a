#pragma once
// The advertising facade: the game asks for interstitials, rewarded ads and the banner here;
// the mediation module subscribes to the hooks, shows the ads and answers through the ad
// callback. It also raises the revenue hooks for every paid impression.
#include <functional>
#include <string>
#include <string_view>

#include "engine/base/process_state.h"
#include "sdk/Hook.h"
#include "sdk/KFadInfo.h"

namespace KiteflySdk::Ads {

// (status, argString, argInt): status "success" or "fail" ("succeeded" when a rewarded ad
// starts, which callers ignore); argString and argInt come back as the caller passed them.
using AdCallback = std::function<void(std::string status, std::string argString, int argInt)>;

class KFMediation {
public:
    static constinit inline Hook<> Initialisation{"KFMediation.Initialisation"};
    static constinit inline Hook<> InitializeAds{"KFMediation.InitializeAds", HookKind::Single};
    static constinit inline Hook<AdCallback, std::string, std::string, int> ShowInter{
        "KFMediation.ShowInter"};
    static constinit inline Hook<AdCallback, std::string, std::string, int> ShowRV{
        "KFMediation.ShowRV"};
    static constinit inline Hook<> ShowBan{"KFMediation.ShowBan"};
    static constinit inline Hook<> HideBan{"KFMediation.HideBan"};
    // Revenue hooks: (format word, impression). The words are "BANNER", "INTER", "REWARDED",
    // "XPROMO", "MREC" and "REWARDED_INTER".
    static constinit inline Hook<std::string, KFadInfo> OnBannerAdRevenuePaidEvent{
        "KFMediation.OnBannerAdRevenuePaidEvent"};
    static constinit inline Hook<std::string, KFadInfo> OnInterAdRevenuePaidEvent{
        "KFMediation.OnInterAdRevenuePaidEvent"};
    static constinit inline Hook<std::string, KFadInfo> OnRewardedAdRevenuePaidEvent{
        "KFMediation.OnRewardedAdRevenuePaidEvent"};
    static constinit inline Hook<std::string, KFadInfo> OnCrosspromoAdRevenuePaidEvent{
        "KFMediation.OnCrosspromoAdRevenuePaidEvent"};
    static constinit inline Hook<std::string, KFadInfo> OnMrecAdRevenuePaidEvent{
        "KFMediation.OnMrecAdRevenuePaidEvent"};
    static constinit inline Hook<std::string, KFadInfo> OnRvInterAdRevenuePaidEvent{
        "KFMediation.OnRvInterAdRevenuePaidEvent"};

    // With no mediation module listening, the callback (if any) gets "fail" at once, so a
    // caller that pauses the game for the ad is never left waiting.
    static void ShowInterstial(AdCallback InterCallback,
                               std::string_view interstitalPlacementName = "",
                               std::string_view callbackArgsString = "", int callbackArgsInt = 0);
    static void ShowRewarded(AdCallback RVCallback, std::string_view rewardedPlacementName = "",
                             std::string_view callbackArgsString = "", int callbackArgsInt = 0);
    static void ShowBanner();
    static void HideBanner();
    static void Initialize();

    static void Reset();          // every hook emptied (tests, process reset)
    static eng::Json Describe();  // subscribers per hook
};

}  // namespace KiteflySdk::Ads
