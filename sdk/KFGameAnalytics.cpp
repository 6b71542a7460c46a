/*
 * Starts AnalyticsServiceB and forwards the game's events and paid ad impressions to it.
 * Initialize finds the service's scene object, hands it the trimmed keys, subscribes to
 * impressions, applies the player's consent and only then starts the service. The event methods
 * translate the SDK's enums through their names and are dropped with a warning while the static
 * isInit is false.
 */
#include "sdk/KFGameAnalytics.h"

#include <optional>

#include "engine/base/log.h"
#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/platform/device_info.h"
#include "sdk/KFGameAnalyticsSettings.h"
#include "sdk/KFMediation.h"
#include "sdk/KFTrackingAutorization.h"
#include "sdk/vendors/AnalyticsServiceB.h"
#include "sdk/vendors/AnalyticsServiceBObject.h"

namespace KiteflySdk::Analytics {
namespace {

using Vendors::AnalyticsServiceB;

// Strips whitespace at both ends, so a key pasted with a stray line break still works: " ab\n"
// gives "ab". Text of whitespace alone gives an empty result, which Initialize counts as a key
// that is not set.
std::string Trimmed(std::string_view text) {
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    // The last position is inclusive, hence the + 1: for " ab\n", first is 1 and last is 2, so 2
    // characters are taken.
    return std::string(text.substr(first, text.find_last_not_of(kSpace) - first + 1));
}

}  // namespace

KFGameAnalytics::KFGameAnalytics() {
    // The module's Describe shows the static beside its own state.
    eng::ProcessState::Register("KFGameAnalytics", &KFGameAnalytics::Reset);
}

eng::Json KFGameAnalytics::Describe() const {
    eng::Json out = KFAnalyticsAbstract::Describe();
    out["serviceStarted"] = isInit;
    return out;
}

void KFGameAnalytics::Reset() { isInit = false; }

void KFGameAnalytics::Initialize() {
    if (isInit) {
        eng::Log::Warning("KiteflySDK : GameAnalytics is already initialize");
        return;
    }
    // Set before anything can fail, so a start that ends below is not tried again until Reset.
    isInit = true;

    // Without this object there is nothing to receive the keys, so the start ends before any
    // setting or subscription is made.
    auto* object = engine().FindObjectOfType<Vendors::AnalyticsServiceBObject>(true);
    if (object == nullptr) {
        // The service's own error; it ends this start only, never the chain.
        LogError(std::string(AnalyticsServiceB::kMissingObjectError));
        InitializationCompleted(false);
        return;
    }

    const KFGameAnalyticsSettings settings = KFGameAnalyticsSettings::Load();
    const std::string gameKey = Trimmed(settings.gameAnalyticsAndroidGameKey);
    const std::string secretKey = Trimmed(settings.gameAnalyticsAndroidSecretKey);
    const std::string platform = eng::DeviceInfo::PlatformName();
    object->SetPlatformKeys(platform, gameKey, secretKey, eng::DeviceInfo::AppVersion());

    object->infoLogEditor = false;
    object->infoLogBuild = false;
    object->submitFpsAverage = true;
    object->submitFpsCritical = true;
    SubscribeImpressionListener();
    // Applied before the service starts, so it never runs with a submission setting other than the
    // player's answer.
    AnalyticsServiceB::SetEnabledEventSubmission(
        TrackingAutorization::KFTrackingAutorization::isAnalyticsTrackingAccepted());
    AnalyticsServiceB::Initialize(platform);

    // A missing key does not stop the service from being initialised above; it makes the reported
    // result a failure.
    const bool keysSet = !gameKey.empty() && !secretKey.empty();
    if (!keysSet) {
        LogError("The " + platform + " game key or secret key is not set in " +
                 std::string(KFGameAnalyticsSettings::path) + ": no event is sent to this service");
    }
    // In the editor the start is reported as failed even with both keys set.
    InitializationCompleted(!eng::DeviceInfo::IsEditor() && keysSet);
}

void KFGameAnalytics::SubscribeImpressionListener() {
    // The service's impression listener hears the ad network's paid impressions from now on,
    // that is, only once the player's answer is known.
    AnalyticsServiceB::SubscribeImpressionRevenue();
    // The service's own subscription above is repeated on each call, but the module's handlers are
    // added once per instance. Without this guard, a start after Reset would report every
    // impression twice.
    if (listening_) return;
    listening_ = true;
    using Ads::KFMediation;
    KFMediation::OnInterAdRevenuePaidEvent.Subscribe(this, &KFGameAnalytics::OnImpression);
    KFMediation::OnBannerAdRevenuePaidEvent.Subscribe(this, &KFGameAnalytics::OnImpression);
    KFMediation::OnRewardedAdRevenuePaidEvent.Subscribe(this, &KFGameAnalytics::OnImpression);
    KFMediation::OnCrosspromoAdRevenuePaidEvent.Subscribe(this, &KFGameAnalytics::OnImpression);
    KFMediation::OnMrecAdRevenuePaidEvent.Subscribe(this, &KFGameAnalytics::OnImpression);
    KFMediation::OnRvInterAdRevenuePaidEvent.Subscribe(this, &KFGameAnalytics::OnImpression);
}

// Needs no Initialised check of its own, because the subscription is made from Initialize after
// isInit is set.
void KFGameAnalytics::OnImpression(std::string format, Ads::KFadInfo info) {
    AnalyticsServiceB::ImpressionRevenue(format, info.NetworkName, info.AdUnitIdentifier,
                                         info.Placement, info.Revenue);
}

bool KFGameAnalytics::Initialised() const {
    if (!isInit) eng::Log::Warning("KiteflySDK : GameAnalytics is not initialize");
    return isInit;
}

void KFGameAnalytics::ProgressionEvent(LevelStatus statusKF, const std::string& level,
                                       const std::string& subLevel, int score) {
    if (!Initialised()) return;
    // The default score of -1 means "no score" and is sent as an absent value, while a score of 0
    // is sent as 0.
    AnalyticsServiceB::AddProgressionEvent(
        AnalyticsServiceB::ProgressionStatusFromName(ToString(statusKF)), level, subLevel,
        score == -1 ? std::nullopt : std::optional<int>(score));
}

void KFGameAnalytics::DesignEventSimple(const std::string& eventId, float eventValue) {
    if (!Initialised()) return;
    AnalyticsServiceB::AddDesignEvent(eventId, eventValue);
}

void KFGameAnalytics::DesignEventDictio(const std::string& eventId,
                                        const KFValueTable& customFields, float eventValue) {
    if (!Initialised()) return;
    // The custom fields are sent along as JSON, unlike in the simple form.
    AnalyticsServiceB::AddDesignEvent(eventId, eventValue, ToJson(customFields));
}

void KFGameAnalytics::AdEvent(AdAction adAction, AdType adType, const std::string& adSdkName,
                              const std::string& adPlacement) {
    if (!Initialised()) return;
    AnalyticsServiceB::AddAdEvent(AnalyticsServiceB::AdActionFromName(ToString(adAction)),
                                  AnalyticsServiceB::AdTypeFromName(ToString(adType)), adSdkName,
                                  adPlacement);
}

}  // namespace KiteflySdk::Analytics
