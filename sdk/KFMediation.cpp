/*
 * Each request is recorded first and then passed to the matching hook, so calls made with no
 * module listening are recorded too. Interstitials and rewarded ads share Show, which answers the
 * caller itself when its hook is empty; the banner and start-up calls go through RaiseIfAny and
 * then simply do nothing. The hooks are static, so their subscribers stay until Reset clears them.
 */
#include "sdk/KFMediation.h"

#include <exception>
#include <utility>

#include "engine/base/log.h"
#include "sdk/KFCallRecord.h"

namespace KiteflySdk::Ads {
namespace {

using ShowHook = Hook<AdCallback, std::string, std::string, int>;

// The answer a mediation module would give when it has no ad: "fail", arguments unchanged.
// A failing callback is logged like a failing hook handler, so the caller sees the same
// behaviour with or without a module.
void AnswerFail(const ShowHook& hook, const AdCallback& callback, std::string_view argString,
                int argInt) {
    // A caller may pass no callback, and calling an empty std::function would throw and be logged
    // as a failure of its own.
    if (!callback) return;
    try {
        callback("fail", std::string(argString), argInt);
    } catch (const std::exception& error) {
        eng::Log::Error(std::string(hook.Name()) + ": the ad callback failed: " + error.what());
    } catch (...) {
        eng::Log::Error(std::string(hook.Name()) + ": the ad callback failed: unknown exception");
    }
}

void Show(ShowHook& hook, AdCallback callback, std::string_view placement,
          std::string_view argString, int argInt) {
    // The record needs to know whether a callback was given, so it has to be made before the
    // callback is moved into the hook.
    KFCallRecord::Add(hook.Name(), eng::Json::array({KFCallRecord::Callback(bool(callback)),
                                                     placement, argString, argInt}));
    if (hook.Empty()) {
        AnswerFail(hook, callback, argString, argInt);
        return;
    }
    // The hook takes std::string, and a string_view does not convert to one implicitly, hence the
    // explicit copies.
    hook.Raise(std::move(callback), std::string(placement), std::string(argString), argInt);
}

void RaiseIfAny(Hook<>& hook) {
    KFCallRecord::Add(hook.Name(), eng::Json::array());
    if (!hook.Empty()) hook.Raise();
}

}  // namespace

void KFMediation::ShowInterstial(AdCallback InterCallback,
                                 std::string_view interstitalPlacementName,
                                 std::string_view callbackArgsString, int callbackArgsInt) {
    Show(ShowInter, std::move(InterCallback), interstitalPlacementName, callbackArgsString,
         callbackArgsInt);
}

void KFMediation::ShowRewarded(AdCallback RVCallback, std::string_view rewardedPlacementName,
                               std::string_view callbackArgsString, int callbackArgsInt) {
    Show(ShowRV, std::move(RVCallback), rewardedPlacementName, callbackArgsString, callbackArgsInt);
}

void KFMediation::ShowBanner() { RaiseIfAny(ShowBan); }

void KFMediation::HideBanner() { RaiseIfAny(HideBan); }

// Initialisation is raised before InitializeAds, so a subscriber that must act ahead of the ads'
// own start belongs on the first hook.
void KFMediation::Initialize() {
    RaiseIfAny(Initialisation);
    RaiseIfAny(InitializeAds);
}

// Hooks are listed by hand here and in Describe. One added to the class but not here would keep
// its subscribers across a reset.
void KFMediation::Reset() {
    Initialisation.Clear();
    InitializeAds.Clear();
    ShowInter.Clear();
    ShowRV.Clear();
    ShowBan.Clear();
    HideBan.Clear();
    OnBannerAdRevenuePaidEvent.Clear();
    OnInterAdRevenuePaidEvent.Clear();
    OnRewardedAdRevenuePaidEvent.Clear();
    OnCrosspromoAdRevenuePaidEvent.Clear();
    OnMrecAdRevenuePaidEvent.Clear();
    OnRvInterAdRevenuePaidEvent.Clear();
}

eng::Json KFMediation::Describe() {
    eng::Json out = eng::Json::object();
    out["Initialisation"] = Initialisation.size();
    out["InitializeAds"] = InitializeAds.size();
    out["ShowInter"] = ShowInter.size();
    out["ShowRV"] = ShowRV.size();
    out["ShowBan"] = ShowBan.size();
    out["HideBan"] = HideBan.size();
    out["OnBannerAdRevenuePaidEvent"] = OnBannerAdRevenuePaidEvent.size();
    out["OnInterAdRevenuePaidEvent"] = OnInterAdRevenuePaidEvent.size();
    out["OnRewardedAdRevenuePaidEvent"] = OnRewardedAdRevenuePaidEvent.size();
    out["OnCrosspromoAdRevenuePaidEvent"] = OnCrosspromoAdRevenuePaidEvent.size();
    out["OnMrecAdRevenuePaidEvent"] = OnMrecAdRevenuePaidEvent.size();
    out["OnRvInterAdRevenuePaidEvent"] = OnRvInterAdRevenuePaidEvent.size();
    return out;
}

}  // namespace KiteflySdk::Ads
