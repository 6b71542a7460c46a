// The game in its window, as a player runs it: under a virtual display, for a few seconds,
// with a screenshot at the end. Also the run without any display.
#include <gtest/gtest.h>

#include "tests/app/command.h"

#include <sys/wait.h>
#include <unistd.h>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out;
};

Outcome Shell(const std::string& command) {
    const CommandOutput c = RunCommand((command + " 2>&1"));
    Outcome r;
    r.status = c.status;
    r.out = c.out;
    return r;
}

bool HaveXvfbRun() { return Shell("command -v xvfb-run").status == 0; }

class WindowSmokeTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("torus-window-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The game under a virtual display. The display's own libraries (D-Bus, the software
    // rasteriser's generated code) keep a few allocations past exit, which the leak checker of
    // sanitized builds would report as the game's.
    Outcome Windowed(const std::string& args) {
        // Tests run side by side: each looks for a free display number from its own start.
        return Shell(
            "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 timeout 180 xvfb-run -a "
            "-n " +
            std::to_string(100 + ::getpid() % 20000) +
            " -s "
            "'-screen 0 1280x1024x24' " +
            Game() + " --data " + (dir_ / "data").string() + " " + args);
    }
    static std::string Game() { return std::string(TORUS_BIN_DIR) + "/torusrun"; }

    // Distinct colours in the picture, and its size.
    int Colours(const fs::path& png, int& w, int& h) {
        int n = 0;
        unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 4);
        if (!px) return 0;
        std::set<std::uint32_t> seen;
        for (int i = 0; i < w * h && seen.size() < 4096; i += 7) {
            const unsigned char* p = px + static_cast<std::ptrdiff_t>(i) * 4;
            seen.insert(static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]));
        }
        stbi_image_free(px);
        return static_cast<int>(seen.size());
    }

    fs::path dir_;
};

TEST_F(WindowSmokeTest, TheGameRunsInItsWindowAndItsScreenshotShowsThePicture) {
    if (!HaveXvfbRun())
        GTEST_SKIP() << "xvfb-run is not installed (scripts/setup.sh installs it): no windowed run";
    const fs::path start = dir_ / "start.png";
    const Outcome r = Windowed("--frames 60 --screenshot " + start.string());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("first frame drawn"), std::string::npos) << r.out;
    int w = 0, h = 0;
    // The start screen: the menu's colour, letters and a button, far from one flat colour.
    EXPECT_GT(Colours(start, w, h), 16) << r.out;
    // The portrait window (the screen set-up may lower the resolution, keeping its shape).
    EXPECT_LE(w, 828);
    EXPECT_NEAR(static_cast<double>(w) / h, 828.0 / 1792.0, 0.01) << w << " x " << h;

    // Tapping the play band starts the level; a drag then holds the joystick down.
    const fs::path race = dir_ / "race.png";
    const Outcome played = Windowed(
        "--frames 90 --tap 414,896@30 --drag 414,500,120,80@60 --screenshot " + race.string());
    ASSERT_EQ(played.status, 0) << played.out;
    EXPECT_NE(played.out.find("level 1 started"), std::string::npos) << played.out;
    EXPECT_GT(Colours(race, w, h), 64) << played.out;
}

