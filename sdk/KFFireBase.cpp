/*
 * Sends the game's progression, design and ad events, and the revenue of paid ad impressions, to
 * AnalyticsServiceA. Initialize starts a dependency check whose answer is posted to the main
 * thread, where OnDependencies applies the consent setting, marks the service ready and reports
 * the outcome. The event methods pass through Initialised, which drops them with a warning until
 * then, while impressions are first offered to Pool. Readiness and the revenue subscription are
 * statics shared by all instances, so a second module sees what the first one did.
 */
#include "sdk/KFFireBase.h"

#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/main_thread.h"
#include "engine/base/process_state.h"
#include "engine/core/ref.h"
#include "sdk/KFMediation.h"
#include "sdk/KFTrackingAutorization.h"

namespace KiteflySdk::Analytics {

using Vendors::AnalyticsServiceA;

KFFireBase::KFFireBase() {
    // The module's Describe shows the statics beside its own state.
    eng::ProcessState::Register("KFFireBase", &KFFireBase::Reset);
}

// Both flags are static, so the output can show a service started or handlers subscribed by
// another instance.
eng::Json KFFireBase::Describe() const {
    eng::Json out = KFAnalyticsAbstract::Describe();
    out["serviceReady"] = isInit;
    out["_subscribed"] = _subscribed;
    return out;
}

// The static flag is cleared only by the instance that set it. A duplicate whose subscription was
// ignored must leave it alone, otherwise a third module could subscribe while the first still
// listens and each impression would be reported twice.
void KFFireBase::OnDestroy() {
    // The handlers die with this module: a later module may subscribe its own.
    if (subscribedHere_) _subscribed = false;
}

// Clears the shared statics only: subscribedHere_ and checking_ belong to each instance and keep
// their values.
void KFFireBase::Reset() {
    isInit = false;
    _subscribed = false;
}

// The base callbacks are set up on every call, even when the revenue handlers are skipped. The
// static guard covers all instances, so one paid impression reaches one handler rather than one
// per module.
void KFFireBase::InitializeCallbacks() {
    KFAnalyticsAbstract::InitializeCallbacks();
    if (_subscribed) {
        eng::Log::Info(
            "KiteflySDK : Firebase revenue handlers are already subscribed, the duplicate "
            "subscription is ignored");
        return;
    }
    using Ads::KFMediation;
    KFMediation::OnInterAdRevenuePaidEvent.Subscribe(this, &KFFireBase::OnInterRevenue);
    KFMediation::OnBannerAdRevenuePaidEvent.Subscribe(this, &KFFireBase::OnBannerRevenue);
    KFMediation::OnRewardedAdRevenuePaidEvent.Subscribe(this, &KFFireBase::OnRewardedRevenue);
    KFMediation::OnCrosspromoAdRevenuePaidEvent.Subscribe(this, &KFFireBase::OnCrosspromoRevenue);
    KFMediation::OnMrecAdRevenuePaidEvent.Subscribe(this, &KFFireBase::OnMrecRevenue);
    KFMediation::OnRvInterAdRevenuePaidEvent.Subscribe(this, &KFFireBase::OnRvInterRevenue);
    _subscribed = true;
    // Records ownership for OnDestroy, so it must be set together with _subscribed.
    subscribedHere_ = true;
}

void KFFireBase::Initialize() {
    if (isInit) {
        eng::Log::Warning("KiteflySDK : Firebase is already initialize");
        return;
    }
    // isInit stays false until the answer arrives, so this flag stops a second call from starting
    // another check and completing the start twice.
    if (checking_) return;
    checking_ = true;
    // The answer comes on the service's worker thread: it only crosses over to the main
    // thread there, and the module may be gone by the time it runs.
    eng::Ref<KFFireBase> self(this);
    AnalyticsServiceA::CheckDependencies([self](AnalyticsServiceA::DependencyStatus status) {
        eng::MainThread::Post([self, status] {
            if (KFFireBase* module = self.get()) module->OnDependencies(status);
        });
    });
}

// Runs on the main thread and ends the start with one InitializationCompleted call, whichever way
// the check went.
void KFFireBase::OnDependencies(AnalyticsServiceA::DependencyStatus status) {
    // Cleared for both outcomes, so a later Initialize can check again after a failure.
    checking_ = false;
    if (status != AnalyticsServiceA::DependencyStatus::Available) {
        InitializationCompleted(false);
        return;
    }
    // The consent setting goes in before isInit opens the event methods. With the two swapped, an
    // event could be logged under a collection setting that does not yet reflect the player's
    // answer.
    AnalyticsServiceA::SetAnalyticsCollectionEnabled(
        TrackingAutorization::KFTrackingAutorization::isAnalyticsTrackingAccepted());
    // Set before InitializationCompleted, so that an event sent while completion is being handled
    // already passes Initialised.
    isInit = true;
    InitializationCompleted(true);
}

bool KFFireBase::Initialised() const {
    if (!isInit) eng::Log::Warning("KiteflySDK : FirebaseAnalytics is not initialize");
    return isInit;
}

// The level, sub-level and score travel as one text parameter. Level "3" with the default
// sub-level and score gives "3;;-1": both separators stay, and the -1 is sent as it is.
void KFFireBase::ProgressionEvent(LevelStatus statusKF, const std::string& level,
                                  const std::string& subLevel, int score) {
    if (!Initialised()) return;
    AnalyticsServiceA::LogEvent(ToString(statusKF), AnalyticsServiceA::ParameterLevelName,
                                level + ";" + subLevel + ";" + std::to_string(score));
}

// The event id becomes part of the event name: "shop" with 2 is logged as "DesignEvent:shop", with
// 2 as its value parameter.
void KFFireBase::DesignEventSimple(const std::string& eventId, float eventValue) {
    if (!Initialised()) return;
    AnalyticsServiceA::LogEvent("DesignEvent:" + eventId, AnalyticsServiceA::ParameterValue,
                                NumberValue(eventValue));
}

void KFFireBase::DesignEventDictio(const std::string& eventId, const KFValueTable& /*fields*/,
                                   float eventValue) {
    // The service takes design events in their simple form: the fields are not sent.
    DesignEventSimple(eventId, eventValue);
}

void KFFireBase::AdEvent(AdAction adAction, AdType adType, const std::string& adSdkName,
                         const std::string& adPlacement) {
    if (!Initialised()) return;
    const std::string name = ToString(adAction) + "-" + ToString(adType);
    Log(name);
    AnalyticsServiceA::LogEvent(name, {{"ad_Placement", adPlacement}, {"ad_Network", adSdkName}});
}

// The lambda copies format and info because it may run long after the handler has returned. When
// it runs, it calls this method again, so Pool is asked once more before the event is sent.
void KFFireBase::SendImpression(const std::string& format, const Ads::KFadInfo& info) {
    // Kept like every other event: nothing reaches the service before it is ready and its
    // collection follows the player's answer; dropped if the service cannot start.
    if (Pool([this, format, info] { SendImpression(format, info); })) return;
    if (!Initialised()) return;
    AnalyticsServiceA::LogEvent(AnalyticsServiceA::EventAdImpression,
                                {{"ad_platform", std::string("AppLovin")},
                                 {"ad_source", info.NetworkName},
                                 {"ad_unit_name", info.AdUnitIdentifier},
                                 {"ad_format", format},
                                 {"currency", std::string("USD")},
                                 {"value", info.Revenue}});
}

// The handlers ignore the text that comes with the event and pass a fixed format label of their
// own. That label is what the service receives as "ad_format", so changing one splits the reported
// revenue between two names.
void KFFireBase::OnBannerRevenue(std::string, Ads::KFadInfo info) {
    SendImpression("BANNER", info);
}

void KFFireBase::OnInterRevenue(std::string, Ads::KFadInfo info) { SendImpression("INTER", info); }

void KFFireBase::OnRewardedRevenue(std::string, Ads::KFadInfo info) {
    SendImpression("REWARDED", info);
}

void KFFireBase::OnCrosspromoRevenue(std::string, Ads::KFadInfo info) {
    SendImpression("XPROMO", info);
}

void KFFireBase::OnMrecRevenue(std::string, Ads::KFadInfo info) { SendImpression("MREC", info); }

// Rewarded interstitials keep a label apart from both "REWARDED" and "INTER", so their revenue is
// not counted under either.
void KFFireBase::OnRvInterRevenue(std::string, Ads::KFadInfo info) {
    SendImpression("REWARDED_INTER", info);
}

}  // namespace KiteflySdk::Analytics
