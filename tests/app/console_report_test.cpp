// What the game prints at the end of a run: a player's summary by default, the whole log with
// --verbose, and never raw colour tags on a console that cannot show them.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include "tests/app/command.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out;
};

Outcome Game(const std::string& args) {
    const CommandOutput c =
        RunCommand((std::string(TORUS_BIN_DIR) + "/torusrun " + args + " 2>&1"));
    Outcome r;
    r.status = c.status;
    r.out = c.out;
    return r;
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(ConsoleReportTest, TheGameSummarisesByDefaultAndPrintsTheWholeLogWhenVerbose) {
    const fs::path data =
        fs::temp_directory_path() / ("torus-console-test-" + std::to_string(::getpid()));
    fs::remove_all(data);
    const std::string args = "--headless --frames 40 --data " + data.string();
    // Two first starts: a second start of the same folder would not ask for consent again.
    const Outcome brief = Game(args);
    fs::remove_all(data);
    const Outcome verbose = Game(args + " --verbose");
    fs::remove_all(data);
    ASSERT_EQ(brief.status, 0) << brief.out;
    ASSERT_EQ(verbose.status, 0) << verbose.out;

    // The whole log: its count, then every line, the SDK's among them, tags stripped (this
    // output is a pipe, not a terminal).
    const auto head = verbose.out.find("log (");
    ASSERT_NE(head, std::string::npos) << verbose.out;
    const int lines = std::stoi(verbose.out.substr(head + 5));
    const std::string log = verbose.out.substr(head);
    EXPECT_EQ(Count(log, "\n  ["), lines) << log;
    EXPECT_NE(log.find("[info] [KF "), std::string::npos) << log;
    for (const Outcome* r : {&brief, &verbose}) {
        EXPECT_EQ(r->out.find("<color="), std::string::npos) << r->out;
        EXPECT_EQ(r->out.find("</color>"), std::string::npos) << r->out;
        EXPECT_EQ(r->out.find('\x1b'), std::string::npos) << r->out;
    }

    // By default: the same run's warnings and errors, nothing else of the log.
    const auto summary = brief.out.find("log: ");
    ASSERT_NE(summary, std::string::npos) << brief.out;
    EXPECT_EQ(brief.out.find("[info]"), std::string::npos) << brief.out;
    EXPECT_EQ(std::stoi(brief.out.substr(summary + 5)), lines);
    const std::string shown = brief.out.substr(summary);
    EXPECT_EQ(Count(shown, "\n  ["), Count(log, "[warning]") + Count(log, "[error]")) << shown;
    EXPECT_NE(shown.find("--verbose prints every line"), std::string::npos) << shown;
    // The rest of the summary is there either way.
    for (const char* line : {"ran 40 frames", "level started: ", "levels finished: "}) {
        EXPECT_NE(brief.out.find(line), std::string::npos) << line;
    }
}

}  // namespace
