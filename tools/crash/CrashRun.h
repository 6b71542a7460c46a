#pragma once
// The crash harness: headless autopilot runs of the game killed with SIGKILL at moments spread
// over a run (at a random time, as gems are paid, as a scene loads), each followed by the
// checks a player's save must pass: every store file passes SQLite's integrity check, nothing
// changed before the last frame that ended is lost, and the next start on the same data folder
// runs clean.
#include <cstdint>
#include <filesystem>
#include <iosfwd>

namespace crash {

struct CrashOptions {
    int kills = 300;
    int jobs = 3;                   // games running at once (lanes, each on its own data folder)
    std::uint32_t seed = 1;         // of the kill moments and of the games
    std::filesystem::path work;     // empty: a fresh temporary folder, removed unless kept
    bool keep = false;              // keep the work folder (it is kept anyway after a problem)
    std::filesystem::path game;     // torusrun
    std::filesystem::path service;  // torusrun-service; empty: the games play offline
    std::filesystem::path serviceConfig;  // its --config
};

// Prints the figures and every problem; the exit status (0: no problem).
int RunCrashTest(const CrashOptions& options, std::ostream& out);

}  // namespace crash
