// The scenario runner as a user runs it: the real executable, real files, real exit codes.
#include <gtest/gtest.h>

#include "tests/app/command.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sys/wait.h>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Runs torusrun-sim as a separate process and checks what it leaves behind: exit status, standard
// output and standard error. The fixture gives each test its own temporary folder, where RunText
// writes the scenario, builds the shell command and gathers the outcome. Run goes through RunText
// and parses the output as a JSON report, while the refusal tests call RunText directly because
// they expect status 2 and no report. Runs share saved state only when a test passes them the same
// data folder name. SlowService is an HTTP server on a thread of the test process, reached by the
// child through environment variables.
struct Result {
    // Neither 0 nor 2, the two statuses the tests expect, so a Result that was never filled in
    // cannot pass for a run.
    int status = -1;
    std::string out;
    std::string err;
};

class SimTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run side by side out of each other's
        // files.
        dir_ = fs::temp_directory_path() /
               ("torus-sim-test-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can come round again, so a folder left by an interrupted run may already be
        // here; its saved data would change what the test sees.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs one scenario to its end. The scenario and stderr files are overwritten by each call,
    // but a data folder stays until TearDown, which is what lets a later call in the same test
    // continue from an earlier one.
    Result RunText(const std::string& scenarioText, const std::string& data = "",
                   const std::string& environment = "") {
        const fs::path file = dir_ / "scenario.json";
        // The unnamed stream is destroyed at the end of this statement, so the text is flushed and
        // the file closed before the command reads it.
        std::ofstream(file) << scenarioText;
        const fs::path errFile = dir_ / "stderr.txt";
        // The environment text is pasted in front of the program as shell assignments, so it has
        // to end with a space, or its last value would run into the path.
        std::string cmd =
            environment + std::string(TORUS_BIN_DIR) + "/torusrun-sim " + file.string();
        // The name is taken relative to the test's folder. When it is empty the option is left out
        // altogether.
        if (!data.empty()) cmd += " --data " + (dir_ / data).string();
        // Standard error goes to its own file, so that r.out holds the report alone and can be
        // parsed, and the tests can check that a refusal prints nothing there.
        cmd += " 2>" + errFile.string();
        const CommandOutput c = RunCommand(cmd);
        Result r;
        r.status = c.status;
        r.out = c.out;
        std::ifstream in(errFile);
        std::stringstream ss;
        ss << in.rdbuf();
        r.err = ss.str();
        return r;
    }
    // Expects success. Any other status is recorded as a non-fatal failure, with the program's
    // error text, and a null Json comes back instead of an attempt to parse the output.
    Json Run(const Json& scenario, const std::string& data = "",
             const std::string& environment = "") {
        const Result r = RunText(scenario.dump(), data, environment);
        EXPECT_EQ(r.status, 0) << r.err;
        return r.status == 0 ? Json::parse(r.out) : Json();
    }

    fs::path dir_;
};

