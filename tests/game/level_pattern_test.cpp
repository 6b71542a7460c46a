// The level counter and the course patterns, through scene loads and reloads.
#include <optional>

#include "engine/base/log.h"
#include "game/battle/Battle.h"
#include "game/flow/GameManager.h"
#include "game/flow/Level.h"
#include "game/flow/LevelPattern.h"
#include "game/outcome/WinOrDead.h"
#include "scene_fixture.h"
#include "sdk/KFRemoteConfig.h"

namespace {

using KiteflySdk::RemoteConfig::KFRemoteConfig;

// The table is static because the level lists keep pointers to its entries, which must outlive
// each scene. Indices 0 to 4 are the main courses and 5 the alternative; the index is not checked.
const eng::Prefab& Course(int i) {
    static const eng::Prefab courses[6] = {{"Course0", {}}, {"Course1", {}}, {"Course2", {}},
                                           {"Course3", {}}, {"Course4", {}}, {"Alt0", {}}};
    return courses[i];
}

class LevelPatternTest : public GameSceneTest {
protected:
    // Loads the game scene with five courses (and one alternative) and runs its first frame.
    LevelPattern& Load() {
        // The lists are replaced after the load but before any frame, because the course is
        // created from them when the frames run.
        engine.LoadSceneNow(content::kGameScene);
        auto* lp = engine.FindObjectOfType<LevelPattern>();
        lp->levels2 = {&Course(0), &Course(1), &Course(2), &Course(3), &Course(4)};
        lp->levels3 = {&Course(5)};
        Frames(2);
        return *lp;
    }
    // This counts course names, with hidden objects included. Two copies of the same course would
    // count as one; two different courses would give 2.
    int CoursesInScene() {
        int n = 0;
        for (int i = 0; i < 6; ++i) n += engine.FindIncludingInactive(Course(i).name) != nullptr;
        return n;
    }
    void Reload() {
        // The call only asks for the reload; the frame after it carries it out. The new scene
        // keeps its own course lists, as only Load replaces them.
        GameManager::Reload();
        Frames(1);
    }
};

TEST_F(LevelPatternTest, FirstLaunchWritesLevelOneAndAdvancingShowsTheOldLevel) {
    Load();
    auto* level = engine.FindObjectOfType<Level>();
    EXPECT_EQ(eng::Prefs::GetInt("level"), 1);
    EXPECT_TRUE(level->_newMember);
    level->IncrementLevel(1);
    EXPECT_EQ(level->level, 2);
    EXPECT_EQ(eng::Prefs::GetInt("level"), 2);
    Battle::BattleOn = true;
    level->IncrementLevel(1);
    EXPECT_EQ(level->level, 2);  // battle mode changes nothing
}

// The saved index runs from 0 to 4. From 4, one step reaches 5 and wraps to 0. A saved 9 lies
// outside the list, so Course0 is used and 0 is saved even with an increment of 0.
TEST_F(LevelPatternTest, ThePatternWalksTheListAndWraps) {
    struct Case {
        int saved, increment, savedAfter;
    } cases[] = {{4, 1, 0}, {2, 1, 3}, {9, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        eng::ResetProcessState();
        eng::Prefs::SetInt("patternlevel", c.saved);
        auto& lp = Load();
        EXPECT_EQ(engine.FindIncludingInactive(Course(c.saved < 5 ? c.saved : 0).name) != nullptr,
                  true);
        EXPECT_EQ(CoursesInScene(), 1);
        lp.IncrementPattern(c.increment);
        EXPECT_EQ(eng::Prefs::GetInt("patternlevel"), c.savedAfter);
    }
}

TEST_F(LevelPatternTest, PlatOneChoosesTheOtherListAndEachSceneMakesOneCourse) {
    // The values are set before the scene loads, so its first course already comes from the chosen
    // list.
    KFRemoteConfig::SetValuesDictionary(KiteflySdk::KFValueTable{{"Plat", "1"}, {"EndLevel", "1"}});
    auto& lp = Load();
    EXPECT_NE(engine.FindIncludingInactive("Alt0"), nullptr);
    EXPECT_EQ(lp.EndLevelTxt ? lp.EndLevelTxt->text : "EndLevel : True", "EndLevel : True");
    // The flag is the reverse of the remote value: "EndLevel" of 1 leaves EndLevelAB false.
    EXPECT_FALSE(GameManager::Wod->EndLevelAB);
    EXPECT_TRUE(eng::Log::Contains("Plat : 1", eng::LogLevel::Info));
    // Fresh values again in the same scene: still one course.
    KFRemoteConfig::ValuesFetched();
    Frames(2);
    EXPECT_EQ(CoursesInScene(), 1);
    EXPECT_TRUE(LevelPattern::OkToLoad);
}

TEST_F(LevelPatternTest, EndLevelZeroStartsLaterScenesByThemselves) {
    KFRemoteConfig::SetValuesDictionary(KiteflySdk::KFValueTable{{"Plat", "0"}, {"EndLevel", "0"}});
    Load();
    EXPECT_FALSE(GameManager::Start);  // the first scene of the process waits for a tap
    // The remote values are not set again: what the first scene received has to carry over into
    // the scenes that follow.
    Reload();
    Frames(1);
    EXPECT_TRUE(GameManager::Start);
    EXPECT_TRUE(engine.FindObjectOfType<LevelPattern>()->spawnedCourse);  // the scene's own course
    // Going home also comes back to a level that starts by itself.
    engine.FindObjectOfType<LevelPattern>()->ReloadHome();
    Frames(2);
    EXPECT_TRUE(GameManager::Start);
}

TEST_F(LevelPatternTest, AMissingOrUnreadableRemoteValueKeepsTheSavedOne) {
    // Each key is judged by itself: in the second row the unreadable "Plat" falls back to 0 while
    // "EndLevel" is still taken as 0.
    struct Case {
        std::optional<KiteflySdk::KFValueTable> table;
        int plat, endLevel;
    } cases[] = {
        {std::nullopt, 0, 1},  // no table yet: defaults
        {KiteflySdk::KFValueTable{{"Plat", "abc"}, {"EndLevel", "0"}}, 0, 0},  // "abc" is no choice
        {KiteflySdk::KFValueTable{{"EndLevel", "1"}}, 0, 1},                   // no "Plat": kept
    };
    for (const auto& c : cases) {
        eng::ResetProcessState();
        KFRemoteConfig::SetValuesDictionary(c.table);
        auto& lp = Load();
        EXPECT_EQ(lp._platos, c.plat);
        // The fallback of -5 is no expected value, so a match proves that the set-up really wrote
        // the key.
        EXPECT_EQ(eng::Prefs::GetInt("Plat", -5), c.plat);
        EXPECT_EQ(eng::Prefs::GetInt("EndLevel", -5), c.endLevel);
        EXPECT_NE(engine.FindIncludingInactive("Course0"), nullptr);
    }
}

}  // namespace
