// The scenario runner on any file: it reads and plays it, or refuses it with one ScenarioError
// of one line. A scenario may ask for a million frames; the target plays only short ones (a
// few frames in all) and reads the rest without playing them, so each input takes moments.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "app/support/scenario.h"
#include "engine/base/process_state.h"
#include "fuzz_support.h"

namespace {

constexpr double kMostFrames = 2.0;
constexpr std::size_t kMostSteps = 8;

// Frames the steps ask for, as far as the numbers can be read; the runner judges them.
bool Short(const eng::Json& scenario) {
    const auto steps = scenario.find("steps");
    if (steps == scenario.end() || !steps->is_array()) return true;
    if (steps->size() > kMostSteps) return false;
    const auto fps = scenario.find("fps");
    const double rate = fps != scenario.end() && fps->is_number() ? fps->get<double>() : 30.0;
    double frames = 0.0;
    for (const auto& step : *steps) {
        if (!step.is_object()) continue;
        frames += 2.0;  // a touch or a press
        if (const auto n = step.find("frames"); n != step.end() && n->is_number())
            frames += std::abs(n->get<double>());
        if (const auto s = step.find("seconds"); s != step.end() && s->is_number())
            frames += std::abs(s->get<double>()) * std::abs(rate);
        if (!(frames <= kMostFrames + 2.0 * kMostSteps)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = fuzz::ScratchDir() / "scenario.json";
    fuzz::WriteFile(file, fuzz::Bytes(data, size));
    eng::Json scenario;
    try {
        scenario = app::ReadScenarioFile(file);
    } catch (const app::ScenarioError& error) {
        if (std::string_view(error.what()).find('\n') != std::string_view::npos)
            fuzz::Broken("a refusal of more than one line");
        return 0;
    }
    if (!Short(scenario)) return 0;
    const auto dataDir = fuzz::ScratchDir() / "data";
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
    std::filesystem::create_directories(dataDir, ec);
    try {
        (void)app::RunScenario(scenario, {dataDir});
    } catch (const app::ScenarioError& error) {
        if (std::string_view(error.what()).find('\n') != std::string_view::npos)
            fuzz::Broken("a refusal of more than one line");
    }
    eng::ResetProcessState();
    return 0;
}