TEST_F(SimTest, ReportsFramesPrefsSdkCallsStaticsAndObjects) {
    const Json report = Run(Json::parse(R"({
        "scene": 1, "seed": 7, "screen": [828, 1792],
        "prefs": {"LoseStrike": 3, "Speed": {"float": 2}, "Ratio": 0.5, "PlayerName": "Ann"},
        "steps": [{"frames": 3}, {"touch": "began", "x": 414, "y": 896}, {"touch": "ended"},
                  {"seconds": 1}, {"set": {"object": "Player", "scale": [2, 2, 2]}}],
        "report": ["GameManager", "Player", "all:Ennemy1", "children:Bots"]})"));
    // 3 frames, one for each of the two touch steps and 30 for the second of play; the set step
    // adds none.
    EXPECT_EQ(report["frames"], 35);
    EXPECT_EQ(report["prefs"]["LoseStrike"], 3);
    // The value was given as a whole number, 2, inside {"float": ...}; it has to come back as a
    // float and not turn into an integer pref.
    EXPECT_TRUE(report["prefs"]["Speed"].is_number_float());
    EXPECT_EQ(report["prefs"]["PlayerName"], "Ann");
    // The scenario does not set this pref; it appears in the course of the run.
    EXPECT_EQ(report["prefs"]["NewDifficulty"], 3);
    // Fatal on a mismatch, because the next lines read element 0. The count also rules out a
    // second event for the same level start.
    ASSERT_EQ(report["sdk"].size(), 1u);
    EXPECT_EQ(report["sdk"][0]["hook"], "KFAnalytics.ProgressionEvent");
    EXPECT_EQ(report["sdk"][0]["args"], Json::parse(R"(["Start", "Level 1", "", -1])"));
    EXPECT_EQ(report["statics"]["GameManager"]["Start"], true);
    EXPECT_EQ(report["statics"]["GameManager"]["Player"], "Player");
    EXPECT_TRUE(report["statics"].contains("KFRemoteConfig"));
    EXPECT_TRUE(report["statics"].contains("KFTrackingAutorization"));
    const Json& player = report["objects"]["Player"];
    EXPECT_EQ(player["tag"], "Player");
    EXPECT_EQ(player["scale"], Json::parse("[2.0, 2.0, 2.0]"));
    EXPECT_TRUE(player["components"].contains("PlayerMovement"));
    EXPECT_EQ(report["objects"]["GameManager"]["components"]["GameManager"]["allColorBis"].size(),
              6u);
    // An entry asked for with a prefix is reported under the whole string, prefix included, so
    // "all:Ennemy1" is the key and not "Ennemy1".
    EXPECT_EQ(report["objects"]["all:Ennemy1"].size(), 1u);
    EXPECT_EQ(report["objects"]["children:Bots"].size(), 3u);
}

TEST_F(SimTest, PressingAButtonTapsItThroughTheInterface) {
    // The multiplier upgrade of the home screen's upgrade panel, in the play band.
    const Json report =
        Run(Json::parse(R"({"scene": 1, "steps": [{"frames": 2}, {"press": "BtnMult"}],
        "report": ["BtnMult"]})"));
    EXPECT_EQ(report["objects"]["BtnMult"]["components"]["Button"]["clicks"], 1);
    // A tap on the open play area starts the level, as the test above shows; a tap on a button
    // must be taken by the button and not start it as well.
    EXPECT_EQ(report["statics"]["GameManager"]["Start"], false);
    bool loggedUi = false;
    for (const Json& line : report["log"]) loggedUi = loggedUi || line["text"] == "UI";
    EXPECT_TRUE(loggedUi) << report["log"].dump();
    // Two frames from the first step and two more for the press, in line with a touch that goes
    // down in one frame and up in the next.
    EXPECT_EQ(report["frames"], 4);
}

TEST_F(SimTest, AHiddenButtonCannotBePressed) {
    // Battle mode does not exist yet: its button is hidden, not a dead control.
    const Json report =
        Run(Json::parse(R"({"scene": 1, "steps": [{"frames": 2}, {"press": "BtnBattle"}],
        "report": ["BtnBattle"]})"));
    EXPECT_EQ(report["objects"]["BtnBattle"]["active"], false);
    // The press step itself is accepted here, since Run expects status 0. A name that does not
    // exist, or an object that is not a button, is refused with status 2 instead.
    EXPECT_EQ(report["objects"]["BtnBattle"]["components"]["Button"]["clicks"], 0);
}

TEST_F(SimTest, ASecondRunWithTheSameDataFolderSeesWhatTheFirstSaved) {
    // The report is ignored; this run matters only for the prefs it leaves in the folder.
    Run(Json::parse(R"({"scene": 1, "prefs": {"Keep": 42}, "steps": [{"frames": 1}]})"), "data");
    const Json second = Run(Json::parse(R"({"scene": 1, "steps": [{"frames": 1}]})"), "data");
    EXPECT_EQ(second["prefs"]["Keep"], 42);
    EXPECT_EQ(second["prefs"]["LoseStrike"], 1);
    // No folder name, so no --data option: the pref saved by the first run must not leak into a
    // run that did not ask for it.
    const Json fresh = Run(Json::parse(R"({"scene": 1, "steps": [{"frames": 1}]})"));
    EXPECT_FALSE(fresh["prefs"].contains("Keep"));
}

