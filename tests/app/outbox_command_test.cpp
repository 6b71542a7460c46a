// torusrun-outbox as a studio runs it on a data folder: every recorded row as a JSON line, one
// vendor on request, clear refusals, and the folder left exactly as it was.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include "tests/app/command.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/platform/json.h"
#include "engine/platform/wall_clock.h"
#include "sdk/vendors/VendorOutbox.h"

namespace {

namespace fs = std::filesystem;
using eng::Json;
using Vendors::VendorOutbox;

// What one run of the tool gave back, with the two output streams kept apart so a test can require
// that a refusal prints nothing on stdout.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Gives each test its own folder and a clean outbox state. Tests record in this process, call
// Reset to close the files, then start the real program on the same folder.
class OutboxCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests that run side by side out of each other's
        // folders.
        dir_ = fs::temp_directory_path() /
               ("torus-outbox-test-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
        VendorOutbox::Reset();
        // With the clock fixed, the "at" of each row recorded by the test is known in advance.
        eng::WallClock::SetFixed(*eng::WallClock::ParseIso8601("2026-05-04T12:00:00Z"));
    }
    void TearDown() override {
        // The files are closed before their folder is removed.
        VendorOutbox::Reset();
        eng::WallClock::ClearFixed();
        eng::Log::Clear();
        fs::remove_all(dir_);
    }

    Result Run(const std::string& args) {
        // The pipe carries stdout alone, so stderr goes through a file. It lies beside "data", not
        // in it, so that Snapshot does not see it.
        const fs::path errFile = dir_ / "stderr.txt";
        const std::string cmd =
            std::string(TORUS_BIN_DIR) + "/torusrun-outbox " + args + " 2>" + errFile.string();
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

    static std::vector<Json> Lines(const std::string& out) {
        std::vector<Json> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) {
            auto parsed = eng::ParseJson(line);
            // A line that is not JSON fails the test here and is left out, so the row counts
            // checked by the callers fall short too.
            EXPECT_TRUE(parsed) << line;
            if (parsed) lines.push_back(*parsed);
        }
        return lines;
    }

    // Every file of the folder with its size and time of change.
    std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> Snapshot() const {
        std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> out;
        for (const auto& e : fs::recursive_directory_iterator(dir_ / "data")) {
            // Folders are entered with size 0 and their own time of change, so a file created in
            // the outbox folder and deleted again can still show as a difference.
            out[e.path().string()] = {e.is_regular_file() ? e.file_size() : 0, e.last_write_time()};
        }
        return out;
    }

    std::string Data() const { return "--data " + (dir_ / "data").string(); }

    fs::path dir_;
};

TEST_F(OutboxCommandTest, PrintsEveryRowAsAJsonLineAndChangesNothing) {
    VendorOutbox::SetFolder(dir_ / "data" / "outbox");
    VendorOutbox::Record("consent", "answer", {{"gdpr", true}, {"analytics", false}});
    VendorOutbox::Record("analytics-a", "progression", {{"status", "Start"}, {"level", "Level 1"}});
    VendorOutbox::Record("analytics-a", "design", {{"event", "line\nbreak"}});
    // Closing the last connection normally folds the write-ahead log into the database and removes
    // it. That has to happen before the snapshot, or the files could change for reasons other than
    // the tool.
    VendorOutbox::Reset();
    const auto before = Snapshot();

    const Result all = Run(Data());
    ASSERT_EQ(all.status, 0) << all.err;
    const auto lines = Lines(all.out);
    // Two rows of analytics-a and one of consent. The consent row was recorded first but is
    // expected last, as the output is grouped by vendor in name order.
    ASSERT_EQ(lines.size(), 3u) << all.out;
    EXPECT_EQ(lines[0], Json::parse(R"({"vendor": "analytics-a", "seq": 1,
        "at": "2026-05-04T12:00:00Z", "kind": "progression",
        "payload": {"status": "Start", "level": "Level 1"}})"));
    // A raw line break in the output would split this row in two for Lines, and neither half would
    // parse.
    EXPECT_EQ(lines[1]["payload"]["event"], "line\nbreak") << "one row, one line";
    EXPECT_EQ(lines[2]["vendor"], "consent");

    const Result one = Run(Data() + " --vendor consent");
    ASSERT_EQ(one.status, 0) << one.err;
    ASSERT_EQ(Lines(one.out).size(), 1u);
    EXPECT_EQ(Lines(one.out)[0]["payload"], Json::parse(R"({"gdpr": true, "analytics": false})"));
    // Compared after both runs, so it covers the full listing and the one with --vendor.
    EXPECT_EQ(Snapshot(), before) << "reading wrote nothing";
}