// The start-up benchmark's option: the run ends on the home screen's first frame and says
// when it was shown, however many frames were asked for.
TEST_F(WindowSmokeTest, UntilHomeQuitsOnTheHomeScreensFirstFrame) {
    if (!HaveXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed: no windowed run";
    const Outcome r = Windowed("--network online --frames 300 --until-home");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("home screen shown "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("in scene 'Game'"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("level started: no"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("ran 300 frames"), std::string::npos) << r.out;
}

TEST_F(WindowSmokeTest, WithoutADisplayTheGameSaysSoAndRunsHeadless) {
    const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ";
    const Outcome r = Shell(noDisplay + Game() + " --frames 40 --data " + (dir_ / "data").string());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("no display available"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("level started: yes"), std::string::npos) << r.out;
    // A screenshot cannot be taken there: said, and the run fails.
    const fs::path shot = dir_ / "none.png";
    const Outcome s = Shell(noDisplay + Game() + " --frames 5 --screenshot " + shot.string() +
                            " --data " + (dir_ / "data").string());
    EXPECT_EQ(s.status, 1) << s.out;
    EXPECT_NE(s.out.find("no screenshot without a window"), std::string::npos) << s.out;
    EXPECT_FALSE(fs::exists(shot));
}

TEST_F(WindowSmokeTest, TheAutopilotPlaysTheNamedCourseToTheFinishLine) {
    const Outcome r = Shell(
        Game() +
        " --headless --network online --course c1_tutorial --autopilot --frames 1200 --data " +
        (dir_ / "data").string());
    ASSERT_EQ(r.status, 0) << r.out;
    // The race ends in an outcome with the player's place, and the level reloads into the next.
    EXPECT_NE(r.out.find("level 1: course c1_tutorial, winner "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("player's place "), std::string::npos) << r.out;
}

TEST_F(WindowSmokeTest, BadGesturesAreRefusedWithUsage) {
    const Outcome course = Shell(Game() + " --headless --course nowhere");
    EXPECT_EQ(course.status, 2) << course.out;
    EXPECT_NE(course.out.find("no course named \"nowhere\""), std::string::npos) << course.out;
    for (const char* bad : {"--tap 414@3", "--tap 1,2", "--drag 1,2,3@4", "--frames 0", "--seed -1",
                            "--seed 4294967296", "--seed 7x"}) {
        const Outcome r = Shell(Game() + " --headless " + bad);
        EXPECT_EQ(r.status, 2) << bad << "\n" << r.out;
    }
}

TEST_F(WindowSmokeTest, TheDebugPanelShowsOnlyWhenAskedFor) {
    for (const auto& [args, seen] :
         {std::pair{"", "debug panel: hidden"}, std::pair{"--debug ", "debug panel: shown"}}) {
        const Outcome r = Shell(Game() + " --headless --frames 40 " + args + "--data " +
                                (dir_ / "data").string());
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find(seen), std::string::npos) << r.out;
        // The report tells the diagnostics either way.
        EXPECT_NE(r.out.find("LoseStrikeTxt \"Lose Streak : 1\""), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("EndLevelTxt \"EndLevel : True\""), std::string::npos) << r.out;
    }
    if (!HaveXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed: no windowed check";
    // In the window the panel's corner of the screen changes only with --debug.
    const fs::path plain = dir_ / "plain.png", debug = dir_ / "debug.png";
    ASSERT_EQ(Windowed("--network online --frames 40 --screenshot " + plain.string()).status, 0);
    fs::remove_all(dir_ / "data");
    ASSERT_EQ(
        Windowed("--network online --frames 40 --debug --screenshot " + debug.string()).status, 0);
    int w = 0, h = 0, n = 0;
    unsigned char* a = stbi_load(plain.c_str(), &w, &h, &n, 4);
    unsigned char* b = stbi_load(debug.c_str(), &w, &h, &n, 4);
    ASSERT_TRUE(a && b);
    // Pixels that differ inside the panel's rectangle (left edge, a little above the middle)
    // and in the same-sized rectangle at the right edge.
    auto changed = [&](int x0, int x1) {
        int count = 0;
        for (int y = h * 36 / 100; y < h * 46 / 100; y += 2) {
            for (int x = x0; x < x1; x += 2) {
                const std::ptrdiff_t i = (static_cast<std::ptrdiff_t>(y) * w + x) * 4;
                if (std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) +
                        std::abs(a[i + 2] - b[i + 2]) >
                    30)
                    ++count;
            }
        }
        return count;
    };
    const int inPanel = changed(w / 40, w * 38 / 100),
              elsewhere = changed(w * 62 / 100, w * 39 / 40);
    stbi_image_free(a);
    stbi_image_free(b);
    EXPECT_GT(inPanel, 500);
    EXPECT_LT(elsewhere, 50);
}

TEST_F(WindowSmokeTest, ACourseOfEitherListIsPlayedAsAsked) {
    for (const char* course : {"c6_sky", "c7_gates", "c2_rainbow"}) {
        const Outcome r = Shell(Game() + " --headless --frames 40 --course " + course + " --data " +
                                (dir_ / course).string());
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find(std::string("course: ") + course + "\n"), std::string::npos) << r.out;
    }
}

// One line per level: "level N: course NAME, winner RACER, player's place P, gems paid G".
TEST_F(WindowSmokeTest, TheAutopilotPlaysLevelAfterLevelAndTellsEach) {
    const Outcome r =
        Shell(Game() + " --headless --network online --autopilot --frames 2400 --data " +
              (dir_ / "data").string());
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string summary = r.out.substr(r.out.find("levels finished: "));
    std::istringstream lines(summary);
    std::string line;
    std::getline(lines, line);
    const int finished = std::stoi(line.substr(std::string("levels finished: ").size()));
    ASSERT_GE(finished, 2) << r.out;
    // Fresh progress: the first list from its start, one course per level won; a level lost
    // is played again on the same course.
    std::ifstream listsFile(std::string(TORUS_SOURCE_DIR) + "/content/courses/lists.json");
    const auto courses =
        nlohmann::json::parse(listsFile).at("levels2").get<std::vector<std::string>>();
    ASSERT_FALSE(courses.empty());
    int level = 0;
    for (int i = 0; i < finished; ++i) {
        ASSERT_TRUE(std::getline(lines, line)) << summary;
        SCOPED_TRACE(line);
        ASSERT_EQ(line.rfind("  level ", 0), 0u);
        const int n = std::stoi(line.substr(8));
        EXPECT_TRUE(i == 0 ? n == 1 : (n == level || n == level + 1)) << "after level " << level;
        level = n;
        const std::string head = "  level " + std::to_string(n) + ": course " +
                                 courses[static_cast<std::size_t>(n - 1) % courses.size()];
        EXPECT_EQ(line.rfind(head + ", winner ", 0), 0u);
        const auto place = line.find(", player's place ");
        const auto paid = line.find(", gems paid ");
        ASSERT_NE(place, std::string::npos);
        ASSERT_NE(paid, std::string::npos);
        const int p = std::stoi(line.substr(place + 17));
        EXPECT_TRUE(p >= 1 && p <= 4);
        EXPECT_GE(std::stoi(line.substr(paid + 12)), 0);
        // The same line was printed as the level ended, at the reload.
        EXPECT_NE(r.out.find(line.substr(2) + "\n"), std::string::npos);
    }
    // And the level in progress when the frames ran out.
    ASSERT_TRUE(std::getline(lines, line)) << summary;
    EXPECT_EQ(line.rfind("  level ", 0), 0u) << line;
    EXPECT_EQ(line.find("gems paid"), std::string::npos) << line;
}

}  // namespace