TEST_F(SimTest, TheLoadingSceneEntersTheGameScene) {
    // No "scene" key, so the run begins at the loading scene. GameManager has to be there by the
    // end, because a name in "report" that is not found makes the runner refuse the scenario.
    const Json report =
        Run(Json::parse(R"({"steps": [{"frames": 5}], "report": ["GameManager"]})"));
    EXPECT_EQ(report["objects"]["GameManager"]["active"], true);
}

TEST_F(SimTest, TheAutopilotPlaysANamedCourseBeyondItsFirstPlatforms) {
    // Several seeds, so that the result does not hang on one lucky run; the trace names the seed
    // that failed.
    for (int seed : {1, 2, 3}) {
        SCOPED_TRACE(seed);
        Json scenario = Json::parse(R"({"scene": 1, "course": "c1_tutorial", "autopilot": true,
            "steps": [{"frames": 5}, {"touch": "began", "x": 600, "y": 896}, {"touch": "ended"},
                      {"seconds": 10}], "report": ["Player", "GameManager"]})");
        scenario["seed"] = seed;
        const Json report = Run(scenario);
        EXPECT_EQ(report["objects"]["GameManager"]["components"]["LevelPattern"]["course"],
                  "c1_tutorial");
        // Ten seconds in (the race is short: soon after, the next level begins), two slides
        // ridden: the player stands on the third platform or beyond.
        EXPECT_GT(report["objects"]["Player"]["position"][2].get<double>(), 40.0);
        EXPECT_GT(report["objects"]["Player"]["scale"][0].get<double>(), 0.6);
    }
}

