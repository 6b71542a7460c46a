/*
 * Keeps one process-wide list of calls behind static functions. Add appends only while recording
 * is on, and switching it off keeps what was gathered. Entries hands out a copy, which later calls
 * do not change.
 */
#include "sdk/KFCallRecord.h"

#include <array>
#include <charconv>
#include <cmath>
#include <utility>

namespace KiteflySdk {
namespace {

struct RecordState {
    bool enabled = false;
    eng::Json entries = eng::Json::array();
};

RecordState& State() {
    // Built on first use, so callers need not care about static initialisation order.
    static RecordState state;
    return state;
}

}  // namespace

void KFCallRecord::Enable(bool on) { State().enabled = on; }

bool KFCallRecord::Enabled() { return State().enabled; }

void KFCallRecord::Add(std::string_view hook, eng::Json args) {
    auto& state = State();
    if (!state.enabled) return;
    eng::Json entry = eng::Json::object();
    entry["hook"] = std::string(hook);
    entry["args"] = std::move(args);
    state.entries.push_back(std::move(entry));
}

eng::Json KFCallRecord::Entries() { return State().entries; }

// Leaves recording on or off as it was, unlike Reset.
void KFCallRecord::Clear() { State().entries = eng::Json::array(); }

void KFCallRecord::Reset() { State() = RecordState{}; }

eng::Json KFCallRecord::Callback(bool present) {
    return present ? eng::Json("callback") : eng::Json(nullptr);
}

eng::Json KFCallRecord::Number(float value) {
    // JSON has no NaN or infinity; the writer would print null for them anyway.
    if (!std::isfinite(value)) return nullptr;
    // Goes through text because a direct cast would expose the float's rounding: 0.7f prints as
    // "0.7" and is read back as the double 0.7, not 0.699999988. The shortest form of a float fits
    // easily in 32 characters.
    std::array<char, 32> buffer{};
    const auto printed = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    double widened = 0.0;
    std::from_chars(buffer.data(), printed.ptr, widened);
    return widened;
}

}  // namespace KiteflySdk
