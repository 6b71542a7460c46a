#pragma once
// Process-wide shared statics (the hub's blackboard, SDK facades, level statics) register a
// reset here, and optionally a describe function for the scenario report. ResetProcessState()
// makes a test start as if the process were new.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

using Json = nlohmann::ordered_json;

class ProcessState {
public:
    // Registering a name twice replaces the earlier entry (registration is idempotent).
    static void Register(const std::string& name, std::function<void()> reset,
                         std::function<Json()> describe = {});
    static Json DescribeAll();  // {"Name": {...}} for every entry with a describe function
    static void ResetAll();
};

// Resets every registered static, the log, the main-thread queue, haptics, sound, the key-value
// store (back to an empty in-memory one) and the wall clock (back to the system clock).
void ResetProcessState();

}  // namespace eng