TEST_F(OutboxCommandTest, RefusesWhatItCannotShowWithOneClearLine) {
    VendorOutbox::SetFolder(dir_ / "data" / "outbox");
    VendorOutbox::Record("consent", "answer", {{"gdpr", true}});
    VendorOutbox::Reset();
    // A data folder that exists but holds no outbox folder, as opposed to "nowhere", which is not
    // created at all.
    fs::create_directories(dir_ / "empty");
    // Each case gives the arguments, the exit status and a fragment that stderr must contain.
    // "attribution" is a well-formed name without a file; "../prefs" is not a valid name, and its
    // message must list the vendors that are present.
    const struct {
        std::string args;
        int status;
        const char* says;
    } cases[] = {
        {"", 2, "--data DIR is needed"},
        {"--data", 2, "--data needs a value"},
        {"--data " + (dir_ / "nowhere").string(), 2, "no data folder"},
        {"--data " + (dir_ / "empty").string(), 2, "it has no outbox folder"},
        {Data() + " --vendor attribution", 2, "no outbox for the vendor \"attribution\""},
        {Data() + " --vendor ../prefs", 2, "(present: consent)"},
        {Data() + " --colour", 2, "unknown argument \"--colour\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = Run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // A refused command must not create the folders it was asked about.
    EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
    EXPECT_FALSE(fs::exists(dir_ / "empty" / "outbox"));

    // A damaged outbox is named; the sound ones are still shown.
    std::ofstream(dir_ / "data" / "outbox" / "analytics-b.db") << std::string(3000, 'x');
    // 3000 times 'x' does not begin with SQLite's header, so this file is no database. The run
    // ends with status 1, where the refusals above end with 2.
    const Result damaged = Run(Data());
    EXPECT_EQ(damaged.status, 1);
    EXPECT_NE(damaged.err.find("analytics-b.db"), std::string::npos) << damaged.err;
    ASSERT_EQ(Lines(damaged.out).size(), 1u);
    EXPECT_EQ(Lines(damaged.out)[0]["vendor"], "consent");
}

// The scenario report lists the outboxes of its data folder: what this run recorded, and
// every row there.
TEST_F(OutboxCommandTest, TheScenarioReportListsTheOutboxes) {
    // This row is stored before the simulator starts, so the report must show it among the rows
    // although that run did not record it.
    VendorOutbox::SetFolder(dir_ / "data" / "outbox");
    VendorOutbox::Record("attribution", "session", {{"count", 1}});
    VendorOutbox::Reset();
    std::ofstream(dir_ / "scenario.json") << R"({"steps": [{"frames": 2}]})";
    const std::string cmd = std::string(TORUS_BIN_DIR) + "/torusrun-sim " +
                            (dir_ / "scenario.json").string() + " " + Data() + " 2>/dev/null";
    std::string out;
    FILE* pipe = ::popen(cmd.c_str(), "r");
    std::array<char, 4096> buf{};
    std::size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
    // pclose gives the raw wait status; 0 means a normal exit with code 0.
    ASSERT_EQ(::pclose(pipe), 0);
    const auto report = eng::ParseJson(out);
    ASSERT_TRUE(report) << out.substr(0, 300);
    const Json& outboxes = (*report)["outboxes"];
    EXPECT_TRUE(outboxes["recorded"].is_object()) << outboxes.dump();
    ASSERT_TRUE(outboxes["rows"].contains("attribution")) << outboxes.dump();
    // Rows come oldest first, so index 0 is the one stored above even if the simulator adds its
    // own after it.
    EXPECT_EQ(outboxes["rows"]["attribution"][0]["payload"], Json::parse(R"({"count": 1})"));
    for (const auto& [vendor, count] : outboxes["recorded"].items()) {
        SCOPED_TRACE(vendor);
        ASSERT_TRUE(outboxes["rows"].contains(vendor));
        // "recorded" counts the simulator's own rows, while "rows" also holds earlier ones. If the
        // run added one attribution row, the figures would be 1 and 2, hence at least and not
        // equal.
        EXPECT_GE(outboxes["rows"][vendor].size(), count.get<std::size_t>());
    }
}

}  // namespace
