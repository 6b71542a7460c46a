/*
 * Keeps a process-wide record of initialisations and activations in place of a real connection.
 * Init counts the call, sets the flag if allowed and then calls back; Reset returns the switch and
 * the counters to their first values.
 */
#include "sdk/vendors/FacebookSdk.h"

namespace Vendors {
namespace {

struct State {
    bool initialized = false;
    bool initSucceeds = true;
    int inits = 0;
    int activations = 0;
};

constinit State state{};

}  // namespace

bool FacebookSdk::IsInitialized() { return state.initialized; }

void FacebookSdk::Init(std::function<void()> onInitComplete,
                       std::function<void(bool)> /*onHideUnity*/) {
    // Counted even when the switch makes it fail, so InitCount gives attempts, not successes.
    ++state.inits;
    if (state.initSucceeds) state.initialized = true;
    // Runs last, so the callback can read IsInitialized for the outcome.
    if (onInitComplete) onInitComplete();
}

void FacebookSdk::ActivateApp() { ++state.activations; }

int FacebookSdk::ActivationCount() { return state.activations; }

int FacebookSdk::InitCount() { return state.inits; }

void FacebookSdk::SetInitSucceeds(bool succeeds) { state.initSucceeds = succeeds; }

void FacebookSdk::Reset() { state = State{}; }

eng::Json FacebookSdk::Describe() {
    eng::Json out = eng::Json::object();
    out["initialized"] = state.initialized;
    out["inits"] = state.inits;
    out["activations"] = state.activations;
    return out;
}

}  // namespace Vendors
