// torusrun-loadtest [probe|load|all] [--service PATH] [--store sqlite|postgresql|both]
//                   [--processes N] [--clients N] [--requests N] [--workers N] [--no-kill]
//                   [--patience S]
// The hostile-client probe and the load test of torusrun-service, on loopback only, each
// bounded in requests and time. Prints Markdown tables.
#include <iostream>
#include <string>
#include <vector>

#include "tools/loadtest/CommandLine.h"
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

}  // namespace

int main(int argc, char** argv) {
    loadtest::CommandLine args(argc, argv);
    std::string mode = "all";
    std::string stores = "both";
    loadtest::ProbeOptions probe;
    loadtest::LoadOptions load;
    probe.service = load.service = loadtest::ServiceProcess::Beside("torusrun-service");
    std::string text;
    while (args.Next()) {
        const std::string& arg = args.Current();
        if (arg == "probe" || arg == "load" || arg == "all") {
            mode = arg;
        } else if (args.Flag("--help") || args.Flag("-h")) {
            std::cout << kUsage;
            return 0;
        } else if (args.Flag("--no-kill")) {
            load.kill = false;
        } else if (args.Text("--service", text)) {
            probe.service = load.service = text;
        } else if (args.Text("--store", text)) {
            if (text != "sqlite" && text != "postgresql" && text != "both") {
                std::cerr << "torusrun-loadtest: --store takes sqlite, postgresql or both, not \""
                          << text << "\"\n";
                return 2;
            }
            stores = text;
        } else if (args.Int("--processes", 1, 16, load.processes) ||
                   args.Int("--clients", 1, 1000, load.clients) ||
                   args.Int("--requests", 1, 200000, load.requests) ||
                   args.Int("--workers", 0, 256, load.workers) ||
                   args.Int("--patience", 1, 600, probe.patienceSeconds)) {
            continue;
        } else if (arg.starts_with("--")) {
            std::cerr << "torusrun-loadtest: " << arg << " is unknown or needs a value in range\n"
                      << kUsage;
            return 2;
        } else {
            std::cerr << "torusrun-loadtest: unknown argument \"" << arg << "\"\n" << kUsage;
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
