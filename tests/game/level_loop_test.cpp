// The game's loop from end to end, through the real frame loop: a race, its finish, the outcome,
// the payout, the fade and the reload into the next level.
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "content/course_lists.h"
#include "engine/base/log.h"
#include "engine/platform/prefs.h"
#include "game/bots/Autopilot.h"
#include "game/economy/Collectables.h"
#include "game/flow/GameManager.h"
#include "game/flow/Level.h"
#include "game/flow/LevelPattern.h"
#include "game/outcome/WinOrDead.h"
#include "scene_fixture.h"

namespace {

class LevelLoop : public GameSceneTest {
protected:
    void BootGame(std::uint32_t seed) {
        engine.random().Seed(seed);
        engine.LoadSceneNow(content::kGameScene);
        engine.Step(kFrame);
    }
    LevelPattern* Pattern() { return engine.FindObjectOfType<LevelPattern>(); }
    std::string CourseName() {
        auto* p = Pattern();
        return p && p->spawnedCourse ? p->spawnedCourse->name() : "";
    }
    // Steps until the scene of `hub` has been replaced (the reload), at most `seconds`.
    bool StepUntilReloaded(const eng::Ref<GameManager>& hub, float seconds,
                           const std::function<void()>& eachFrame = {}) {
        for (float t = 0.0f; t < seconds && hub; t += kFrame) {
            engine.Step(kFrame);
            if (hub && eachFrame) eachFrame();
        }
        return !hub;
    }
    std::vector<eng::Json> Progressions(const std::string& status) {
        std::vector<eng::Json> out;
        for (const auto& e : KiteflySdk::KFCallRecord::Entries()) {
            if (e["hook"] == "KFAnalytics.ProgressionEvent" && e["args"][0] == status)
                out.push_back(e["args"]);
        }
        return out;
    }
};

// A first launch: the player crosses the line first, wins on the podium and is paid the race's
// gems times the win and podium factors; the level and the pattern advance and are saved before
// the fade reloads the scene into the next course of the list.
TEST_F(LevelLoop, AWonFirstRaceIsPaidSavedAndReloadedIntoTheNextCourse) {
    BootGame(5);
    const std::string first = CourseName();
    ASSERT_EQ(first, content::CourseLists().levels2.front()->name);
    auto* hub = engine.FindObjectOfType<GameManager>();
    hub->StartLevel();
    engine.RunFrames(30, kFrame);

    // Straight into the finish: nobody else is near it, so the player is first.
    eng::GameObject* finish = engine.FindIncludingInactive("FinishTrigger");
    ASSERT_NE(finish, nullptr);
    GameManager::Player->transform().SetPosition(finish->transform().Position() +
                                                 glm::vec3(0, 1, 0));
    const float raceGems = GameManager::CollectablesScr->score;
    ASSERT_LT(raceGems, 150.0f);  // below the draw: the arithmetic is exact
    auto* wod = GameManager::Wod.get();
    const eng::Ref<GameManager> hubRef(hub);
    bool saw = false;
    int levelBeforeReload = 0, patternBeforeReload = -1, gemsBeforeReload = 0;
    ASSERT_TRUE(StepUntilReloaded(hubRef, 20.0f, [&] {
        if (!saw && wod && !wod->once) {
            saw = true;
            EXPECT_EQ(wod->place, 1);
            EXPECT_EQ(wod->ScoreTmp(), 3);  // leaderboard points for first place
            // race gems / 1.5 x 5, then x 3 on the podium's first step
            EXPECT_EQ(wod->TotalGems(), static_cast<int>(raceGems / 1.5f * 5.0f * 3.0f));
        }
        levelBeforeReload = eng::Prefs::GetInt("level", 0);
        patternBeforeReload = eng::Prefs::GetInt("patternlevel", -1);
        gemsBeforeReload = eng::Prefs::GetInt("Collectables", 0);
    }));
    ASSERT_TRUE(saw) << "no outcome was reported";
    EXPECT_EQ(levelBeforeReload, 2);
    EXPECT_EQ(patternBeforeReload, 1);
    EXPECT_EQ(gemsBeforeReload, 50 + static_cast<int>(raceGems / 1.5f * 5.0f * 3.0f));
    const auto complete = Progressions("Complete");
    ASSERT_EQ(complete.size(), 1u);
    EXPECT_EQ(complete[0][1], "Level 1");

    engine.Step(kFrame);  // the new scene's first frame creates its course
    EXPECT_EQ(CourseName(), content::CourseLists().levels2.at(1)->name);
    EXPECT_EQ(engine.FindObjectOfType<Level>()->level, 2);
}

// Ten levels in a row with the autopilot: ten outcomes and ten reloads, the level counter at 11,
// no error logged, and nothing piling up across reloads: a course played again has as many
// objects on its first frame as the first time.
TEST_F(LevelLoop, TenLevelsInARowWithTheAutopilot) {
    BootGame(10);  // the autopilot wins all ten races with this seed, not with every seed
    std::map<std::string, std::size_t> objects;  // by course, on its first frame
    int repeats = 0;
    for (int reloads = 0; reloads < 10; ++reloads) {
        auto* hub = engine.FindObjectOfType<GameManager>();
        ASSERT_NE(hub, nullptr);
        content::AttachAutopilot(engine);
        const eng::Ref<GameManager> hubRef(hub);
        ASSERT_TRUE(StepUntilReloaded(hubRef, 300.0f)) << "level " << reloads + 1 << " never ended";
        engine.Step(kFrame);
        const auto [seen, fresh] = objects.emplace(CourseName(), engine.AllObjects().size());
        if (!fresh) {
            ++repeats;
            EXPECT_EQ(engine.AllObjects().size(), seen->second)
                << seen->first << " played again has more objects";
        }
    }
    EXPECT_EQ(engine.FindObjectOfType<Level>()->level, 11);
    EXPECT_EQ(eng::Prefs::GetInt("level", 0), 11);
    EXPECT_EQ(Progressions("Complete").size(), 10u);
    for (const auto& e : eng::Log::Entries()) {
        EXPECT_NE(e.level, eng::LogLevel::Error) << e.text;
    }
    EXPECT_GT(repeats, 0) << "ten levels went round the course list";
}

}  // namespace
