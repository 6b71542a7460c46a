/*
 * Kills running games and judges what each kill left on disk. RunCrashTest prepares the work
 * folder and, when a service binary is given, the service; it notes the errors a start on a fresh
 * folder prints, then runs up to four Lane threads that draw kill numbers from one shared counter.
 * For each kill a lane starts a game, waits for the moment, sends SIGKILL, checks copies of the
 * stores against the journal and starts the game again on the same folder. Lanes fill Figures of
 * their own, which are added up only after the threads are joined.
 */
#include "tools/crash/CrashRun.h"

#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/crash/ChildProcess.h"
#include "tools/crash/StoreJournal.h"
#include "tools/loadtest/ServiceProcess.h"

namespace crash {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The values index kMomentNames and Figures::byMoment, and Lane picks one as kill number % 3, so a
// new moment means changing all of these and the loops that run to 3.
enum class Moment { Time, Payout, Load };
constexpr const char* kMomentNames[] = {"at a random time", "as gems are paid", "as a scene loads"};

// The frames of a clean start: past the loading scene into a started level.
constexpr int kStartFrames = 120;
// A game left to run until it is killed.
constexpr int kEndlessFrames = 1000000;

// Each lane writes to its own instance without a lock; only the merged one in RunCrashTest is
// printed.
struct Figures {
    // Counts only games that ended by SIGKILL; one that ended any other way is a problem instead.
    int kills = 0;
    int byMoment[3] = {0, 0, 0};
    int fellBack = 0;       // its moment did not come: killed at a time instead
    int inFlight = 0;       // kills with changes not yet committed
    int midLoad = 0;        // kills while a scene was loading
    int midPayout = 0;      // kills with the gem total not yet committed
    int storesChecked = 0;  // database files checked
    int corrupt = 0;        // failed the integrity check, could not be read, or moved aside
    int lostKeys = 0;
    int uncleanStarts = 0;
    // One entry for each kill whose prefs.db could be read; -1 stands for a kill before any frame
    // had ended.
    std::vector<std::int64_t> killFrames;
    std::vector<std::string> problems;

    void Add(const Figures& o) {
        kills += o.kills;
        for (int i = 0; i < 3; ++i) byMoment[i] += o.byMoment[i];
        fellBack += o.fellBack;
        inFlight += o.inFlight;
        midLoad += o.midLoad;
        midPayout += o.midPayout;
        storesChecked += o.storesChecked;
        corrupt += o.corrupt;
        lostKeys += o.lostKeys;
        uncleanStarts += o.uncleanStarts;
        killFrames.insert(killFrames.end(), o.killFrames.begin(), o.killFrames.end());
        problems.insert(problems.end(), o.problems.begin(), o.problems.end());
    }
};

// What a run prints that a clean start must not add to: its error lines, and its standard error.
struct Output {
    std::set<std::string> errors;
    // Stays -1 when the game could not start, hung or died by a signal, so a test against 0 covers
    // those cases too.
    int code = -1;
    std::string why;  // how it ended when it did not exit by itself
};

// Standard output counts only where a line begins with the indented error tag, while every
// non-empty line of standard error counts. The "stderr: " prefix keeps the same text from the two
// streams apart, and the set folds repeats, so a message printed more often than in the baseline
// is not a new one.
std::set<std::string> ErrorLines(const std::string& out, const std::string& err) {
    std::set<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("  [error] ", 0) == 0) lines.insert(line.substr(2));
    }
    std::istringstream e(err);
    for (std::string line; std::getline(e, line);) {
        if (!line.empty()) lines.insert("stderr: " + line);
    }
    return lines;
}

// Filled in before the lanes start and only read by them, except for `next`, which is why that
// alone is atomic. `options` is a reference, so the CrashOptions must outlive every lane.
struct Shared {
    const CrashOptions& options;
    std::vector<std::string> environment;  // the service's address and key, when there is one
    std::vector<std::string> network;      // --network online without a service
    std::set<std::string> baselineErrors;
    std::atomic<int> next{0};
};

// The killed game and the clean start get the same arguments apart from the frame count and the
// seed, so both run in the same mode on the given folder.
std::vector<std::string> GameArgs(const Shared& s, const fs::path& data, int frames,
                                  std::uint32_t seed) {
    std::vector<std::string> args = {"--headless",  "--autopilot",       "--data",
                                     data.string(), "--frames",          std::to_string(frames),
                                     "--seed",      std::to_string(seed)};
    args.insert(args.end(), s.network.begin(), s.network.end());
    return args;
}

