// torusrun-sim SCENARIO.json [--data DIR]: plays a scenario headless and prints its report.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "app/support/scenario.h"
#include "engine/platform/prefs.h"
#include "sdk/vendors/VendorOutbox.h"

int main(int argc, char** argv) {
    std::filesystem::path scenarioPath;
    std::filesystem::path dataDir;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--data" && i + 1 < argc) {
            dataDir = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            std::cout << "usage: torusrun-sim SCENARIO.json [--data DIR]\n";
            return 0;
        } else if (scenarioPath.empty() && arg.rfind("--", 0) != 0) {
            scenarioPath = arg;
        } else {
            std::cerr << "torusrun-sim: unexpected argument " << arg << "\n";
            return 2;
        }
    }
    if (scenarioPath.empty()) {
        std::cerr << "usage: torusrun-sim SCENARIO.json [--data DIR]\n";
        return 2;
    }
    bool tempDir = false;
    std::error_code ec;
    if (dataDir.empty()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "torusrun-sim-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::cerr << "torusrun-sim: cannot create a temporary data folder\n";
            return 2;
        }
        dataDir = pattern;
        tempDir = true;
    } else {
        std::filesystem::create_directories(dataDir, ec);
        if (ec) {
            std::cerr << "torusrun-sim: cannot use data folder " << dataDir << ": " << ec.message()
                      << "\n";
            return 2;
        }
    }
    int status = 0;
    try {
        const auto scenario = app::ReadScenarioFile(scenarioPath);
        const auto report = app::RunScenario(scenario, {dataDir});
        std::cout << report.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
                  << "\n";
    } catch (const app::ScenarioError& e) {
        std::cerr << "torusrun-sim: " << e.what() << "\n";
        status = 2;
    } catch (const nlohmann::ordered_json::exception&) {
        // A value the runner read without checking its kind first: said in the runner's words.
        std::cerr
            << "torusrun-sim: the scenario holds a value of a kind or size the runner cannot use\n";
        status = 2;
    } catch (const std::exception& e) {
        std::cerr << "torusrun-sim: " << e.what() << "\n";
        status = 2;
    }
    eng::Prefs::Reset();             // closes the store file before its folder may go
    Vendors::VendorOutbox::Reset();  // and the outboxes
    if (tempDir) std::filesystem::remove_all(dataDir, ec);
    return status;
}
