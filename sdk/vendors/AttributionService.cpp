/*
 * Checks a configuration, starts a process-wide service and writes the calls it accepts to the
 * "attribution" outbox. All methods share one State behind S(); Start must succeed before events,
 * ad revenue or consent are recorded, and until then those calls just raise a counter. Start also
 * compares the current network with the one saved in the data folder and, if they differ, posts
 * Deliver to the main thread, which saves, records and reports it. Reset returns to the stopped
 * state and voids reports still queued.
 */
#include "sdk/vendors/AttributionService.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "engine/base/log.h"
#include "engine/base/main_thread.h"
#include "engine/base/process_state.h"
#include "engine/platform/data_folder.h"
#include "sdk/vendors/VendorOutbox.h"

namespace Vendors {
namespace {

// Start compares against these words exactly, so case matters: "Sandbox" is refused.
constexpr std::array<std::string_view, 2> kEnvironments = {"sandbox", "production"};
constexpr std::array<std::string_view, 7> kLogLevels = {"verbose", "debug",  "info",    "warn",
                                                        "error",   "assert", "suppress"};

struct State {
    bool started = false;
    std::string environment;
    std::string logLevel;
    bool preinstallTracking = false;
    bool sendInBackground = false;
    std::optional<bool> partnerSharing;
    std::function<void(AttributionRecord)> attributionChanged;
    std::string network{AttributionService::kOrganic};
    int events = 0;
    int adRevenues = 0;
    int ignored = 0;  // calls made while stopped
    // A reset makes answers still queued for the main thread from before it void.
    std::uint64_t generation = 0;
};

// The first call creates the state and registers Reset with the process state; the static flag
// keeps that registration to one time however often S() is called.
State& S() {
    static State state;
    static const bool registered = [] {
        // Reset only: the scenario report shows what the service received through the
        // outboxes.
        eng::ProcessState::Register("AttributionService", &AttributionService::Reset);
        return true;
    }();
    (void)registered;
    return state;
}

template <std::size_t N>
bool OneOf(const std::array<std::string_view, N>& words, std::string_view word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// The network the service reported last for this data folder; empty when it never did or its
// memory cannot be read (then the attribution is simply reported again).
std::string ReportedNetwork() {
    const auto text = eng::ReadTextFile(eng::DataFolder::File(AttributionService::kStateFileName));
    if (!text) return {};
    const auto json = eng::ParseJson(*text, nullptr, 4);
    if (!json || !json->is_object()) return {};
    const auto it = json->find("network");
    // A missing or non-string "network" counts as never reported.
    return it != json->end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Runs later on the main thread, so it checks again that the service is started and that no Reset
// came in between. The network is read here and not when the task was posted: a SetNetwork call
// made between Start and this point is what gets saved and reported.
void Deliver(std::uint64_t generation) {
    State& s = S();
    if (!s.started || s.generation != generation) return;
    const AttributionRecord record{s.network};
    // Saved before the callback runs, so the next start in this data folder finds the same network
    // and stays silent.
    eng::WriteTextFileAtomic(eng::DataFolder::File(AttributionService::kStateFileName),
                             eng::DumpJson(eng::Json{{"network", record.network}}));
    VendorOutbox::Record(AttributionService::kVendor, "attribution",
                         eng::Json{{"network", record.network}});
    if (s.attributionChanged) s.attributionChanged(record);
}

}  // namespace

std::string AttributionService::Start(AttributionConfig config) {
    State& s = S();
    // A repeated start returns the same empty string as a successful one, and its configuration is
    // dropped, callback included.
    if (s.started) return {};
    if (config.appToken.empty()) return "no app token is set";
    if (!OneOf(kEnvironments, config.environment)) {
        return "the environment \"" + config.environment +
               "\" is neither \"sandbox\" nor \"production\"";
    }
    if (!OneOf(kLogLevels, config.logLevel)) {
        return "the log level \"" + config.logLevel +
               "\" is not one of verbose, debug, info, warn, error, assert, suppress";
    }
    // Set only after every check has passed, so a refused configuration leaves the state
    // untouched.
    s.started = true;
    s.environment = std::move(config.environment);
    s.logLevel = std::move(config.logLevel);
    s.preinstallTracking = config.preinstallTracking;
    s.sendInBackground = config.sendInBackground;
    s.attributionChanged = std::move(config.attributionChanged);
    // Reads from the state because the strings in config have been moved out by now.
    VendorOutbox::Record(kVendor, "start",
                         eng::Json{{"environment", s.environment},
                                   {"logLevel", s.logLevel},
                                   {"preinstallTracking", s.preinstallTracking},
                                   {"sendInBackground", s.sendInBackground}});
    // The real service learns the attribution from its servers, some time after the start.
    if (ReportedNetwork() != s.network) {
        const std::uint64_t generation = s.generation;
        eng::MainThread::Post([generation] { Deliver(generation); });
    }
    return {};
}

bool AttributionService::IsStarted() { return S().started; }

void AttributionService::SetPartnerSharingConsent(std::optional<bool> enabled) {
    State& s = S();
    if (!s.started) {
        ++s.ignored;
        return;
    }
    s.partnerSharing = enabled;
    // A withdrawn answer is recorded as JSON null, which keeps it distinct from false.
    VendorOutbox::Record(kVendor, "partner_sharing",
                         eng::Json{{"enabled", enabled ? eng::Json(*enabled) : eng::Json()}});
}

void AttributionService::TrackEvent(const AttributionEvent& event) {
    State& s = S();
    if (!s.started) {
        ++s.ignored;
        return;
    }
    if (event.token.empty()) {
        // The "suppress" level silences this warning. Either way the event is dropped without
        // raising the events or ignored counters.
        if (s.logLevel != "suppress") {
            eng::Log::Warning("Attribution service: an event without a token was not sent");
        }
        return;
    }
    eng::Json payload{{"token", event.token}};
    // The currency is recorded only together with a revenue; a currency on its own is left out.
    if (event.revenue) {
        payload["revenue"] = *event.revenue;
        payload["currency"] = event.currency;
    }
    ++s.events;
    VendorOutbox::Record(kVendor, "event", payload);
}

void AttributionService::TrackAdRevenue(const AdRevenueRecord& record) {
    State& s = S();
    if (!s.started) {
        ++s.ignored;
        return;
    }
    ++s.adRevenues;
    VendorOutbox::Record(kVendor, "ad_revenue",
                         eng::Json{{"source", record.source},
                                   {"revenue", record.revenue},
                                   {"currency", record.currency},
                                   {"network", record.network},
                                   {"adUnit", record.adUnit},
                                   {"placement", record.placement}});
}

// Posts no report by itself: a Deliver still queued picks the name up, otherwise the next
// effective Start compares it. Since Reset puts "Organic" back, a test calls Reset first, then
// SetNetwork, then Start.
void AttributionService::SetNetwork(std::string network) { S().network = std::move(network); }

void AttributionService::Reset() {
    State& s = S();
    // The counter must outlive the cleared state. If a report was posted under generation 3, Reset
    // moves on to 4 and Deliver(3) returns early; starting again from 0 could let an old report
    // match. The file in the data folder is not touched, so the reported network is still
    // remembered.
    const std::uint64_t generation = s.generation + 1;
    s = State{};
    s.generation = generation;
}

// Leaves out the preinstall and background switches, which appear in the "start" outbox record
// instead.
eng::Json AttributionService::Describe() {
    const State& s = S();
    return eng::Json{
        {"started", s.started},
        {"environment", s.environment},
        {"logLevel", s.logLevel},
        {"partnerSharing", s.partnerSharing ? eng::Json(*s.partnerSharing) : eng::Json()},
        {"events", s.events},
        {"adRevenues", s.adRevenues},
        {"ignored", s.ignored},
        {"network", s.network},
    };
}

}  // namespace Vendors
