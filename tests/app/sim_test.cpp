// The scenario runner as a user runs it: the real executable, real files, real exit codes.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

class SimTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("torus-sim-test-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    Result RunText(const std::string& scenarioText, const std::string& data = "") {
        const fs::path file = dir_ / "scenario.json";
        std::ofstream(file) << scenarioText;
        const fs::path errFile = dir_ / "stderr.txt";
        std::string cmd = std::string(TORUS_BIN_DIR) + "/torusrun-sim " + file.string();
        if (!data.empty()) cmd += " --data " + (dir_ / data).string();
        cmd += " 2>" + errFile.string();
        Result r;
        FILE* pipe = ::popen(cmd.c_str(), "r");
        std::array<char, 4096> buf{};
        std::size_t n = 0;
        while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) r.out.append(buf.data(), n);
        const int raw = ::pclose(pipe);
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::ifstream in(errFile);
        std::stringstream ss;
        ss << in.rdbuf();
        r.err = ss.str();
        return r;
    }
    Json Run(const Json& scenario, const std::string& data = "") {
        const Result r = RunText(scenario.dump(), data);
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
    EXPECT_EQ(report["frames"], 35);
    EXPECT_EQ(report["prefs"]["LoseStrike"], 3);
    EXPECT_TRUE(report["prefs"]["Speed"].is_number_float());
    EXPECT_EQ(report["prefs"]["PlayerName"], "Ann");
    EXPECT_EQ(report["prefs"]["NewDifficulty"], 3);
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
    EXPECT_EQ(report["objects"]["GameManager"]["components"]["GameManager"]["allColorBis"].size(), 6u);
    EXPECT_EQ(report["objects"]["all:Ennemy1"].size(), 1u);
    EXPECT_EQ(report["objects"]["children:Bots"].size(), 3u);
}

TEST_F(SimTest, PressingAButtonTapsItThroughTheInterface) {
    const Json report = Run(Json::parse(R"({"scene": 1, "steps": [{"frames": 2}, {"press": "BtnBattle"}],
        "report": ["BtnBattle"]})"));
    EXPECT_EQ(report["objects"]["BtnBattle"]["components"]["Button"]["clicks"], 1);
    EXPECT_EQ(report["statics"]["GameManager"]["Start"], false);
    EXPECT_EQ(report["log"][0]["text"], "UI");
    EXPECT_EQ(report["frames"], 4);
}

TEST_F(SimTest, ASecondRunWithTheSameDataFolderSeesWhatTheFirstSaved) {
    Run(Json::parse(R"({"scene": 1, "prefs": {"Keep": 42}, "steps": [{"frames": 1}]})"), "data");
    const Json second = Run(Json::parse(R"({"scene": 1, "steps": [{"frames": 1}]})"), "data");
    EXPECT_EQ(second["prefs"]["Keep"], 42);
    EXPECT_EQ(second["prefs"]["LoseStrike"], 1);
    const Json fresh = Run(Json::parse(R"({"scene": 1, "steps": [{"frames": 1}]})"));
    EXPECT_FALSE(fresh["prefs"].contains("Keep"));
}

TEST_F(SimTest, TheLoadingSceneEntersTheGameScene) {
    const Json report = Run(Json::parse(R"({"steps": [{"frames": 3}], "report": ["GameManager"]})"));
    EXPECT_EQ(report["objects"]["GameManager"]["active"], true);
}

TEST_F(SimTest, TheAutopilotPlaysANamedCourseBeyondItsFirstPlatforms) {
    for (int seed : {1, 2, 3}) {
        SCOPED_TRACE(seed);
        Json scenario = Json::parse(R"({"scene": 1, "course": "c1_tutorial", "autopilot": true,
            "steps": [{"frames": 5}, {"touch": "began", "x": 600, "y": 896}, {"touch": "ended"},
                      {"seconds": 90}], "report": ["Player", "GameManager"]})");
        scenario["seed"] = seed;
        const Json report = Run(scenario);
        EXPECT_EQ(report["objects"]["GameManager"]["components"]["LevelPattern"]["course"], "c1_tutorial");
        // Two slides ridden: the player stands on the third platform or beyond.
        EXPECT_GT(report["objects"]["Player"]["position"][2].get<double>(), 40.0);
        EXPECT_GT(report["objects"]["Player"]["scale"][0].get<double>(), 0.6);
    }
}

TEST_F(SimTest, BadScenariosGetOneLineAndExitStatusTwo) {
    struct Case {
        const char* scenario;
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        const Result r = RunText(c.scenario);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.empty());
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

}  // namespace
