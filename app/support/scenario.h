#pragma once
// The scenario runner: plays a scripted run of the game headless and reports what happened.
// The format is documented in docs/scenarios.md.
#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/platform/json.h"

namespace app {

// A scenario that cannot be read or run as written (bad JSON, an unknown step, a button or
// object that does not exist). Its message is one line.
class ScenarioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ScenarioOptions {
    std::filesystem::path dataDir;  // where the store and every written file live
};

// Runs the scenario and returns the report. Throws ScenarioError, also for a number out of its
// field's range and for a run of more than 1,000,000 frames or 100,000 steps; names in its
// message are cut short.
eng::Json RunScenario(const eng::Json& scenario, const ScenarioOptions& options);

// Parses the scenario file; throws ScenarioError naming the file.
eng::Json ReadScenarioFile(const std::filesystem::path& path);

}  // namespace app