// Plays a short run and waits for its end. It overwrites start.out and start.err in `logs`, so two
// calls at once need different folders; a lane passes its own.
Output RunToEnd(const Shared& s, const fs::path& data, const fs::path& logs, std::uint32_t seed) {
    Output o;
    std::string error;
    auto child = ChildProcess::Start({s.options.game, GameArgs(s, data, kStartFrames, seed),
                                      s.environment, logs / "start.out", logs / "start.err"},
                                     &error);
    if (!child) {
        o.why = error;
        return o;
    }
    const auto end = child->Wait(milliseconds(120000));
    if (!end) {
        // End and reap the hung game here, so that it does not go on writing to the folder the
        // caller looks at next.
        child->Kill();
        child->Wait(milliseconds(5000));
        o.why = "still running after 120 s";
        return o;
    }
    if (!end->exited) o.why = "ended by signal " + std::to_string(end->signal);
    o.code = end->exited ? end->code : -1;
    o.errors = ErrorLines(ReadWholeFile(logs / "start.out"), ReadWholeFile(logs / "start.err"));
    return o;
}

// Copies the database files of the data folder (with their logs, as the kill left them) so the
// checks never touch what the next start will open.
std::vector<fs::path> CopyStores(const fs::path& data, const fs::path& check) {
    std::error_code ec;
    // Start from an empty folder, or a store copied after an earlier kill could be checked again
    // as if it belonged to this one.
    fs::remove_all(check, ec);
    fs::create_directories(check, ec);
    std::vector<fs::path> mains;
    for (const fs::path& folder : {data, data / "outbox"}) {
        if (!fs::is_directory(folder, ec)) continue;
        // Keeps the layout of the data folder: the folder itself gives ".", so its files land in
        // `check`, and data/outbox lands in check/outbox.
        const fs::path to = check / fs::relative(folder, data);
        fs::create_directories(to, ec);
        for (const auto& e : fs::directory_iterator(folder, ec)) {
            const std::string name = e.path().filename().string();
            const bool db = name.size() > 3 && name.ends_with(".db");
            // The -wal and -shm files must keep their names beside the database, since SQLite
            // finds them by name; without the -wal file the copy would lack commits not yet moved
            // into the main file.
            if (!db && !name.ends_with(".db-wal") && !name.ends_with(".db-shm")) continue;
            fs::copy_file(e.path(), to / name, fs::copy_options::overwrite_existing, ec);
            // Only the main files are returned, as a check opens the database and SQLite picks up
            // the log itself.
            if (db) mains.push_back(to / name);
        }
    }
    return mains;
}

// Looks in the same two folders as CopyStores but in the live data, and stops at the first name
// that contains the mark. `which` is set only when the result is true.
bool MovedAside(const fs::path& data, std::string& which) {
    std::error_code ec;
    for (const fs::path& folder : {data, data / "outbox"}) {
        if (!fs::is_directory(folder, ec)) continue;
        for (const auto& e : fs::directory_iterator(folder, ec)) {
            if (e.path().filename().string().find(".corrupt-") != std::string::npos) {
                which = e.path().string();
                return true;
            }
        }
    }
    return false;
}

