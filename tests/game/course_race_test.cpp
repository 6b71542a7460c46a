// The course check's race: every course of both lists is played headless by the three bots and
// the autopilot, and all four racers must reach the "Finish" trigger within a bounded game
// time, for several seeds.
#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "content/course_lists.h"
#include "engine/core/engine.h"
#include "engine/physics/box_collider.h"
#include "engine/platform/prefs.h"
#include "game/bots/Autopilot.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelPattern.h"
#include "game/outcome/EndGame.h"
#include "game/racers/PlayerMovement.h"
#include "game/track/PlatScript.h"
#include "game/track/SlidingManager.h"
#include "scene_fixture.h"

namespace {

constexpr float kRaceLimit = 180.0f;  // game seconds; the slowest racer seen takes about 130

struct RaceCase {
    std::string course;
    std::uint32_t seed;
};

// Over the trigger's floor area and standing (a big racer's feet may sink a little below the
// floor's top, where its root came down).
bool Inside(const eng::BoxCollider& box, glm::vec3 p) {
    const glm::vec3 d = p - box.transform().Position() - box.center;
    return std::abs(d.x) <= box.size.x / 2.0f && std::abs(d.z) <= box.size.z / 2.0f &&
           d.y >= -box.size.y / 2.0f - 1.5f && d.y <= box.size.y / 2.0f;
}

class CourseRace : public GameSceneTest, public ::testing::WithParamInterface<RaceCase> {
protected:
    // Plays the named course the way a saved pattern index would choose it.
    void LoadCourse(const std::string& name) {
        ASSERT_TRUE(content::ChooseCourse(name)) << name << " is in neither list";
        engine.LoadSceneNow(content::kGameScene);
        engine.Step(kFrame);
        auto* pattern = engine.FindObjectOfType<LevelPattern>();
        ASSERT_TRUE(pattern && pattern->spawnedCourse);
        ASSERT_EQ(pattern->spawnedCourse->name(), name);
    }
};

TEST_P(CourseRace, AllFourRacersReachTheFinish) {
    const RaceCase c = GetParam();
    engine.random().Seed(c.seed);
    LoadCourse(c.course);
    if (HasFatalFailure()) return;

    auto* end = engine.FindObjectOfType<EndGame>();
    ASSERT_NE(end, nullptr);
    const eng::BoxCollider* finish = nullptr;
    for (auto* box : end->gameObject().GetComponentsInChildren<eng::BoxCollider>(true)) {
        if (box->gameObject().CompareTag("Finish")) finish = box;
    }
    ASSERT_NE(finish, nullptr);
    // The check is about reaching the line, not about the finish sequence: with the finish
    // component taken out, the first finisher ends nobody's race and the scene is not reloaded,
    // so every racer shows that it gets there.
    engine.Destroy(*end);
    engine.FindWithTag("Player")->AddComponent<Autopilot>();
    engine.FindObjectOfType<GameManager>()->StartLevel();

    std::vector<eng::Ref<eng::GameObject>> racers;
    for (const auto* r : {&GameManager::Player, &GameManager::Ennemy, &GameManager::Ennemy1,
                          &GameManager::Ennemy2}) {
        ASSERT_TRUE(*r);
        racers.push_back(*r);
    }
    std::map<std::string, float> finished;
    float t = 0.0f;
    for (; t < kRaceLimit && finished.size() < racers.size(); t += kFrame) {
        engine.Step(kFrame);
        for (const auto& r : racers) {
            ASSERT_TRUE(r) << "a racer went missing during the race";
            if (!finished.contains(r->name()) && Inside(*finish, r->transform().Position())) {
                finished[r->name()] = t;
            }
        }
    }
    for (const auto& r : racers) {
        const glm::vec3 p = r->transform().Position();
        EXPECT_TRUE(finished.contains(r->name()))
            << r->name() << " at (" << p.x << ", " << p.y << ", " << p.z << ") after " << t << " s";
    }
}

std::vector<RaceCase> Cases() {
    std::vector<RaceCase> cases;
    std::ifstream in(std::string(TORUS_SOURCE_DIR) + "/content/courses/lists.json");
    const auto lists = nlohmann::json::parse(in);
    std::vector<std::string> names = lists.at("levels2").get<std::vector<std::string>>();
    // A course in both lists is raced once.
    for (const auto& n : lists.at("levels3").get<std::vector<std::string>>()) {
        if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
    }
    for (const std::string& course : names) {
        for (std::uint32_t seed : {1u, 2u, 3u, 4u}) cases.push_back({course, seed});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Courses, CourseRace, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<RaceCase>& p) {
                             return p.param.course + "_seed" + std::to_string(p.param.seed);
                         });

}  // namespace
