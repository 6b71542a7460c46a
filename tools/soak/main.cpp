// torusrun-soak: a thousand headless autopilot races over every course under the sanitizer
// build (make soak).
#include <cstdlib>
#include <iostream>
#include <string>

#include "tools/loadtest/ServiceProcess.h"
#include "tools/soak/SoakRun.h"

namespace {

void Usage() {
    std::cout
        << "usage: torusrun-soak [--races N] [--jobs J] [--frames F] [--bound B] [--course NAME]\n"
           "                     [--work DIR]\n"
           "  --races N    races to finish in all (default 1000)\n"
           "  --jobs J     games at once (default 4, at most 16)\n"
           "  --frames F   frames of each run, a few races (default 4500)\n"
           "  --bound B    frames a race may take before it counts as never ending (default\n"
           "               3600, two minutes of game time)\n"
           "  --course C   only this course first in each run (repeatable; default every course\n"
           "               of the lists, in turn, each run with the next seed)\n"
           "  --work DIR   folder for the data folders and the logs of failed runs\n"
           "The game is the torusrun beside this program (the sanitizer build under make soak).\n"
           "A run fails on a crash, a sanitizer report or leak, a run not ending in 5 minutes\n"
           "and a race undecided past the bound.\n";
}

bool Number(const char* text, long lo, long hi, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end && *end == '\0' && end != text && value >= lo && value <= hi;
}

}  // namespace

int main(int argc, char** argv) {
    soak::SoakOptions o;
    o.game = loadtest::ServiceProcess::Beside("torusrun");
    o.lists = TORUS_SOURCE_DIR "/content/courses/lists.json";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        long v = 0;
        if (arg == "--races" && hasValue && Number(argv[i + 1], 1, 1000000, v)) {
            o.races = static_cast<int>(v);
            ++i;
        } else if (arg == "--jobs" && hasValue && Number(argv[i + 1], 1, 16, v)) {
            o.jobs = static_cast<int>(v);
            ++i;
        } else if (arg == "--frames" && hasValue && Number(argv[i + 1], 1, 1000000, v)) {
            o.frames = static_cast<int>(v);
            ++i;
        } else if (arg == "--bound" && hasValue && Number(argv[i + 1], 1, 1000000, v)) {
            o.bound = static_cast<int>(v);
            ++i;
        } else if (arg == "--course" && hasValue) {
            o.courses.push_back(argv[++i]);
        } else if (arg == "--work" && hasValue) {
            o.work = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        } else {
            std::cerr << "torusrun-soak: bad argument " << arg << "\n";
            Usage();
            return 2;
        }
    }
    return soak::RunSoak(o, std::cout);
}