// Waits for the kill's moment in the journal the game writes; false when it did not come.
bool AwaitMoment(Moment moment, std::int64_t afterFrame, const fs::path& journal,
                 ChildProcess& child, std::mt19937& rng) {
    std::ifstream in;
    std::string pending;
    std::int64_t frame = -1;
    const auto deadline = Clock::now() + milliseconds(8000);
    while (Clock::now() < deadline) {
        // The journal was removed before the start, so opening is tried on each pass until the
        // game has created it.
        if (!in.is_open()) in.open(journal, std::ios::binary);
        if (in.is_open()) {
            char buf[8192];
            // Reaching the end of the file sets the stream's eof and fail bits, and a read would
            // then return nothing even after the game has written more. Clearing them lets each
            // pass go on from where the last one stopped; the gcount test keeps the final, shorter
            // block.
            in.clear();
            while (in.read(buf, sizeof buf) || in.gcount() > 0) pending.append(buf, in.gcount());
            in.clear();
            std::size_t nl;
            // Only whole lines are taken; a tail without its newline stays in `pending` until the
            // rest arrives.
            while ((nl = pending.find('\n')) != std::string::npos) {
                const std::string line = pending.substr(0, nl);
                pending.erase(0, nl + 1);
                if (line.rfind("frame ", 0) == 0) frame = std::stoll(line.substr(6));
                // `frame` starts at -1, so even with afterFrame 0 nothing matches before the first
                // "frame" line has been seen.
                if (frame < afterFrame) continue;
                // The space after the key keeps longer keys that begin with the same word from
                // matching.
                const bool hit = moment == Moment::Payout ? line.rfind("set Collectables ", 0) == 0
                                                          : line.rfind("load ", 0) == 0;
                if (hit) {
                    // Inside the payout's frame, or inside the load (a course and its
                    // navigation surface take milliseconds to build).
                    const int most = moment == Moment::Payout ? 40 : 4000;
                    // The random delay is in microseconds: up to 40 µs after a payout, up to 4 ms
                    // after a load begins. It spreads the kills over the work that follows the
                    // line.
                    std::this_thread::sleep_for(std::chrono::microseconds(
                        std::uniform_int_distribution<int>(0, most)(rng)));
                    return true;
                }
            }
        }
        // A game that has already ended will write no further line, so there is no use in waiting
        // for the deadline.
        if (child.Wait(milliseconds(0))) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return false;
}

// Works through kills one after another on a data folder that is carried from each kill to the
// next, so the saves grow older as the test goes on. `before` must hold what the store held when
// the next game starts, as CheckJournal replays the journal on top of it.
void Lane(Shared& s, int lane, Figures& f, std::mutex& printing, std::ostream& out) {
    const fs::path dir = s.options.work / ("lane" + std::to_string(lane));
    const fs::path data = dir / "data", check = dir / "check", journal = dir / "journal";
    std::error_code ec;
    fs::create_directories(data, ec);
    StoreSnapshot before;  // a fresh data folder
    // The list belongs to this lane, but the stream is shared, so the lock covers only the
    // printing.
    auto problem = [&](int kill, const std::string& what) {
        f.problems.push_back("kill " + std::to_string(kill) + " (" + dir.string() + "): " + what);
        std::lock_guard lock(printing);
        out << "  problem: " << f.problems.back() << "\n";
    };
    // The increment hands each number to one lane only. A faster lane simply takes more, and when
    // a lane stops early the others take the numbers that are left.
    for (int i = s.next++; i < s.options.kills; i = s.next++) {
        // The generator depends on the seed and the kill number, not on the lane: seed 1 and kill
        // 5 give 7924. The game's seed and the planned time or frame are therefore the same
        // whichever lane takes the kill.
        std::mt19937 rng(s.options.seed * 7919u + static_cast<std::uint32_t>(i));
        Moment moment = static_cast<Moment>(i % 3);
        // Lines left from the last run would give AwaitMoment a false hit and CheckJournal changes
        // this game never made.
        fs::remove(journal, ec);
        std::string error;
        std::vector<std::string> env = s.environment;
        // Set on a copy, because the path differs by lane and the start after the kill is given
        // the shared environment without it.
        env.push_back("TORUS_PREFS_JOURNAL=" + journal.string());
        auto child = ChildProcess::Start({s.options.game, GameArgs(s, data, kEndlessFrames, rng()),
                                          env, dir / "kill.out", dir / "kill.err"},
                                         &error);
        if (!child) {
            problem(i, error);
            return;
        }
        bool came = true;
        if (moment == Moment::Time) {
            std::this_thread::sleep_for(
                milliseconds(std::uniform_int_distribution<int>(30, 1600)(rng)));
        } else {
            const std::int64_t after = std::uniform_int_distribution<int>(0, 1500)(rng);
            came = AwaitMoment(moment, after, journal, *child, rng);
        }
        // Sent whether or not the moment came; a missed one is still a valid kill and is counted
        // in fellBack.
        child->Kill();
        const auto end = child->Wait(milliseconds(10000));
        // Only an end by SIGKILL tests anything here. A game that finished or crashed by itself is
        // reported and its stores are not checked.
        if (!end || end->exited || end->signal != SIGKILL) {
            problem(i, end && end->exited ? "the game ended by itself before the kill (exit " +
                                                std::to_string(end->code) + ")"
                                          : "the game did not end at SIGKILL as expected");
            continue;
        }
        ++f.kills;
        ++f.byMoment[static_cast<int>(moment)];
        f.fellBack += came ? 0 : 1;

        // Copy before the next start, which opens the live stores and would change what the kill
        // left. The integrity check opens its files for writing, so it must work on copies as
        // well.
        const std::vector<fs::path> stores = CopyStores(data, check);
        for (const fs::path& db : stores) {
            ++f.storesChecked;
            const std::string result = IntegrityCheck(db);
            if (result != "ok") {
                ++f.corrupt;
                problem(i, db.filename().string() + " fails its integrity check: " + result);
            }
        }
        std::string aside;
        if (MovedAside(data, aside)) {
            ++f.corrupt;
            problem(i, "a store was moved aside: " + aside);
            fs::rename(aside, aside + ".seen", ec);
        }
        const auto after = ReadStore(check / "prefs.db", &error);
        if (!after) {
            ++f.corrupt;
            problem(i, "prefs.db cannot be read after the kill: " + error);
        } else {
            // Compares three things: the store before the run, what the journal says was done to
            // it, and the store as the kill left it.
            const JournalCheck jc = CheckJournal(before, ReadWholeFile(journal), *after);
            f.killFrames.push_back(jc.lastFrame);
            f.inFlight += jc.inFlight > 0 ? 1 : 0;
            f.midLoad += jc.loadInFlight ? 1 : 0;
            f.midPayout +=
                std::count(jc.keysInFlight.begin(), jc.keysInFlight.end(), "Collectables") > 0 ? 1
                                                                                               : 0;
            for (const std::string& line : jc.malformed) problem(i, "journal line: " + line);
            f.lostKeys += static_cast<int>(jc.lost.size());
            for (const LostKey& k : jc.lost) {
                problem(i, "after frame " + std::to_string(jc.lastFrame) + " the key \"" + k.key +
                               "\" should be " + k.expected + " but is " + k.found);
            }
        }

        // The next start on the same folder, as the player would make it.
        const Output start = RunToEnd(s, data, dir, rng());
        std::vector<std::string> added;
        // Errors that a fresh folder prints as well are no result of the kill, so only lines
        // missing from the baseline count.
        for (const std::string& line : start.errors) {
            if (!s.baselineErrors.count(line)) added.push_back(line);
        }
        if (start.code != 0 || !added.empty()) {
            ++f.uncleanStarts;
            std::string what = "the next start ";
            what +=
                start.code != 0
                    ? (start.why.empty() ? "exited with " + std::to_string(start.code) : start.why)
                    : "printed errors";
            for (const std::string& line : added) what += "\n      " + line;
            problem(i, what);
        }
        // The start above played on and may have changed the store, so the next journal begins
        // from what that start left, not from what the kill left.
        CopyStores(data, check);
        if (auto now = ReadStore(check / "prefs.db", &error)) before = std::move(*now);
    }
}

// The table has 62 characters, so indexes run from 0 to 61; 62 would pick the terminating null.
std::string RandomKey(std::mt19937& rng) {
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string key;
    for (int i = 0; i < 16; ++i) key += kChars[std::uniform_int_distribution<int>(0, 61)(rng)];
    return key;
}

}  // namespace

