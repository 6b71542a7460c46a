// torusrun-soak: a thousand headless autopilot races over every course under the sanitizer
// build (make soak).
#include <iostream>
#include <string>

#include "tools/loadtest/CommandLine.h"
#include "tools/loadtest/ServiceProcess.h"
#include "tools/soak/SoakRun.h"

namespace {

// Shown for --help and after a bad argument, both times on standard output. The defaults named
// here are set in SoakOptions, and the limit of 16 in main and RunSoak, so the text has to change
// along with them.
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

}  // namespace

// Sets the paths of game and lists, lets the arguments overwrite the other options and returns
// RunSoak's result as the exit code: 0 passed, 1 failed, 2 for no courses or no game, the same as
// for a bad argument.
int main(int argc, char** argv) {
    soak::SoakOptions o;
    o.game = loadtest::ServiceProcess::Beside("torusrun");
    // TORUS_SOURCE_DIR has to be a string literal, as the compiler joins it to the path that
    // follows.
    o.lists = TORUS_SOURCE_DIR "/content/courses/lists.json";
    loadtest::CommandLine args(argc, argv);
    std::string text;
    while (args.Next()) {
        if (args.Int("--races", 1, 1000000, o.races) || args.Int("--jobs", 1, 16, o.jobs) ||
            args.Int("--frames", 1, 1000000, o.frames) ||
            args.Int("--bound", 1, 1000000, o.bound)) {
            continue;
        } else if (args.Text("--course", text)) {
            // Adds up over repeated options; if none is given, the list stays empty and RunSoak
            // takes the courses from the lists.
            o.courses.push_back(text);
        } else if (args.Text("--work", text)) {
            o.work = text;
        } else if (args.Flag("--help") || args.Flag("-h")) {
            Usage();
            return 0;
        } else {
            std::cerr << "torusrun-soak: bad argument " << args.Current() << "\n";
            Usage();
            return 2;
        }
    }
    return soak::RunSoak(o, std::cout);
}
