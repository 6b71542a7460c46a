/*
 * Runs the game again and again as a headless child process, in several threads, until enough
 * races have finished or ten runs have gone wrong, then prints a table per course. RunSoak fills
 * in missing options and starts the lanes; a lane takes the next run number, derives course and
 * seed from it, starts the game and hands its saved output to ParseRunLog. The races found are
 * checked against the bound with RaceFrames and added to totals the lanes share under one mutex.
 */
#include "tools/soak/SoakRun.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "engine/platform/json.h"
#include "tools/crash/ChildProcess.h"

namespace soak {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Totals for one course. A counted race goes either into undecided or into places under the
// player's place, so those counts add up to races; frames is the sum behind the mean.
struct CourseFigures {
    int races = 0, won = 0, undecided = 0;
    std::map<int, int> places;
    std::int64_t frames = 0;
};

// Gathers the names from the arrays of a JSON object, each once, in the order first met. Text that
// is no JSON object gives an empty list, which RunSoak answers with code 2.
std::vector<std::string> CoursesOf(const fs::path& lists) {
    std::vector<std::string> out;
    auto doc = eng::ParseJson(crash::ReadWholeFile(lists));
    if (!doc || !doc->is_object()) return out;
    for (const auto& [name, list] : doc->items()) {
        if (!list.is_array()) continue;
        for (const auto& c : list) {
            if (c.is_string() &&
                std::find(out.begin(), out.end(), c.get<std::string>()) == out.end())
                out.push_back(c.get<std::string>());
        }
    }
    return out;
}

// What a sanitizer writes when it finds something.
bool SanitizerReport(const std::string& err) {
    for (const char* mark : {"Sanitizer", "runtime error:", "LeakSanitizer"}) {
        if (err.find(mark) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

// Goes line by line: a started line opens a race, and later lines fill in the one at the back.
// Started at "frame 36" and finished at "frame 488", a race gets started 36 and ended 488. Without
// a "ran" line frames stays -1, which RunSoak takes as a missing report.
RunLog ParseRunLog(std::string_view text) {
    static const std::regex started(R"(^frame (\d+): level (-?\d+) started$)");
    static const std::regex finished(
        R"(^frame (\d+): level (-?\d+): course ([^,]+), (?:winner ([^,]+), player's place (\d+)|[^,]+), gems paid -?\d+$)");
    // Status of a race still under way: it has no frame number, so it can give course and winner
    // but leaves ended at -1.
    static const std::regex current(
        R"(^  level (-?\d+): course ([^,]+), (?:winner ([^,]+), player's place (\d+)|.*)$)");
    static const std::regex ran(R"(^ran (\d+) frames)");
    RunLog log;
    bool open = false;  // the last race has not ended
    std::istringstream in{std::string(text)};
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
        if (std::regex_match(line, m, started)) {
            log.races.push_back({});
            log.races.back().started = std::stoll(m[1]);
            log.races.back().level = std::stoi(m[2]);
            open = true;
        } else if (std::regex_match(line, m, finished)) {
            if (!open) continue;  // a level that never started is no race
            Race& r = log.races.back();
            r.ended = std::stoll(m[1]);
            r.course = m[3];
            if (m[4].matched) {
                r.winner = m[4];
                r.place = std::stoi(m[5]);
            }
            open = false;
        } else if (std::regex_search(line, m, ran)) {
            log.frames = std::stoll(m[1]);
        } else if (open && std::regex_match(line, m, current) &&
                   std::stoi(m[1]) == log.races.back().level) {
            Race& r = log.races.back();
            r.course = m[2];
            if (m[3].matched) {
                r.winner = m[3];
                r.place = std::stoi(m[4]);
            }
        }
    }
    return log;
}

// Started 36 and ended 488 give 452. A race without an end is measured up to the run's last frame,
// so log must be the one it came from; if that has no frame total, the result is negative and
// cannot pass a positive bound.
std::int64_t RaceFrames(const Race& race, const RunLog& log) {
    return (race.ended >= 0 ? race.ended : log.frames) - race.started;
}

int RunSoak(const SoakOptions& options, std::ostream& out) {
    const auto begun = Clock::now();
    SoakOptions o = options;
    if (o.courses.empty()) o.courses = CoursesOf(o.lists);
    if (o.courses.empty()) {
        out << "torusrun-soak: no courses in " << o.lists << "\n";
        return 2;
    }
    if (!fs::exists(o.game)) {
        out << "torusrun-soak: no game at " << o.game << "\n";
        return 2;
    }
    const bool temporary = o.work.empty();
    if (temporary)
        o.work = fs::temp_directory_path() / ("torusrun-soak-" + std::to_string(::getpid()));
    // The work folder is wiped first, one given by the caller included, so whatever it held before
    // is lost.
    std::error_code ec;
    fs::remove_all(o.work, ec);
    fs::create_directories(o.work, ec);

    std::mutex lock;
    std::atomic<int> nextRun{0};
    int races = 0, runs = 0, problems = 0;
    std::int64_t gameFrames = 0;
    std::map<std::string, CourseFigures> byCourse;
    const int jobs = std::clamp(o.jobs, 1, 16);
    out << "soak: " << o.races << " races over " << o.courses.size() << " courses, " << jobs
        << " at once, runs of " << o.frames << " frames, a race bound of " << o.bound << " frames, "
        << o.game.string() << "\n";

    auto lane = [&](int laneIndex) {
        std::error_code fsError;  // this lane's own
        const fs::path dir = o.work / ("lane" + std::to_string(laneIndex));
        fs::create_directories(dir, fsError);
        while (true) {
            {
                std::lock_guard l(lock);
                // Checked only between runs: those under way in other lanes still finish and
                // count, so the total can end above the number asked for.
                if (races >= o.races || problems >= 10) return;
            }
            const int run = nextRun++;
            // Courses take turns and the seed rises by one each time round: with 3 courses, runs 0
            // to 2 use seed 1, and run 7 gets the course at index 1 with seed 3.
            const std::string& course = o.courses[static_cast<std::size_t>(run) % o.courses.size()];
            const int seed = 1 + run / static_cast<int>(o.courses.size());
            std::string error;
            auto child = crash::ChildProcess::Start(
                {o.game,
                 {"--headless", "--autopilot", "--network", "online", "--data",
                  (dir / "data").string(), "--frames", std::to_string(o.frames), "--course", course,
                  "--seed", std::to_string(seed)},
                 {"ASAN_OPTIONS=detect_leaks=1:halt_on_error=1",
                  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"},
                 dir / "out.txt",
                 dir / "err.txt"},
                &error);
            std::vector<std::string> found;
            RunLog log;
            if (!child) {
                found.push_back(error);
            } else {
                auto end = child->Wait(std::chrono::minutes(5));
                if (!end) {
                    child->Kill();
                    child->Wait(std::chrono::seconds(10));
                    found.push_back("did not end within 5 minutes");
                } else if (!end->exited || end->code != 0) {
                    found.push_back(end->exited ? "exit " + std::to_string(end->code)
                                                : "ended by signal " + std::to_string(end->signal));
                }
                const std::string err = crash::ReadWholeFile(dir / "err.txt");
                if (SanitizerReport(err))
                    found.push_back("sanitizer report:\n" + err.substr(0, 4000));
                log = ParseRunLog(crash::ReadWholeFile(dir / "out.txt"));
                // A crash or time-out already explains a missing total, so this is reported only
                // when nothing else was found.
                if (log.frames < 0 && found.empty()) found.push_back("no report at the end");
                for (const Race& r : log.races) {
                    // A race started at frame 400 and still open when the run stops at 4500 has
                    // taken 4100 frames, over a bound of 3600. One with a winner is not held to
                    // the bound.
                    if (RaceFrames(r, log) > o.bound && r.winner.empty()) {
                        found.push_back("level " + std::to_string(r.level) + " on " + r.course +
                                        " still undecided after " +
                                        std::to_string(RaceFrames(r, log)) + " frames");
                    }
                }
            }
            // Held to the end of the pass, as the totals, the map and the stream are shared; it is
            // released before the check at the top of the loop locks the same mutex again.
            std::lock_guard l(lock);
            ++runs;
            gameFrames += std::max<std::int64_t>(log.frames, 0);
            for (const Race& r : log.races) {
                if (r.ended < 0 && r.winner.empty()) continue;  // cut short by the run's end
                CourseFigures& c = byCourse[r.course];
                ++races;
                ++c.races;
                c.frames += RaceFrames(r, log);
                if (r.winner.empty()) {
                    ++c.undecided;
                } else {
                    c.won += r.winner == "Player" ? 1 : 0;
                    ++c.places[r.place];
                }
            }
            if (!found.empty()) {
                ++problems;
                const fs::path keep = o.work / ("failed-run-" + std::to_string(run));
                // Moving the whole folder keeps the logs and data of the failed run; the lane then
                // goes on in a fresh one.
                fs::rename(dir, keep, fsError);
                fs::create_directories(dir, fsError);
                out << "  problem: run " << run << " (--course " << course << " --seed " << seed
                    << ", kept in " << keep.string() << "):";
                for (const std::string& f : found) out << "\n    " << f;
                out << "\n";
            }
        }
    };
    std::vector<std::thread> lanes;
    for (int l = 0; l < jobs; ++l) lanes.emplace_back(lane, l);
    // After the joins no lane is left, so the totals are read below without the lock.
    for (auto& t : lanes) t.join();

    const double seconds = std::chrono::duration<double>(Clock::now() - begun).count();
    out << "  runs: " << runs << ", races: " << races << ", game frames: " << gameFrames
        << ", wall time: " << static_cast<int>(seconds + 0.5) << " s\n";
    out << "  course          races  won  places (1/2/3/4)  undecided  mean frames\n";
    for (const std::string& name : o.courses) {
        // The lookup creates an empty entry for a course without races, which prints as a row of
        // zeros.
        const CourseFigures& c = byCourse[name];
        char line[160];
        std::snprintf(line, sizeof line, "  %-15s %5d %4d  %3d/%3d/%3d/%3d  %9d  %11lld\n",
                      name.c_str(), c.races, c.won, c.places.count(1) ? c.places.at(1) : 0,
                      c.places.count(2) ? c.places.at(2) : 0,
                      c.places.count(3) ? c.places.at(3) : 0,
                      c.places.count(4) ? c.places.at(4) : 0, c.undecided,
                      static_cast<long long>(c.races ? c.frames / c.races : 0));
        out << line;
    }
    const bool ok = problems == 0 && races >= o.races;
    out << (ok ? "soak passed" : "soak FAILED: " + std::to_string(problems) + " runs with problems")
        << "\n";
    // After a failure the folder stays, since the problem lines point into it.
    if (ok && temporary) fs::remove_all(o.work, ec);
    return ok ? 0 : 1;
}

}  // namespace soak
