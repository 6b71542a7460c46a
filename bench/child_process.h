#pragma once
// A program of the build started the way a user's shell starts it (fork and exec, a fresh
// process), for the start-up and memory benchmarks: the time from launch until it writes a
// given line on stderr, and its peak resident size once it has exited.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bench {

struct ChildRun {
    bool started = false;         // the program could be run at all
    bool marked = false;          // it wrote the line waited for
    double secondsToMark = 0.0;   // from just before the fork to the end of that line
    int exitStatus = -1;          // its exit code, or -1 when a signal ended it
    double peakResidentMb = 0.0;  // the most memory it held, from wait4's resource usage
    std::string error;            // stderr's last lines when it did not write the mark
};

// Runs `program` with `args`, stdout thrown away, extra `environment` entries ("NAME=value")
// added to this process's own; times it to the first stderr line containing `mark` (empty:
// only its exit is waited for) and waits for it to end.
ChildRun RunChild(const std::filesystem::path& program, const std::vector<std::string>& args,
                  const std::string& mark, const std::vector<std::string>& environment = {});

// A program built beside the benchmarks (in the build's bin folder), or nothing.
std::optional<std::filesystem::path> BesideBenchmarks(const std::string& name);

// What the start-up and memory comparisons run: the game and the bare window beside the
// benchmarks, a data folder of this process's own named after `purpose`, and the environment
// that points the game's service at a closed port, so its exchanges end at once.
struct GameAgainstBare {
    std::filesystem::path game;
    std::filesystem::path bare;
    std::filesystem::path data;
    std::vector<std::string> environment;
};
// Nothing when either program is not built.
std::optional<GameAgainstBare> FindGameAgainstBare(const std::string& purpose);

}  // namespace bench
