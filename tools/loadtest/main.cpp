// torusrun-loadtest [probe|load|all] [--service PATH] [--store sqlite|postgresql|both]
//                   [--processes N] [--clients N] [--requests N] [--workers N] [--no-kill]
//                   [--patience S]
// The hostile-client probe and the load test of torusrun-service, on loopback only, each
// bounded in requests and time. Prints Markdown tables.
#include <charconv>
#include <iostream>
#include <string>
#include <vector>

#include "tools/loadtest/LoadRun.h"
#include "tools/loadtest/Probe.h"
#include "tools/loadtest/ServiceProcess.h"

namespace {

constexpr const char* kUsage =
    "usage: torusrun-loadtest [probe|load|all] [--service PATH] [--store sqlite|postgresql|both]\n"
    "                         [--processes N] [--clients N] [--requests N] [--workers N]\n"
    "                         [--no-kill] [--patience SECONDS]\n"
    "  probe         slow and idle clients, replays, malformed heads, 1,000 posts from 50\n"
    "                clients, against one service process\n"
    "  load          N processes on one store (default 4), N concurrent clients (100), N\n"
    "                signed posts and configuration fetches (20000); one process is killed a\n"
    "                third of the way in unless --no-kill\n"
    "  all           both (the default)\n"
    "  --service     the torusrun-service to measure (default: the one beside this program)\n"
    "  --store       the load test's store (default both)\n"
    "  --workers     each process's --workers (default 16; 0: pass none)\n"
    "  --patience    how long the probe waits for a post behind idle clients (default 60)\n";

bool Number(const std::string& text, int low, int high, int* out) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return false;
    }
    *out = value;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string mode = "all";
    std::string stores = "both";
    loadtest::ProbeOptions probe;
    loadtest::LoadOptions load;
    probe.service = load.service = loadtest::ServiceProcess::Beside("torusrun-service");
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&]() -> const std::string* {
            return i + 1 < args.size() ? &args[++i] : nullptr;
        };
        const std::string* v = nullptr;
        bool ok = true;
        if (arg == "probe" || arg == "load" || arg == "all") {
            mode = arg;
        } else if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--no-kill") {
            load.kill = false;
        } else if (arg == "--service") {
            ok = (v = value()) != nullptr;
            if (ok) probe.service = load.service = *v;
        } else if (arg == "--store") {
            ok = (v = value()) && (*v == "sqlite" || *v == "postgresql" || *v == "both");
            if (ok) stores = *v;
        } else if (arg == "--processes") {
            ok = (v = value()) && Number(*v, 1, 16, &load.processes);
        } else if (arg == "--clients") {
            ok = (v = value()) && Number(*v, 1, 1000, &load.clients);
        } else if (arg == "--requests") {
            ok = (v = value()) && Number(*v, 1, 200000, &load.requests);
        } else if (arg == "--workers") {
            ok = (v = value()) && Number(*v, 0, 256, &load.workers);
        } else if (arg == "--patience") {
            ok = (v = value()) && Number(*v, 1, 600, &probe.patienceSeconds);
        } else {
            std::cerr << "torusrun-loadtest: unknown argument \"" << arg << "\"\n" << kUsage;
            return 2;
        }
        if (!ok) {
            std::cerr << "torusrun-loadtest: " << arg << " needs a value in range\n" << kUsage;
            return 2;
        }
    }

    bool ok = true;
    if (mode == "probe" || mode == "all") ok = loadtest::RunProbe(probe, std::cout) && ok;
    if (mode == "load" || mode == "all") {
        std::cout << "Load, against " << load.service.string() << "\n\n"
                  << "| store | load | time | latency | failures | events | A/B answers |\n"
                  << "|---|---|---|---|---|---|---|\n";
        for (const char* store : {"sqlite", "postgresql"}) {
            if (stores != "both" && stores != store) continue;
            load.store = store;
            std::string error;
            const auto figures = loadtest::RunLoad(load, &error);
            if (!figures) {
                std::cout << "| " << store << " | could not run: " << error << " |\n";
                ok = false;
                continue;
            }
            loadtest::PrintLoad(*figures, std::cout);
            ok = ok && figures->lostEvents == 0 && figures->duplicateEvents == 0 &&
                 figures->assignmentsAgree;
        }
        std::cout << "\n";
    }
    return ok ? 0 : 1;
}
