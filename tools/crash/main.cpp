// torusrun-crash: kills headless autopilot games with SIGKILL at moments spread over a run and
// checks each save afterwards (make crash-test).
#include <iostream>
#include <string>

#include "tools/crash/CrashRun.h"
#include "tools/loadtest/CommandLine.h"
#include "tools/loadtest/ServiceProcess.h"

namespace {

// Goes to standard output both for --help and after a bad argument; the ranges it names are
// enforced in main.
void Usage() {
    std::cout
        << "usage: torusrun-crash [--kills N] [--jobs J] [--seed S] [--work DIR] [--keep]\n"
           "                      [--offline]\n"
           "  --kills N   games to kill (default 300): a third each at a random time, as gems\n"
           "              are paid, as a scene loads\n"
           "  --jobs J    games at once, each on a data folder of its own (default 3, at most 4)\n"
           "  --seed S    seed of the kill moments and of the games (default 1)\n"
           "  --work DIR  folder for the data folders and logs (default: a temporary one,\n"
           "              removed when every check passes)\n"
           "  --keep      keep the work folder\n"
           "  --offline   no configuration service: the games play with --network online\n"
           "After each kill every database file of the data folder must pass SQLite's integrity\n"
           "check, every key changed before the last frame that ended must hold its value, and\n"
           "the next start on the folder must exit 0 without an error line a fresh start lacks.\n";
}

}  // namespace

// Starts from defaults that look for the game and the service through Beside and lets the
// arguments replace them. The exit status is RunCrashTest's, or 2 for a bad argument.
int main(int argc, char** argv) {
    crash::CrashOptions o;
    o.game = loadtest::ServiceProcess::Beside("torusrun");
    o.service = loadtest::ServiceProcess::Beside("torusrun-service");
    o.serviceConfig = TORUS_SOURCE_DIR "/app/service/example_config.json";
    loadtest::CommandLine args(argc, argv);
    std::string work;
    while (args.Next()) {
        // Each call answers true only if the current argument has its name and a value in range
        // follows, so at most one of them takes it. "--jobs 9" or a "--kills" at the end of the
        // line matches none and ends up as a bad argument.
        if (args.Int("--kills", 1, 100000, o.kills) || args.Int("--jobs", 1, 4, o.jobs) ||
            args.Int("--seed", 0, 1000000000, o.seed)) {
            continue;
        } else if (args.Text("--work", work)) {
            o.work = work;
        } else if (args.Flag("--keep")) {
            o.keep = true;
        } else if (args.Flag("--offline")) {
            // An empty service path is what RunCrashTest takes as offline play.
            o.service.clear();
        } else if (args.Flag("--help") || args.Flag("-h")) {
            // Returns at once, so no game is started whatever options came before.
            Usage();
            return 0;
        } else {
            std::cerr << "torusrun-crash: bad argument " << args.Current()
                      << " (--kills 1..100000, --jobs 1..4, --seed 0..1000000000)\n";
            Usage();
            return 2;
        }
    }
    return crash::RunCrashTest(o, std::cout);
}
