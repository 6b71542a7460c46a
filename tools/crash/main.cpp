// torusrun-crash: kills headless autopilot games with SIGKILL at moments spread over a run and
// checks each save afterwards (make crash-test).
#include <cstdlib>
#include <iostream>
#include <string>

#include "tools/crash/CrashRun.h"
#include "tools/loadtest/ServiceProcess.h"

namespace {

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

bool Number(const char* text, long lo, long hi, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end && *end == '\0' && end != text && value >= lo && value <= hi;
}

}  // namespace

int main(int argc, char** argv) {
    crash::CrashOptions o;
    o.game = loadtest::ServiceProcess::Beside("torusrun");
    o.service = loadtest::ServiceProcess::Beside("torusrun-service");
    o.serviceConfig = TORUS_SOURCE_DIR "/app/service/example_config.json";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        long v = 0;
        if (arg == "--kills" && hasValue && Number(argv[i + 1], 1, 100000, v)) {
            o.kills = static_cast<int>(v);
            ++i;
        } else if (arg == "--jobs" && hasValue && Number(argv[i + 1], 1, 4, v)) {
            o.jobs = static_cast<int>(v);
            ++i;
        } else if (arg == "--seed" && hasValue && Number(argv[i + 1], 0, 1000000000, v)) {
            o.seed = static_cast<std::uint32_t>(v);
            ++i;
        } else if (arg == "--work" && hasValue) {
            o.work = argv[++i];
        } else if (arg == "--keep") {
            o.keep = true;
        } else if (arg == "--offline") {
            o.service.clear();
        } else if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        } else {
            std::cerr << "torusrun-crash: bad argument " << arg
                      << " (--kills 1..100000, --jobs 1..4, --seed 0..1000000000)\n";
            Usage();
            return 2;
        }
    }
    return crash::RunCrashTest(o, std::cout);
}