TEST_F(SimTest, BadScenariosGetOneLineAndExitStatusTwo) {
    struct Case {
        const char* scenario;
        // A fragment to look for, not the whole message. In the two escaped cases the scenario is
        // a raw string, so the JSON parser turns \n into a real line break, while "\\n" here is an
        // ordinary literal for a backslash and the letter n, as the message must show it.
        const char* mentions;
    } cases[] = {
        {"{not json", "not valid JSON"},
        {"[1, 2]", "must be a JSON object"},
        {R"({"scene": 1, "steps": [{"press": "NoSuchButton"}]})", "NoSuchButton"},
        {R"({"scene": 1, "steps": [{"press": "Player"}]})", "is not a button"},
        {R"({"scene": 1, "steps": [{"dance": true}]})", "unknown step"},
        {R"({"scene": 1, "steps": [{"set": {"object": "Nobody", "active": false}}]})", "Nobody"},
        {R"({"scene": 1, "report": ["Ghost"]})", "Ghost"},
        {R"({"scene": 9})", "no scene with build index 9"},
        {R"({"scene": 1, "prefs": {"Bad": [1]}})", "prefs.Bad"},
        {R"({"scene": 1, "steps": [{"touch": "began"}]})", "needs \"x\" and \"y\""},
        {R"({"scene": 1, "course": "no_such_course"})", "no course named \"no_such_course\""},
        {R"({"scene": 1, "now": "2026-12-23"})", "\"now\" must be a date and time"},
        {R"({"scene": 1, "now": "2026-02-30T10:00:00Z"})", "\"now\" must be a date and time"},
        {R"({"scene": 1, "now": "2026-12-23T10:00:00"})", "\"now\" must be a date and time"},
        {R"({"scene": 1, "now": 1766484000})", "\"now\" must be a date and time"},
        {R"({"scene": 1, "autopilot": "yes"})", "\"autopilot\" must be true or false"},
        // a line break in a name is shown escaped, so the refusal stays one line
        {R"({"scene": 1, "prefs": {"Bad\nKey": [1]}})", "prefs.Bad\\nKey"},
        {R"({"scene": 1, "steps": [{"press": "No\r\nButton\u0001"}]})", "No\\r\\nButton\\x01"},
        // an instant before the clock's first one
        {R"({"scene": 1, "now": "0226-12-23T11:00:00+01:00"})", "\"now\" must be a date and time"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        const Result r = RunText(c.scenario);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.empty());
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
        // Exactly one line break: the message is a single line and that line is ended. An
        // unescaped break from a name would make it two.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// Numbers out of range, oversized files and huge names: each refused before anything runs
// wrong, in one short line of the runner's own words (the parser's are never shown).
TEST_F(SimTest, OutOfRangeNumbersAndHugeTextsAreRefusedInOneShortLine) {
    const std::string longName(100000, 'N');
    std::string manySteps = R"({"scene": 2, "steps": [)";
    // The loop includes 100000, so it writes 100001 steps, one more than the limit. Each asks for
    // zero frames, which is valid in itself, so only the count can be refused.
    for (int i = 0; i <= 100000; ++i) manySteps += i ? R"(,{"frames": 0})" : R"({"frames": 0})";
    manySteps += "]}";
    struct Case {
        // Owns its text, unlike the table in the test above, because several of these scenarios
        // are joined together at run time and a plain pointer would outlive the temporary string.
        std::string scenario;
        const char* mentions;
    };
    // Several values sit just where a careless conversion would hide them. 4294967297 is 2^32 + 1
    // and would become the valid index 1 in 32 bits; 18446744073709551615 is 2^64 - 1 and would
    // become -1 in a signed 64-bit integer. 1e39 fits a double but not a float, whose largest
    // value is about 3.4e38, and 1e400 does not even fit a double.
    const std::vector<Case> cases{
        {R"({"scene": 2, "steps": [{"seconds": 1e18}]})",
         "step 1: \"seconds\" must be a number from 0 to"},
        {R"({"scene": 2, "steps": [{"frames": 1}, {"seconds": 1e300}]})",
         "step 2: \"seconds\" must be a number from 0 to"},
        {R"({"scene": 2, "steps": [{"frames": -1}]})",
         "\"frames\" must be a whole number from 0 to 1000000"},
        {R"({"scene": 2, "steps": [{"frames": 18446744073709551615}]})",
         "\"frames\" must be a whole number from 0 to 1000000"},
        {manySteps, "\"steps\" must hold at most 100000 steps"},
        {R"({"scene": "one"})", "\"scene\" must be a build index"},
        {R"({"scene": 4294967297})", "\"scene\" must be a build index"},
        {R"({"fps": "fast"})", "\"fps\" must be a number"},
        {R"({"scene": 2, "seed": -1})", "\"seed\" must be an integer from 0 to 4294967295"},
        {R"({"scene": 2, "screen": [1000000000000, 100]})", "\"screen\" must be [width, height]"},
        {R"({"scene": 2, "steps": [{"joystick": [1e300, 0]}]})",
         "\"joystick\" axes must be within -1..1"},
        {R"({"scene": 2, "steps": [{"touch": "began", "x": 1e300, "y": 0}]})",
         "must be within -100000..100000 pixels"},
        {R"({"scene": 2, "steps": [{"set": {"object": "Player", "position": [0, 1e39, 0]}}]})",
         "\"position\" must hold numbers within -100000..100000"},
        {R"({"scene": 2, "prefs": {"Speed": {"float": 1e39}}})",
         "prefs.Speed is outside the range of a float"},
        {R"({"scene": 2, "prefs": {"Speed": -1e300}})",
         "prefs.Speed is outside the range of a float"},
        {R"({"scene": 2, "now": "2026-12-23T10:00:00Z", "x": 1e400})",
         "holds a number too large to read"},
        {std::string(100000, '[') + std::string(100000, ']'), "nesting deeper than 64 levels"},
        {R"({"scene": 2, "steps": [{"press": ")" + longName + R"("}]})", "(100000 bytes)"},
        {R"({"scene": 2, "report": [")" + longName + R"("]})", "(100000 bytes)"},
        {R"({"scene": 2, "steps": [{"dance": ")" + longName + R"("}]})", "unknown step"},
        {R"({"scene": 2, "prefs": {")" + longName + R"(": null}})", "(100000 bytes)"},
    };
    for (const auto& c : cases) {
        // Cut short, because some scenarios are 100000 characters or more and would drown the
        // failure message.
        SCOPED_TRACE(c.scenario.substr(0, 80));
        const Result r = RunText(c.scenario);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.empty());
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err.substr(0, 300);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err.substr(0, 300);
        // Holds even for the names of 100000 bytes, so a message cannot repeat such a name in
        // full; the cases that look for "(100000 bytes)" check that its length is told.
        EXPECT_LT(r.err.size(), 300u) << r.err.substr(0, 300);
        // The JSON library starts its own exception texts with "[json.exception.", so finding this
        // would mean one was passed on unchanged.
        EXPECT_EQ(r.err.find("json.exception"), std::string::npos) << r.err.substr(0, 300);
    }
}

TEST_F(SimTest, NowFixesTheWallClockForTheWholeRun) {
    // The time given and the time reported, which is in UTC and whole seconds: 11:30 at +01:30 is
    // 10:00Z, and the .750 of the last case is dropped.
    const struct {
        const char* now;
        const char* seen;
    } cases[] = {{"2026-12-23T10:00:00Z", "2026-12-23T10:00:00Z"},
                 {"2026-12-23T11:30:00+01:30", "2026-12-23T10:00:00Z"},
                 {"2027-03-01T00:00:00.750Z", "2027-03-01T00:00:00Z"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now);
        Json scenario = Json::parse(R"({"scene": 1, "steps": [{"seconds": 2}]})");
        scenario["now"] = c.now;
        EXPECT_EQ(Run(scenario)["now"], c.seen) << "two seconds of play do not move a fixed clock";
    }
    // Without the key the game sees the real clock: the run ends between these two readings.
    auto utc = [] {
        const std::time_t t = std::time(nullptr);
        char out[32];
        std::strftime(out, sizeof out, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&t));
        return std::string(out);
    };
    const std::string before = utc();
    const std::string seen = Run(Json::parse(R"({"scene": 1, "steps": [{"frames": 1}]})"))["now"];
    // The text runs from year to second in fields of fixed width, so comparing strings compares
    // times. Equality is allowed because all the readings may fall within the same second.
    EXPECT_LE(before, seen);
    EXPECT_LE(seen, utc());
}

