/*
 * Passes analytics events to an outbox, or counts them as dropped, depending on one process-wide
 * state. The LogEvent overloads only differ in how they build the JSON parameters; all end in
 * Send, which applies the gate. Events pass only after CheckDependencies has succeeded once and
 * while collection is enabled.
 */
#include "sdk/vendors/AnalyticsServiceA.h"

#include <thread>
#include <utility>

#include "engine/base/process_state.h"
#include "sdk/vendors/VendorOutbox.h"

namespace Vendors {
namespace {

struct State {
    bool dependenciesAvailable = true;
    bool ready = false;  // a check found the dependencies
    bool collectionEnabled = true;
    int checks = 0;
    int logged = 0;
    int dropped = 0;
};

constinit State state{};

void Register() {
    // Reset only: what it sent is in its outbox, which the report lists on its own.
    eng::ProcessState::Register("AnalyticsServiceA", &AnalyticsServiceA::Reset);
}

void Send(std::string_view name, eng::Json params) {
    if (!state.ready || !state.collectionEnabled) {
        ++state.dropped;
        return;
    }
    ++state.logged;
    VendorOutbox::Record(AnalyticsServiceA::kVendor, "event",
                         {{"name", name}, {"params", std::move(params)}});
}

}  // namespace

void AnalyticsServiceA::CheckDependencies(DependencyAnswer answer) {
    Register();
    ++state.checks;
    const DependencyStatus status = state.dependenciesAvailable
                                        ? DependencyStatus::Available
                                        : DependencyStatus::UnavailableMissing;
    // Once true it stays true until Reset: a later check that answers UnavailableMissing does not
    // stop events. It is set before the answer runs, so the callback can already log.
    state.ready = state.ready || status == DependencyStatus::Available;
    if (!answer) return;
    std::thread worker([answer = std::move(answer), status] { answer(status); });
    // Blocks the caller until the answer has run, so the two threads do not use the state at the
    // same time. An answer that waits for the calling thread would hang both.
    worker.join();
}

void AnalyticsServiceA::SetAnalyticsCollectionEnabled(bool enabled) {
    Register();
    state.collectionEnabled = enabled;
}

void AnalyticsServiceA::LogEvent(std::string_view name, std::string_view parameter,
                                 std::string_view value) {
    eng::Json params = eng::Json::object();
    params[std::string(parameter)] = value;
    Send(name, std::move(params));
}

void AnalyticsServiceA::LogEvent(std::string_view name, std::string_view parameter, double value) {
    eng::Json params = eng::Json::object();
    params[std::string(parameter)] = value;
    Send(name, std::move(params));
}

void AnalyticsServiceA::LogEvent(std::string_view name, const std::vector<Parameter>& parameters) {
    eng::Json params = eng::Json::object();
    for (const auto& [key, value] : parameters) {
        // Keeps each value as text or number, as the variant holds it. A repeated name overwrites
        // the earlier value, and an empty list still sends an event.
        std::visit([&, &key = key](const auto& v) { params[key] = v; }, value);
    }
    Send(name, std::move(params));
}

void AnalyticsServiceA::SetDependenciesAvailable(bool available) {
    Register();
    state.dependenciesAvailable = available;
}

// Also makes the dependencies available again and turns collection back on.
void AnalyticsServiceA::Reset() { state = State{}; }

eng::Json AnalyticsServiceA::Describe() {
    eng::Json out = eng::Json::object();
    out["checks"] = state.checks;
    out["ready"] = state.ready;
    out["collectionEnabled"] = state.collectionEnabled;
    out["logged"] = state.logged;
    out["dropped"] = state.dropped;
    return out;
}

}  // namespace Vendors
