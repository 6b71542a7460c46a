#pragma once
// The soak: a thousand headless autopilot races over every course and many seeds, run by the
// sanitizer build of the game, a few at once. A run fails on a crash, a sanitizer's report or a
// leak, a run that does not end, and a race still undecided past its bound.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace soak {

// One level of a run as the game prints it ("frame 36: level 1 started", "frame 488: level 1:
// course c1_tutorial, winner Player, player's place 1, gems paid 1150").
struct Race {
    int level = 0;
    std::string course;
    std::string winner;  // empty: undecided (still racing, or left before the end)
    int place = 0;       // the player's
    std::int64_t started = -1;
    std::int64_t ended = -1;  // -1: still running when the run stopped
};

struct RunLog {
    std::int64_t frames = -1;  // "ran N frames"
    std::vector<Race> races;   // the started ones, in order
};

RunLog ParseRunLog(std::string_view out);

// Frames a race took, or has taken so far when the run stopped.
std::int64_t RaceFrames(const Race& race, const RunLog& log);

struct SoakOptions {
    int races = 1000;
    int jobs = 4;
    int frames = 4500;                 // of each run: a few races
    int bound = 3600;                  // frames a race may take (two minutes of game time)
    std::vector<std::string> courses;  // empty: every course of the lists
    std::filesystem::path game;        // the sanitizer build's torusrun
    std::filesystem::path lists;       // content/courses/lists.json
    std::filesystem::path work;        // empty: a temporary folder, removed unless a run failed
};

int RunSoak(const SoakOptions& options, std::ostream& out);

}  // namespace soak