// A configuration service on loopback that answers every request after `delay`: the Plat
// and EndLevel values a real service would send.
class SlowService {
public:
    // Binds, listens and only then starts the thread, so the port is known and connections can
    // queue by the time the constructor returns, even if Serve has not reached accept yet.
    explicit SlowService(std::chrono::milliseconds delay) : delay_(delay) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so the port is 0 and the system picks a free one; a fixed port could clash with
        // another test running at the same time.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 8);
        // Reads back the address the socket was really given, the only way to learn the chosen
        // port.
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~SlowService() {
        // Set before the socket is shut down, so that Serve finds it when it next tests its loop.
        // On Linux the shutdown makes a blocked accept return with an error, which ends the
        // thread; the join is needed because destroying a joinable std::thread terminates the
        // program. A request still in its delay is waited out.
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int requests() const { return requests_; }

private:
    // Runs on the service's own thread and handles one client at a time, so the delay of one
    // answer also holds up the next connection.
    void Serve() {
        while (!stop_) {
            const int client = ::accept(fd_, nullptr, nullptr);
            if (client < 0) return;
            std::string request;
            char buf[2048];
            // TCP delivers a stream, not messages, so the header may arrive in pieces; reading
            // goes on until the blank line that ends it, or until the client closes or an error
            // occurs.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(client, buf, sizeof buf, 0);
                if (n <= 0) break;
                request.append(buf, static_cast<std::size_t>(n));
            }
            // The whole request, body included: closing on unread bytes would reset the
            // connection before the answer is read.
            const std::size_t head = request.find("\r\n\r\n");
            // Stays 0 when there is no such header, as with a plain GET, and then nothing more is
            // read.
            std::size_t length = 0;
            // The 16 below is the length of "Content-Length: "; stoul stops by itself at the line
            // break after the digits.
            if (const auto at = request.find("Content-Length: "); at != std::string::npos)
                length = std::stoul(request.substr(at + 16));
            // The 4 is the blank line's own "\r\n\r\n". With the header ending at offset 100 and a
            // body of 20 bytes, reading goes on until 124 bytes are held. The first test skips the
            // loop when no complete header came, since npos would make the sum meaningless.
            while (head != std::string::npos && request.size() < head + 4 + length) {
                const ssize_t n = ::recv(client, buf, sizeof buf, 0);
                if (n <= 0) break;
                request.append(buf, static_cast<std::size_t>(n));
            }
            // Only the configuration is served (slowly); the other routes are not there.
            const bool config = request.rfind("GET /v1/abtests/", 0) == 0;
            // Other routes are neither counted nor delayed, so requests() tells configuration
            // fetches alone.
            if (config) {
                ++requests_;
                std::this_thread::sleep_for(delay_);
            }
            const std::string body =
                config ? R"([{"type": "CONFIG", "name": "Levels", "app_id": "com.torusrun.game", )"
                         R"("status": "APPROVED", "params": {"Plat": 1, "EndLevel": 1}}])"
                       : R"({"error": "not found"})";
            // Content-Length is taken from the body, so it stays right if the text changes. The
            // send uses MSG_NOSIGNAL: a client that has already gone gives an error there, where
            // SIGPIPE would end the whole test process.
            const std::string answer =
                std::string(config ? "HTTP/1.1 200 OK" : "HTTP/1.1 404 Not Found") +
                "\r\nContent-Type: application/json\r\n"
                "Connection: close\r\nContent-Length: " +
                std::to_string(body.size()) + "\r\n\r\n" + body;
            ::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
            ::close(client);
        }
    }

