/*
 * Feeds the attribution service with retention days, rewarded-ad milestones and ad revenue, and
 * keeps the run counters in Prefs. InitializeCallbacks subscribes to the consent signal and the
 * mediation's revenue hooks; impressions arriving before Initialize wait in pooled_. Initialize
 * starts the service, passes on the consent, updates the saved counters and only then empties the
 * pool, because the update sets the rewarded-ad count to zero. If the service refuses to start,
 * the counters are still kept and nothing is sent. Update then saves the play time as whole
 * seconds pass.
 */
#include "sdk/KFAdjust.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "engine/base/log.h"
#include "engine/base/process_state.h"
#include "engine/core/ref.h"
#include "engine/platform/prefs.h"
#include "sdk/KFAnalytics.h"
#include "sdk/KFMMP.h"
#include "sdk/KFMediation.h"
#include "sdk/KFSettingsAsset.h"
#include "sdk/KFTrackingAutorization.h"
#include "sdk/vendors/AttributionService.h"

namespace KiteflySdk::MMP {
namespace {

using eng::Prefs;

// Pairs a field name in the asset with the member it fills, so FromJson can read the text settings
// in one loop.
struct TextField {
    std::string_view name;
    std::string KFAdjustSettings::*member;
};

// A new text setting needs its member and a row here; without the row the asset's value is ignored
// without a message.
constexpr TextField kTextFields[] = {
    {"version", &KFAdjustSettings::version},
    {"AppToken", &KFAdjustSettings::AppToken},
    {"logLevel", &KFAdjustSettings::logLevel},
    {"environment", &KFAdjustSettings::environment},
    {"AdjustEventInterID", &KFAdjustSettings::AdjustEventInterID},
    {"AdjustEventRewardedID", &KFAdjustSettings::AdjustEventRewardedID},
    {"AdjustTokenRet1", &KFAdjustSettings::AdjustTokenRet1},
    {"AdjustTokenRet3", &KFAdjustSettings::AdjustTokenRet3},
    {"AdjustTokenRet5", &KFAdjustSettings::AdjustTokenRet5},
    {"AdjustTokenRet7", &KFAdjustSettings::AdjustTokenRet7},
};

void Malformed(std::string_view source, std::string_view field, std::string_view expected) {
    eng::Log::Error("Settings asset " + std::string(source) + ": \"" + std::string(field) +
                    "\" must be " + std::string(expected) + "; its default is used");
}

// Whole days from `from` to `to`, truncated toward zero (a clock set back gives a negative
// count).
int WholeDays(const eng::DateTime& from, const eng::DateTime& to) {
    // Counts spans of 24 hours, not calendar dates: 47 hours give 1, 23:00 to 01:00 the next night
    // gives 0, and 30 hours backwards give -1. The clamp comes before the cast because converting
    // a double outside the range of int is undefined.
    const double days = std::trunc(eng::DifferenceSeconds(to, from) / 86400.0);
    return static_cast<int>(
        std::clamp(days, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// A saved text quoted in a log line: long garbage is cut.
std::string Quote(const std::string& text) {
    constexpr std::size_t kMax = 40;
    return "\"" + (text.size() <= kMax ? text : text.substr(0, kMax) + "...") + "\"";
}

}  // namespace

KFAdjustSettings KFAdjustSettings::Load() {
    KFAdjustSettings out;
    if (const auto asset = KFSettingsAsset::Load(path)) {
        out = FromJson(*asset, KFSettingsAsset::FileFor(path).string());
    }
    // A variable that is set but empty still wins, and leaves the app token empty.
    if (const char* token = std::getenv(kAppTokenVariable)) out.AppToken = token;
    return out;
}

KFAdjustSettings KFAdjustSettings::FromJson(const eng::Json& asset, std::string_view source) {
    KFAdjustSettings out;
    // An asset that is not an object gives the defaults without a message.
    if (!asset.is_object()) return out;
    for (const TextField& field : kTextFields) {
        const auto it = asset.find(std::string(field.name));
        if (it == asset.end()) continue;
        if (it->is_string()) {
            out.*field.member = it->get<std::string>();
        } else {
            Malformed(source, field.name, "a text");
        }
    }
    if (const auto it = asset.find("sendInBackground"); it != asset.end()) {
        if (it->is_boolean()) {
            out.sendInBackground = it->get<bool>();
        } else {
            Malformed(source, "sendInBackground", "true or false");
        }
    }
    // The asset counts from 1 and the array from 0: i = 0 reads "nbRV1" and "nbRV1Token". Count
    // and token are read separately, so a malformed one does not discard the other.
    for (int i = 0; i < kMilestones; ++i) {
        const std::string count = "nbRV" + std::to_string(i + 1);
        const std::string token = count + "Token";
        if (const auto it = asset.find(count); it != asset.end()) {
            // The range is tested as long long before the value is read as int: 3000000000 is
            // reported as malformed instead of being narrowed to some other count.
            if (it->is_number_integer() && it->get<long long>() >= 0 &&
                it->get<long long>() <= INT_MAX) {
                out.nbRV[i].count = it->get<int>();
            } else {
                Malformed(source, count, "a whole number of rewarded ads, 0 or more");
            }
        }
        if (const auto it = asset.find(token); it != asset.end()) {
            if (it->is_string()) {
                out.nbRV[i].token = it->get<std::string>();
            } else {
                Malformed(source, token, "a text");
            }
        }
    }
    return out;
}

KFAdjust::KFAdjust() : settings_(KFAdjustSettings::Load()) {}

// Shows the state and not settings_, which holds the app token.
eng::Json KFAdjust::Describe() const {
    return {{"initialized", initialized_},
            {"started", started_},
            {"daysSinceFirstConnection", daysSinceFirstConnection},
            {"daysSinceLastConnection", daysSinceLastConnection},
            {"nbSessionToday", nbSessionToday},
            {"nbRV", nbRV},
            {"pooledImpressions", pooled_.size()},
            {"sessionSeconds", writtenSeconds_}};
}

void KFAdjust::Reset() { _subscribed = false; }

void KFAdjust::InitializeCallbacks() {
    eng::ProcessState::Register("KFAdjust", &KFAdjust::Reset);
    KFMMP::Initialisation.Subscribe(this, &KFAdjust::Initialize);

    using Ads::KFMediation;
    struct RevenueHook {
        Hook<std::string, Ads::KFadInfo>& hook;
        std::string_view kind;
    };
    const RevenueHook hooks[] = {
        {KFMediation::OnInterAdRevenuePaidEvent, "INTER"},
        {KFMediation::OnBannerAdRevenuePaidEvent, "BANNER"},
        {KFMediation::OnRewardedAdRevenuePaidEvent, "REWARDED"},
        {KFMediation::OnCrosspromoAdRevenuePaidEvent, "XPROMO"},
        {KFMediation::OnMrecAdRevenuePaidEvent, "MREC"},
        {KFMediation::OnRvInterAdRevenuePaidEvent, "REWARDED_INTER"},
    };
    for (const RevenueHook& entry : hooks) {
        // Each hook reports its own kind of impression, whatever word it carries.
        eng::Ref<KFAdjust> self(this);
        // The callback may outlive this loop: it copies kind, a view of a string literal that
        // stays valid, and checks self before use in case the module is gone.
        entry.hook.Subscribe(
            [self, kind = entry.kind](std::string /*format*/, Ads::KFadInfo info) {
                if (self) self->OnRevenue(kind, std::move(info));
            },
            this);
    }
    _subscribed = true;
}

// The order matters: started_ must be known before UpdateRetention, which may send an event, and
// initialized_ is set before the pool is emptied, so that a new impression is no longer added to
// it.
void KFAdjust::Initialize() {
    // The attribution area starts once per process; a second start would count the run again.
    if (initialized_) return;
    Log("Initiallization started");

    Vendors::AttributionConfig config;
    config.appToken = settings_.AppToken;
    config.environment = settings_.environment;
    config.logLevel = settings_.logLevel;
    config.preinstallTracking = true;
    config.sendInBackground = settings_.sendInBackground;
    eng::Ref<KFAdjust> self(this);
    config.attributionChanged = [self](Vendors::AttributionRecord attribution) {
        if (self) self->OnAttributionChanged(attribution);
    };
    const std::string problem = Vendors::AttributionService::Start(std::move(config));
    // Start answers with an empty text on success and with the reason otherwise.
    started_ = problem.empty();
    if (started_) {
        // Set before the retention event and the pooled impressions go out, so the service already
        // knows the player's choice when they reach it.
        Vendors::AttributionService::SetPartnerSharingConsent(
            TrackingAutorization::KFTrackingAutorization::HasFullConsent());
    } else {
        // Names the places to look at: with no app token both the variable and the asset,
        // otherwise the asset alone. The token itself is not logged.
        const std::string where = settings_.AppToken.empty()
                                      ? std::string(KFAdjustSettings::kAppTokenVariable) + " or " +
                                            std::string(KFAdjustSettings::path)
                                      : std::string(KFAdjustSettings::path);
        LogError("The attribution service did not start: " + problem + " (" + where + ")");
    }

    // Runs even when the service did not start, so the dates and counters in Prefs stay up to
    // date.
    UpdateRetention();
    initialized_ = true;

    // The run's counters are set: impressions that came early can be counted and sent now.
    auto pooled = std::move(pooled_);
    pooled_.clear();
    for (const auto& [kind, info] : pooled) ReportRevenue(kind, info);
}

void KFAdjust::UpdateRetention() {
    const eng::DateTime now = eng::NowLocal();
    const std::string nowText = eng::FormatGeneral(now);

    if (const auto first = ReadDate(kDateFirstCoKey)) {
        daysSinceFirstConnection = WholeDays(*first, now);
        // Only the exact day matches: a player who stays away on day 3 and returns on day 4 gets
        // no late event for day 3.
        switch (daysSinceFirstConnection) {
            case 1: SendRetention(1, "AdjustTokenRet1", settings_.AdjustTokenRet1); break;
            case 3: SendRetention(3, "AdjustTokenRet3", settings_.AdjustTokenRet3); break;
            case 5: SendRetention(5, "AdjustTokenRet5", settings_.AdjustTokenRet5); break;
            case 7: SendRetention(7, "AdjustTokenRet7", settings_.AdjustTokenRet7); break;
            default: break;
        }
    } else {
        // A date that could not be read starts the count again from now; the play time
        // already saved is kept.
        if (!Prefs::HasKey(kDateFirstCoKey)) Prefs::SetInt(kPlaytimeKey, 0);
        Prefs::SetString(kDateFirstCoKey, nowText);
        daysSinceFirstConnection = 0;
    }

    // The old date must be read before now is written over it, or the difference would come out as
    // zero on each run.
    const auto last = ReadDate(kDateLastCoKey);
    Prefs::SetString(kDateLastCoKey, nowText);
    daysSinceLastConnection = last ? WholeDays(*last, now) : 0;

    // With 2 saved and the last run 5 hours ago the count becomes 3; after 25 hours it starts
    // again at 0. The first run of a day is therefore 0, not 1. An unreadable last date gives a
    // difference of 0, so the count goes on.
    if (Prefs::HasKey(kNbSessionKey) && daysSinceLastConnection == 0) {
        const int saved = Prefs::GetInt(kNbSessionKey);
        nbSessionToday = saved < INT_MAX ? saved + 1 : saved;
    } else {
        nbSessionToday = 0;
    }
    Prefs::SetInt(kNbSessionKey, nbSessionToday);

    // Milestones count the ads of one run, so the saved count starts again here. A key that does
    // not exist yet is left absent until the first rewarded ad.
    if (Prefs::HasKey(kNbRVKey)) Prefs::SetInt(kNbRVKey, 0);
    nbRV = 0;
    Prefs::SetInt(kSessionLenghtKey, 0);
    if (_subscribed) Log("Ignoring duplicate adjust max subscription");

    counting_ = true;
    sessionSeconds_ = 0.0;
    writtenSeconds_ = 0;
    // Read once per run as the base that WritePlayTime adds to. A negative saved value is taken as
    // 0.
    playtimeBefore_ = std::max(0, Prefs::GetInt(kPlaytimeKey));
}

void KFAdjust::SendRetention(int day, std::string_view flagKey, const std::string& token) {
    if (Prefs::HasKey(flagKey)) return;
    // The flag says the day's event was sent: a service that never started got nothing.
    if (!started_) return;
    // The flag stays in Prefs, so further runs on the same day do not send the event again. After
    // a failed start it is not set, and a later run that day can still send it.
    Prefs::SetInt(flagKey, day);
    TrackEvent(token);
}

std::optional<eng::DateTime> KFAdjust::ReadDate(std::string_view key) const {
    if (!Prefs::HasKey(key)) return std::nullopt;
    const std::string text = Prefs::GetString(key);
    // Read as local time because it is compared with NowLocal. The text was written by
    // FormatGeneral, so the two formats must stay matched.
    if (auto date = eng::ParseGeneral(text, eng::DateTime::Kind::Local)) return date;
    LogWarning("The saved \"" + std::string(key) + "\" is not a date (" + Quote(text) +
               "): it is taken as absent and replaced by now");
    return std::nullopt;
}

void KFAdjust::OnRevenue(std::string_view kind, Ads::KFadInfo info) {
    // Tests initialized_ and not started_: after a failed start impressions go on to be counted,
    // where otherwise they would pile up in the pool.
    if (!initialized_) {
        pooled_.emplace_back(std::string(kind), std::move(info));
        return;
    }
    ReportRevenue(kind, info);
}

// Interstitial and rewarded ads also send an event of their own; the other kinds report only their
// revenue. The events carry 0.0 because the amount itself goes through TrackAdRevenue below.
void KFAdjust::ReportRevenue(std::string_view kind, const Ads::KFadInfo& info) {
    if (kind == "INTER") {
        TrackEvent(settings_.AdjustEventInterID, 0.0);
    } else if (kind == "REWARDED") {
        // The count is raised and saved before any check of started_, so it holds even when
        // nothing can be sent. At INT_MAX it stays there instead of overflowing.
        const int saved = Prefs::GetInt(kNbRVKey);
        nbRV = saved < INT_MAX ? saved + 1 : saved;
        Prefs::SetInt(kNbRVKey, nbRV);
        TrackEvent(settings_.AdjustEventRewardedID, 0.0);
        for (const auto& milestone : settings_.nbRV) {
            // Equality sends a milestone when it is reached and not on later ads: with counts 5
            // and 10, the fifth ad sends the first token and the sixth sends none. If two
            // milestones share a count, only the earlier one is sent. The counter is raised before
            // the test, so starting from 0 the first value compared is 1.
            if (nbRV == milestone.count) {
                TrackEvent(milestone.token);
                break;
            }
        }
    }
    if (!started_) return;
    Vendors::AttributionService::TrackAdRevenue({.source = std::string(kRevenueSource),
                                                 .revenue = info.Revenue,
                                                 .currency = std::string(kCurrency),
                                                 .network = info.NetworkName,
                                                 .adUnit = info.AdUnitIdentifier,
                                                 .placement = info.Placement});
}

void KFAdjust::TrackEvent(const std::string& token, std::optional<double> revenue) {
    if (!started_) return;
    Vendors::AttributionService::TrackEvent(
        {.token = token, .revenue = revenue, .currency = revenue ? std::string(kCurrency) : ""});
}

void KFAdjust::OnAttributionChanged(const Vendors::AttributionRecord& attribution) {
    Log("Attribution changed");
    // The network is part of the event name, so each network gives a separate design event; the
    // value 0 carries nothing.
    Analytics::KFAnalytics::NewDesignEvent("NetworkAttribution:" + attribution.network, 0.0f);
}

void KFAdjust::Update() {
    if (!counting_ || paused_) return;
    // Unscaled time keeps the count in real seconds when the game slows down or stops its own
    // clock.
    sessionSeconds_ += time().UnscaledDeltaTime();
    const int whole = static_cast<int>(std::min(std::floor(sessionSeconds_), double{INT_MAX}));
    // Saves only when the whole second changes, not on every frame: going from 2.98 to 3.01 writes
    // 3, and the next frame at 3.03 writes nothing.
    if (whole != writtenSeconds_) {
        writtenSeconds_ = whole;
        WritePlayTime();
    }
}

// Only stops the counting; the fraction of a second already gathered is kept for when the app
// resumes.
void KFAdjust::OnApplicationPause(bool paused) { paused_ = paused; }

void KFAdjust::WritePlayTime() {
    Prefs::SetInt(kSessionLenghtKey, writtenSeconds_);
    // Adds to the base read at the start of the run, so repeated writes do not count seconds
    // twice: a base of 100 gives 107 after 7 seconds and 108 after 8. The sum is made in long long
    // and capped, since two ints may exceed INT_MAX.
    const long long total = static_cast<long long>(playtimeBefore_) + writtenSeconds_;
    Prefs::SetInt(kPlaytimeKey, static_cast<int>(std::min<long long>(total, INT_MAX)));
}

}  // namespace KiteflySdk::MMP
