/*
 * Turns progression, design, ad and revenue events into JSON and records them in an outbox, with a
 * single process-wide state deciding what passes. Each event ends in Send, which drops and counts
 * it unless Initialize has succeeded and submission is enabled. Revenue events must first pass a
 * second gate, opened by SubscribeImpressionRevenue. The name tables translate between enum values
 * and the text used in the payloads.
 */
#include "sdk/vendors/AnalyticsServiceB.h"

#include <array>
#include <utility>

#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/platform/text_format.h"
#include "sdk/vendors/AnalyticsServiceBObject.h"
#include "sdk/vendors/VendorOutbox.h"

namespace Vendors {
namespace {

struct State {
    bool initialized = false;
    bool submissionEnabled = true;
    bool listening = false;
    int sent = 0;
    int dropped = 0;
};

constinit State state{};

void Register() {
    // Reset only: what it sent is in its outbox, which the report lists on its own.
    eng::ProcessState::Register("AnalyticsServiceB", &AnalyticsServiceB::Reset);
}

void Send(std::string_view kind, eng::Json payload) {
    if (!state.initialized || !state.submissionEnabled) {
        ++state.dropped;
        return;
    }
    ++state.sent;
    VendorOutbox::Record(AnalyticsServiceB::kVendor, kind, payload);
}

// A float as the service writes it: its shortest text, so 0.1f stays 0.1.
double Number(float value) {
    // Widening 0.1f directly would give about 0.1000000015; going through the shortest text gives
    // the double nearest 0.1. Plain widening remains the fallback if that text does not parse.
    return eng::ParseNumber(eng::FormatShortestFloat(value)).value_or(static_cast<double>(value));
}

// Positions in these three tables must match the enumerators' order in the header, because the
// index is the enum value: "Complete" at 2 is ProgressionStatus::Complete. Entry 0 must stay
// "Undefined", the fallback in both directions.
constexpr std::array kStatusNames = {"Undefined", "Start", "Complete", "Fail"};
constexpr std::array kActionNames = {"Undefined",      "Clicked", "Show",  "FailedShow",
                                     "RewardReceived", "Request", "Loaded"};
constexpr std::array kTypeNames = {"Undefined",    "Video",     "RewardedVideo", "Playable",
                                   "Interstitial", "OfferWall", "Banner"};

// The match is exact and case-sensitive: "FailedShow" gives 3, while "failedshow" gives 0. E is
// named by the caller, since it cannot be deduced from the arguments.
template <class E, std::size_t N>
E FromName(const std::array<const char*, N>& names, std::string_view name) {
    for (std::size_t i = 0; i < N; ++i) {
        if (name == names[i]) return static_cast<E>(i);
    }
    return static_cast<E>(0);
}

// A value outside the table, including a negative one that wraps to a huge index, is named
// "Undefined" instead of reading past the end.
template <class E, std::size_t N>
std::string NameOf(const std::array<const char*, N>& names, E value) {
    const auto i = static_cast<std::size_t>(value);
    return i < N ? names[i] : names[0];
}

}  // namespace

AnalyticsServiceB::ProgressionStatus AnalyticsServiceB::ProgressionStatusFromName(
    std::string_view name) {
    return FromName<ProgressionStatus>(kStatusNames, name);
}

AnalyticsServiceB::AdAction AnalyticsServiceB::AdActionFromName(std::string_view name) {
    return FromName<AdAction>(kActionNames, name);
}

AnalyticsServiceB::AdType AnalyticsServiceB::AdTypeFromName(std::string_view name) {
    return FromName<AdType>(kTypeNames, name);
}

std::string AnalyticsServiceB::Name(ProgressionStatus status) {
    return NameOf(kStatusNames, status);
}

std::string AnalyticsServiceB::Name(AdAction action) { return NameOf(kActionNames, action); }

std::string AnalyticsServiceB::Name(AdType type) { return NameOf(kTypeNames, type); }

void AnalyticsServiceB::SetEnabledEventSubmission(bool enabled) {
    Register();
    state.submissionEnabled = enabled;
}

void AnalyticsServiceB::SubscribeImpressionRevenue() {
    Register();
    // May be set before or after Initialize. It opens only the revenue gate; Send still applies
    // its own checks.
    state.listening = true;
}

bool AnalyticsServiceB::Initialize(std::string_view platform) {
    Register();
    eng::Engine* engine = eng::Engine::Current();
    const auto* object = engine ? engine->FindObjectOfType<AnalyticsServiceBObject>(true) : nullptr;
    const auto* keys = object ? object->FindPlatform(platform) : nullptr;
    // A failed call leaves the state as it was, so after an earlier success IsInitialized stays
    // true even though this returns false.
    if (keys == nullptr || keys->gameKey.empty() || keys->secretKey.empty()) return false;
    // Must precede the "start" event, which Send would otherwise drop. With submission disabled
    // that event is still dropped, yet the service counts as started and the call returns true.
    // Each further successful call sends another "start".
    state.initialized = true;
    // The keys stay with the service: the outbox shows what it would send, not its credentials.
    Send("start", {{"platform", platform}, {"build", keys->build}});
    return true;
}

bool AnalyticsServiceB::IsInitialized() { return state.initialized; }

void AnalyticsServiceB::AddProgressionEvent(ProgressionStatus status,
                                            std::string_view progression01,
                                            std::string_view progression02,
                                            std::optional<int> score) {
    eng::Json payload = {{"status", Name(status)},
                         {"progression01", progression01},
                         {"progression02", progression02}};
    // Without a score the key is left out altogether, so a real score of 0 stays distinct from
    // none.
    if (score) payload["score"] = *score;
    Send("progression", std::move(payload));
}

void AnalyticsServiceB::AddDesignEvent(std::string_view eventId, float value) {
    Send("design", {{"eventId", eventId}, {"value", Number(value)}});
}

void AnalyticsServiceB::AddDesignEvent(std::string_view eventId, float value,
                                       const eng::Json& customFields) {
    Send("design", {{"eventId", eventId}, {"value", Number(value)}, {"fields", customFields}});
}

void AnalyticsServiceB::AddAdEvent(AdAction action, AdType type, std::string_view sdkName,
                                   std::string_view placement) {
    Send("ad", {{"action", Name(action)},
                {"type", Name(type)},
                {"sdkName", sdkName},
                {"placement", placement}});
}

void AnalyticsServiceB::ImpressionRevenue(std::string_view format, std::string_view network,
                                          std::string_view adUnit, std::string_view placement,
                                          double revenue) {
    // Returning here counts the impression as dropped once; past this point Send does the
    // counting, so no impression is counted twice.
    if (!state.listening) {
        ++state.dropped;
        return;
    }
    Send("impression", {{"format", format},
                        {"network", network},
                        {"adUnit", adUnit},
                        {"placement", placement},
                        {"revenue", revenue}});
}

// Clears the subscription along with the start, so both calls are needed again before revenue is
// recorded.
void AnalyticsServiceB::Reset() { state = State{}; }

eng::Json AnalyticsServiceB::Describe() {
    eng::Json out = eng::Json::object();
    out["initialized"] = state.initialized;
    out["submissionEnabled"] = state.submissionEnabled;
    out["listening"] = state.listening;
    // Includes the "start" event: a successful Initialize and one design event give 2 when
    // submission is enabled.
    out["sent"] = state.sent;
    out["dropped"] = state.dropped;
    return out;
}

}  // namespace Vendors