    std::chrono::milliseconds delay_;
    int fd_ = -1;
    int port_ = 0;
    // Atomic, as the counter below is, because the test's thread and the service's thread both use
    // it without a lock.
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
};

TEST_F(SimTest, AServiceAnswerArrivesInTheSameFrameHoweverLongItTakes) {
    // The loading scene fetches the remote configuration at once; a few frames later the game
    // scene has the service's values, whether the answer took no time or most of a second.
    const Json scenario = Json::parse(R"({"steps": [{"frames": 6}], "report": ["GameManager"]})");
    std::vector<Json> reports;
    for (const auto delay : {std::chrono::milliseconds(0), std::chrono::milliseconds(700)}) {
        SCOPED_TRACE(delay.count());
        // A new service for each delay, with its own port and a count that starts at zero. It
        // lives until the end of the loop body, after the child process has finished.
        SlowService service(delay);
        // Both spellings are set because programs differ in which one they read; a proxy
        // configured on the machine would otherwise be asked for the loopback address. The
        // trailing space keeps the last assignment apart from the program's path.
        const std::string environment =
            "no_proxy=127.0.0.1 NO_PROXY=127.0.0.1 KITEFLY_SERVICE_URL=" + service.Url() +
            " KITEFLY_SERVICE_KEY=0123456789abcdef ";
        reports.push_back(Run(scenario, "", environment));
        // One fetch, no retry, even when the answer takes 700 milliseconds.
        EXPECT_EQ(service.requests(), 1);
        const Json& values = reports.back()["statics"]["KFRemoteConfig"]["ValuesDictionary"];
        ASSERT_TRUE(values.is_object()) << reports.back()["statics"].dump();
        // The value the service sent, so the run used the answer and did not fall back on its
        // defaults. Without this check two runs that both missed it would compare equal below.
        EXPECT_EQ(values["Plat"], 1) << values.dump();
    }
    ASSERT_EQ(reports.size(), 2u);
    // Frame for frame the same run: the same log lines (but for those naming the run's own
    // folder, address and device), the analytics modules' notes on the events they keep back
    // included, SDK calls and scene state.
    auto lines = [](const Json& report) {
        std::vector<std::string> out;
        for (const Json& e : report["log"]) {
            const std::string text = e["text"];
            // A slash marks a path or an address, which differ from run to run. The whole line is
            // dropped, and the rest keep their order.
            if (text.find('/') != std::string::npos) continue;
            out.push_back(text);
        }
        return out;
    };
    EXPECT_EQ(lines(reports[0]), lines(reports[1]));
    // The ad network is told each run's own device.
    auto calls = [](Json sdk) {
        // The list is a copy, so the reports stay as they were. Only the arguments are blanked:
        // the call must still be there, at the same place, in both runs.
        for (Json& call : sdk) {
            if (call["hook"] == "AdNetwork.SetUserId") call["args"] = Json::array();
        }
        return sdk;
    };
    EXPECT_EQ(calls(reports[0]["sdk"]), calls(reports[1]["sdk"]));
    EXPECT_EQ(reports[0]["objects"], reports[1]["objects"]);
}