// Returns 0 when every check passed, 1 when a check or the baseline start failed, and 2 when the
// game binary is missing or the service did not start.
int RunCrashTest(const CrashOptions& options, std::ostream& out) {
    const auto started = Clock::now();
    CrashOptions o = options;
    const bool temporary = o.work.empty();
    std::error_code ec;
    if (temporary) {
        o.work = fs::temp_directory_path() /
                 ("torusrun-crash-" + std::to_string(::getpid()) + "-" + std::to_string(o.seed));
    }
    // This empties a folder named by the caller too, so `work` must not point at anything worth
    // keeping.
    fs::remove_all(o.work, ec);
    fs::create_directories(o.work, ec);
    if (!fs::exists(o.game)) {
        out << "torusrun-crash: no game at " << o.game << "\n";
        return 2;
    }
    Shared s{o, {}, {}, {}, {}};
    std::unique_ptr<loadtest::ServiceProcess> service;
    if (!o.service.empty()) {
        std::mt19937 rng(o.seed);
        const std::string key = RandomKey(rng);
        std::string error;
        // Started before the baseline run, so that the baseline and the lanes meet the same
        // service. The service and the games are given the same key.
        service = loadtest::ServiceProcess::Start(
            {o.service,
             {"--config", o.serviceConfig.string(), "--db", (o.work / "events.sqlite").string()},
             {"KITEFLY_SERVICE_KEY=" + key},
             o.work / "service.log"},
            &error);
        if (!service) {
            out << "torusrun-crash: the service did not start: " << error << "\n";
            return 2;
        }
        s.environment = {"KITEFLY_SERVICE_URL=http://127.0.0.1:" + std::to_string(service->Port()),
                         "KITEFLY_SERVICE_KEY=" + key};
    } else {
        s.network = {"--network", "online"};
    }

    // What a start on a fresh folder prints anyway (a content warning, a service not there):
    // a start after a kill is clean when it adds nothing to it.
    const fs::path base = o.work / "baseline";
    fs::create_directories(base, ec);
    const Output baseline = RunToEnd(s, base / "data", base, o.seed);
    if (baseline.code != 0) {
        out << "torusrun-crash: a start on a fresh folder fails already ("
            << (baseline.why.empty() ? "exit " + std::to_string(baseline.code) : baseline.why)
            << "); see " << base << "\n";
        return 1;
    }
    s.baselineErrors = baseline.errors;

    // Clamped here as well, since a caller other than the command line could pass 0, which would
    // start no lane at all.
    const int jobs = std::clamp(o.jobs, 1, 4);
    out << "crash test: " << o.kills << " kills, " << jobs << " lanes, seed " << o.seed
        << (service ? ", against a local service" : ", offline") << "\n";
    for (const std::string& line : baseline.errors)
        out << "  a fresh start prints: " << line << "\n";
    // Sized once before the threads start: each lane holds a reference to its element, and growing
    // the vector would leave it dangling.
    std::vector<Figures> figures(static_cast<std::size_t>(jobs));
    std::mutex printing;
    std::vector<std::thread> lanes;
    for (int l = 0; l < jobs; ++l) {
        // `l` is captured by value because the loop changes it while the threads are already
        // running.
        lanes.emplace_back(
            [&, l] { Lane(s, l, figures[static_cast<std::size_t>(l)], printing, out); });
    }
    // Join before stopping the service, as games may still be using it, and before reading the
    // figures, which have no lock.
    for (auto& t : lanes) t.join();
    if (service) service->Stop();

    Figures all;
    for (const Figures& f : figures) all.Add(f);
    // Sorted for the range and the median below; with an even count the upper of the two middle
    // values is taken, index 2 of 4.
    std::sort(all.killFrames.begin(), all.killFrames.end());
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    out << "  kills: " << all.kills;
    for (int m = 0; m < 3; ++m)
        out << (m ? ", " : " (") << all.byMoment[m] << " " << kMomentNames[m];
    out << "; " << all.fellBack << " of those waiting for a moment killed when it did not come)\n";
    if (!all.killFrames.empty()) {
        out << "  last frame ended before the kill: " << all.killFrames.front() << " to "
            << all.killFrames.back() << ", median " << all.killFrames[all.killFrames.size() / 2]
            << "\n";
    }
    out << "  at the kill: " << all.inFlight << " with changes not yet committed, " << all.midLoad
        << " mid-load, " << all.midPayout << " with the gem total not yet committed\n";
    out << "  store files checked: " << all.storesChecked << ", corrupt: " << all.corrupt << "\n";
    out << "  lost keys: " << all.lostKeys << "\n";
    out << "  next starts: " << all.kills << ", unclean: " << all.uncleanStarts << "\n";
    out << "  wall time: " << static_cast<int>(seconds + 0.5) << " s\n";
    const bool ok = all.problems.empty() && all.kills == o.kills;
    out << (ok ? "crash test passed"
               : "crash test FAILED: " + std::to_string(all.problems.size()) +
                     " problems (work folder " + o.work.string() + ")")
        << "\n";
    // After a problem the folder stays, as the messages name paths inside it. A folder chosen by
    // the caller is never removed at the end.
    if (ok && temporary && !o.keep) fs::remove_all(o.work, ec);
    return ok ? 0 : 1;
}

}  // namespace crash