TEST_F(SimTest, TheAutopilotFromTheLoadingSceneStartsEachLevelAndRacesOn) {
    // Scene 0, as the game starts: the autopilot waits for the game scene's player, taps the
    // level start a second into the start screen, and after the reload does it again.
    const Json report = Run(Json::parse(R"({"autopilot": true, "seed": 3, "course": "c1_tutorial",
        "steps": [{"seconds": 40}], "report": ["Autopilot"]})"));
    std::vector<std::string> started;
    for (const Json& call : report["sdk"]) {
        if (call["hook"] == "KFAnalytics.ProgressionEvent" && call["args"][0] == "Start") {
            started.push_back(call["args"][1]);
        }
    }
    // A second start shows that the first level ended and the next one loaded without any touch in
    // the scenario.
    ASSERT_GE(started.size(), 2u) << report["sdk"].dump();
    // The numbers must run 1, 2, 3 without a gap or a repeat, so a level reported twice, or played
    // again after a loss, would fail here.
    for (std::size_t i = 0; i < started.size(); ++i)
        EXPECT_EQ(started[i], "Level " + std::to_string(i + 1));
    EXPECT_TRUE(report["objects"]["Autopilot"]["components"].contains("Autopilot"));
}

TEST_F(SimTest, AWonLevelWithThreeKeysOpensTheLootboxRoomAndPaysTheClaimAndTheRace) {
    // The game's own flow: the race is won holding three keys, the room opens, the autopilot
    // opens boxes with them and with the ad's three, claims, watches the weekly board and
    // carries on; the claim and the race's gems both reach the balance, then the next level.
    const Json report = Run(Json::parse(R"({"autopilot": true, "seed": 3, "course": "c1_tutorial",
        "prefs": {"Keys": 3, "level": 3}, "steps": [{"seconds": 58}]})"));
    const Json& prefs = report["prefs"];
    std::vector<std::string> rewarded, started;
    for (const Json& call : report["sdk"]) {
        if (call["hook"] == "KFMediation.ShowRV") rewarded.push_back(call["args"][1]);
        if (call["hook"] == "KFAnalytics.ProgressionEvent" && call["args"][0] == "Start")
            started.push_back(call["args"][1]);
    }
    // Compared as a whole list: one rewarded ad in the run, and it is the one for keys.
    EXPECT_EQ(rewarded, std::vector<std::string>{"Key"});
    EXPECT_EQ(prefs["Keys"], 0);  // three of its own and three from the ad, all spent
    // The running total is taken to begin at 100, so only what lies above it counts as claimed.
    const int claimed = prefs["totalGold"].get<int>() - 100;  // the room's running total
    EXPECT_GT(claimed, 0);
    // Strictly more than the starting 50 and the claim together: with a claim of 80 the balance
    // must exceed 130, and the excess is what the race paid.
    EXPECT_GT(prefs["Collectables"].get<int>(), 50 + claimed) << "the race's gems were lost";
    // Starts at 3 because the prefs say so. Level 4 shows that the race was won and that the visit
    // to the room did not stop the game from going on.
    EXPECT_EQ(started, (std::vector<std::string>{"Level 3", "Level 4"}));
}

TEST_F(SimTest, ACourseOfTheSecondListIsPlayedWhateverTheConfigurationChooses) {
    // From the loading scene the remote configuration's default picks the first list.
    for (const char* course : {"c6_sky", "c7_gates", "c3_elevator"}) {
        SCOPED_TRACE(course);
        // Scene 1 goes straight to the game; scene 0 passes through the loading scene, where the
        // configuration has made its own choice of list before the course is looked up.
        for (int scene : {0, 1}) {
            Json scenario = Json::parse(R"({"steps": [{"frames": 6}], "report": ["GameManager"]})");
            scenario["course"] = course;
            scenario["scene"] = scene;
            const Json report = Run(scenario);
            EXPECT_EQ(report["objects"]["GameManager"]["components"]["LevelPattern"]["course"],
                      course)
                << "scene " << scene;
        }
    }
}

TEST_F(SimTest, TheHomeScreenShowsTheLevelAndKeepsTheDiagnosticsInAHiddenPanel) {
    const Json report = Run(Json::parse(R"({"scene": 1, "prefs": {"level": 7, "LoseStrike": 2},
        "steps": [{"frames": 20}],
        "report": ["LevelText", "StartUI", "BackgroundUI", "MenuUI", "DebugPanel", "Txt",
                   "LoseStrikeTxt", "PlatTxt", "EndLevelTxt", "FpsText", "children:DebugPanel"]})"));
    const Json& o = report["objects"];
    EXPECT_EQ(o["LevelText"]["components"]["Text"]["text"], "Level  7");
    EXPECT_EQ(o["LevelText"]["active"], true);
    for (const char* shown : {"StartUI", "BackgroundUI", "MenuUI"})
        EXPECT_EQ(o[shown]["active"], true) << shown;
    // The course shows through the backdrop.
    const Json& backdrop = o["BackgroundUI"]["components"]["Image"]["color"];
    // Index 3 is the alpha of an RGBA colour: above 0, so the backdrop is still drawn, and well
    // below 1, so what lies behind it can be seen.
    EXPECT_LT(backdrop[3].get<double>(), 0.6);
    EXPECT_GT(backdrop[3].get<double>(), 0.0);
    EXPECT_EQ(o["DebugPanel"]["active"], false);
    EXPECT_EQ(o["children:DebugPanel"].size(), 5u);
    // Hidden, and still reported.
    EXPECT_EQ(o["LoseStrikeTxt"]["components"]["Text"]["text"], "Lose Streak : 2");
    EXPECT_EQ(o["PlatTxt"]["components"]["Text"]["text"], "0");
    EXPECT_EQ(o["EndLevelTxt"]["components"]["Text"]["text"], "EndLevel : True");
    EXPECT_EQ(o["Txt"]["components"]["Text"]["text"], "True");
}

}  // namespace

TEST_F(SimTest, RunsOnOneDataFolderOfferTheGemsEarnedSinceTheLastQuit) {
    // Each run enters through the loading scene and quits at its end, as a player's session.
    auto session = [&](const char* now, bool collect) {
        Json scenario = Json::parse(R"({"steps": [{"frames": 10}], "report": ["Popup"]})");
        // The clock stands still during a run, so the quit happens at this same instant however
        // many seconds are played, and the gaps between sessions are exact.
        scenario["now"] = now;
        if (collect) {
            // The inner braces hold a key and its value, so each call appends one object, such as
            // {"press": "BtnCollect"}.
            scenario["steps"].push_back({{"press", "BtnCollect"}});
            scenario["steps"].push_back({{"seconds", 2}});
        }
        // Every session uses the same folder, so the calls below depend on their order: each finds
        // what the ones before it saved.
        return Run(scenario, "data");
    };
    auto offline = [](const Json& r) { return r["objects"]["Popup"]["components"]["Offline"]; };

    const Json first = session("2026-12-23T10:00:00Z", false);  // a fresh install
    EXPECT_EQ(offline(first)["shown"], false);
    EXPECT_EQ(first["prefs"]["Last_Login"], "nothing");

    const Json back = session("2026-12-23T10:10:00Z", true);  // ten minutes after that quit
    EXPECT_EQ(offline(back)["earn"], 0) << "paid";
    EXPECT_EQ(offline(back)["shown"], false);
    // 100 gems for the ten minutes away on top of a balance of 50, the same starting figure the
    // lootbox test counts from.
    EXPECT_EQ(back["prefs"]["Collectables"], 150);
    EXPECT_EQ(back["prefs"]["Last_Login"], "nothing");

    const struct {
        const char* now;
        int earn;
        bool shown;
    } later[] = {{"2026-12-23T10:12:00Z", 20, false},    // two minutes after the last quit
                 {"2026-12-23T10:05:00Z", -50, false},   // the clock turned back
                 {"2026-12-23T16:00:00Z", 2000, true}};  // hours later, capped
    for (const auto& c : later) {
        SCOPED_TRACE(c.now);
        const Json r = session(c.now, false);
        EXPECT_EQ(offline(r)["earn"], c.earn);
        EXPECT_EQ(offline(r)["shown"], c.shown);
    }
}
