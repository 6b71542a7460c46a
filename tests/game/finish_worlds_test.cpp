// The worlds and the progress toward the next one: the saved world's scenery, sky and fog, the
// world cycle on a win, the progress panel, and battle mode leaving progress alone.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/platform/prefs.h"
#include "engine/render/render_world.h"
#include "engine/ui/image.h"
#include "game/battle/Battle.h"
#include "game/flow/GameManager.h"
#include "game/outcome/DonutPattern.h"
#include "game/outcome/EndManager.h"
#include "scene_fixture.h"

namespace {

// Fixture for a game scene whose save is chosen by the test. BootWith seeds the store and starts
// the scene, Reload enters the scene again on what the last one saved, and ShownWorlds and
// Completed turn the resulting objects into values that can be compared.
class WorldsTest : public GameSceneTest {
protected:
    // The game scene on a save holding `keys`.
    EndManager& BootWith(const std::vector<std::pair<const char*, int>>& keys) {
        // The keys go into the store before Boot because the scene takes its world and counters
        // from them while it starts. A key set later would not change what this scene already
        // shows.
        for (const auto& [k, v] : keys) eng::Prefs::SetInt(k, v);
        Boot();
        return *GameManager::EndManager;
    }
    // The next level on the same save (the scene reloads, the process keeps its store).
    EndManager& Reload() {
        // Loading replaces the scene, so an EndManager reference taken earlier must not be used
        // afterwards; callers take the one returned here. Process state is not reset, which is why
        // the saved keys carry over.
        engine.LoadSceneNow(content::kPlaygroundScene);
        engine.Step(kFrame);
        return *GameManager::EndManager;
    }
    // Returns the indices of the active worlds rather than a count. Comparing the result with a
    // one-element list therefore checks both that the right world is on and that the others are
    // off.
    std::vector<int> ShownWorlds(const EndManager& m) {
        std::vector<int> shown;
        for (std::size_t i = 0; i < m.background.size(); ++i) {
            // Empty slots are skipped, not reported.
            if (m.background[i] && m.background[i]->ActiveSelf())
                shown.push_back(static_cast<int>(i));
        }
        return shown;
    }
    // A step reads as completed when it is active, its child 2 is on and its child 3 is off. An
    // empty reference counts as not completed.
    static bool Completed(const eng::Ref<eng::GameObject>& step) {
        return step && step->ActiveSelf() && step->Child(2)->ActiveSelf() &&
               !step->Child(3)->ActiveSelf();
    }
};

TEST_F(WorldsTest, TheSceneHasTwelveNamedWorldsWithPicturesAndWritesItsKeysBack) {
    EndManager& m = BootWith({});
    ASSERT_EQ(m.background.size(), 12u);
    ASSERT_EQ(m.backImg.size(), m.background.size());
    for (std::size_t i = 0; i < m.background.size(); ++i) {
        EXPECT_EQ(m.background[i]->name(), "World" + std::to_string(i));
        EXPECT_GT(m.background[i]->transform().ChildCount(), 0);
    }
    // With no saved key the scene starts on world 0.
    EXPECT_EQ(ShownWorlds(m), std::vector<int>{0});
    // The test stored none of these keys, so finding them shows that the scene itself wrote them.
    for (const char* key : {"NewBackground", "Fill", "DonutPlayers", "bonus"}) {
        EXPECT_TRUE(eng::Prefs::HasKey(key)) << key;
    }
    EXPECT_NE(engine.Find("MenuCanvas/MenuUI/ProgressPanel"), nullptr);
}

TEST_F(WorldsTest, SkyAndFogFollowTheWorld) {
    struct Case {
        int world;
        bool warm;
    };
    // Within these cases the warm worlds are 1, 4, 7 and 10, with cool ones at both ends and in
    // the middle. A warm world is expected to take the Asia sky and the orange fog together.
    for (const Case& c : std::vector<Case>{
             {0, false}, {1, true}, {4, true}, {6, false}, {7, true}, {10, true}, {11, false}}) {
        SCOPED_TRACE(c.world);
        // Reset per case, so that a case does not start on the state the previous one left in the
        // process.
        eng::ResetProcessState();
        EndManager& m = BootWith({{"NewBackground", c.world}});
        EXPECT_EQ(ShownWorlds(m), std::vector<int>{c.world});
        const auto& s = eng::RenderWorld::Of(engine).settings;
        EXPECT_EQ(s.skybox, c.warm ? m.skyboxAsia : m.skyboxNormal);
        const eng::Color32 fog =
            c.warm ? eng::Color32{255, 147, 93, 255} : eng::Color32{134, 255, 255, 255};
        // The fog colour is held in floats; converting it to bytes allows an exact comparison.
        EXPECT_EQ(eng::Color32::FromFloat(s.fogColor), fog);
        EXPECT_TRUE(s.fog);
        EXPECT_FLOAT_EQ(s.fogStartDistance, 65.0f);
        EXPECT_FLOAT_EQ(s.fogEndDistance, 150.0f);
    }
}

TEST_F(WorldsTest, ASavedWorldOutsideTheListWrapsAround) {
    struct Case {
        int saved, shown;
    };
    // The index wraps as a true modulo of 12: 12 gives 0, 40 - 36 gives 4, and -3 + 12 gives 9.
    // The plain C++ remainder would leave -3 negative and unusable as an index.
    for (const Case& c : std::vector<Case>{{12, 0}, {40, 4}, {-3, 9}}) {
        SCOPED_TRACE(c.saved);
        eng::ResetProcessState();
        EndManager& m = BootWith({{"NewBackground", c.saved}});
        EXPECT_EQ(ShownWorlds(m), std::vector<int>{c.shown});
        EXPECT_EQ(m._backgroundInt, c.shown);
        m.DonutPlayersManager();
        // The win counts on from the wrapped index, not from the raw saved one: a save of 40 shows
        // 4 and then stores 5, and -3 shows 9 and then stores 10.
        EXPECT_EQ(eng::Prefs::GetInt("NewBackground"), (c.shown + 1) % 12);
    }
}

TEST_F(WorldsTest, EachWinMovesToTheNextWorldAndCyclesTheCounters) {
    // Starting at 10 puts the end of the list inside the run: the first win stores 11, the second
    // wraps to 0. A pointer is used because the manager changes with each reload.
    EndManager* m = &BootWith({{"NewBackground", 10}});
    const std::vector<int> worlds{11, 0, 1, 2};
    // DonutPlayers starts unset and runs 1, 2, 3, then back to 1, independently of the
    // twelve-world cycle.
    const std::vector<int> donuts{1, 2, 3, 1};
    for (std::size_t i = 0; i < worlds.size(); ++i) {
        SCOPED_TRACE(i);
        m->DonutPlayersManager();
        // The win stores the next world straight away; what is shown is checked after the reload,
        // when the new scene has read the key.
        EXPECT_EQ(eng::Prefs::GetInt("NewBackground"), worlds[i]);
        EXPECT_EQ(eng::Prefs::GetInt("DonutPlayers"), donuts[i]);
        m = &Reload();
        EXPECT_EQ(ShownWorlds(*m), std::vector<int>{worlds[i]});
        // The new manager's levels field takes over the counter that the win stored.
        EXPECT_EQ(m->levels, donuts[i]);
    }
}

TEST_F(WorldsTest, ThePanelShowsThisWorldAndOneThreeAheadOrTheFirst) {
    struct Case {
        int world, later;
    };
    // The later picture is world + 3 while that stays below 12, so 8 gives 11. Beyond the end it
    // falls back to the first world instead of wrapping: 11 gives 0, not 2.
    for (const Case& c : std::vector<Case>{{0, 3}, {8, 11}, {9, 0}, {11, 0}}) {
        SCOPED_TRACE(c.world);
        eng::ResetProcessState();
        EndManager& m = BootWith({{"NewBackground", c.world}});
        EXPECT_EQ(m.map1->sprite, m.backImg[static_cast<std::size_t>(c.world)].sprite);
        EXPECT_EQ(m.map2->sprite, m.backImg[static_cast<std::size_t>(c.later)].sprite);
        EXPECT_EQ(eng::Color32::FromFloat(m.map2->color),
                  m.backImg[static_cast<std::size_t>(c.later)].colour);
        EXPECT_EQ(m.shownLater, c.later);
    }
}

TEST_F(WorldsTest, ThePanelFillsOneStepPerWonLevelAndStartsOverAfterTheThird) {
    struct Case {
        int fill;
        float amount;
        int completed;  // steps shown completed
        int savedAfter;
    };
    // The amount is (fill + 1) / 4 and as many steps are completed as levels were won: Fill 2
    // gives 0.75 and two steps. At Fill 3 the panel shows full with all three steps done, while
    // the saved key has already gone back to 0.
    for (const Case& c :
         std::vector<Case>{{0, 0.25f, 0, 0}, {1, 0.5f, 1, 1}, {2, 0.75f, 2, 2}, {3, 1.0f, 3, 0}}) {
        SCOPED_TRACE(c.fill);
        eng::ResetProcessState();
        // Booting alone fills the panel from the saved value; no win is played in this test.
        EndManager& m = BootWith({{"Fill", c.fill}});
        EXPECT_FLOAT_EQ(m.fillus->fillAmount, c.amount);
        const std::vector<eng::Ref<eng::GameObject>> steps{m.fill1, m.fill2, m.fill3};
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(Completed(steps[static_cast<std::size_t>(k)]), k < c.completed) << k;
        // The restart has to reach both the store and the manager's own field, or the two would
        // disagree for the rest of the scene.
        EXPECT_EQ(eng::Prefs::GetInt("Fill"), c.savedAfter);
        EXPECT_EQ(m._fill, c.savedAfter);
    }
}

TEST_F(WorldsTest, TheBonusCycleCountsOncePerWonLevelNotPerHomeScreen) {
    EndManager* m = &BootWith({});
    std::vector<int> seen;
    for (int level = 0; level < 4; ++level) {
        m->DonutPlayersManager();
        m->FullBackground();
        // Read right after the win and before the reloads. The counter alternates between 1 and 2.
        seen.push_back(eng::Prefs::GetInt("bonus"));
        m = &Reload();  // the home screen of the next level shows the panel again
        m = &Reload();  // and again after a lost level
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 1, 2}));
}

TEST_F(WorldsTest, BattleModeChangesNoProgress) {
    EndManager& m =
        BootWith({{"NewBackground", 5}, {"Fill", 1}, {"DonutPlayers", 2}, {"bonus", 1}});
    const float amount = m.fillus->fillAmount;
    // Battle mode is switched on after the scene has started, so the panel was built from the
    // ordinary save. From here on the two win calls must leave both the keys and the bar alone.
    Battle::BattleOn = true;
    m.DonutPlayersManager();
    m.FullBackground();
    EXPECT_EQ(eng::Prefs::GetInt("NewBackground"), 5);
    EXPECT_EQ(eng::Prefs::GetInt("Fill"), 1);
    EXPECT_EQ(eng::Prefs::GetInt("DonutPlayers"), 2);
    EXPECT_EQ(eng::Prefs::GetInt("bonus"), 1);
    EXPECT_FLOAT_EQ(m.fillus->fillAmount, amount);
    // A battle's random world is shown without being saved.
    for (int i = 0; i < 10; ++i) {
        // The world drawn here is random, so the draw is repeated and the expected look is worked
        // out from whichever world came up.
        m.Changesky();
        // An assertion rather than an expectation, because the next line indexes the first
        // element.
        ASSERT_EQ(ShownWorlds(m).size(), 1u);
        const int w = ShownWorlds(m)[0];
        // This path has its own warm set, 6 to 8. World 6 is warm here but cool when it comes from
        // the save.
        const bool warm = w == 6 || w == 7 || w == 8;
        const auto& s = eng::RenderWorld::Of(engine).settings;
        EXPECT_EQ(s.skybox, warm ? m.skyboxAsia : m.skyboxNormal);
        // The fog ends at 120 or 145 here, against 150 for a saved world.
        EXPECT_FLOAT_EQ(s.fogEndDistance, warm ? 120.0f : 145.0f);
    }
    EXPECT_EQ(eng::Prefs::GetInt("NewBackground"), 5);
}

TEST_F(WorldsTest, TheTwoStepPanelShowsTheWorldTwoAheadAndFillsTwoSteps) {
    // The game scene writes a Fill key of its own while starting, so the variant's values are
    // stored after it.
    Boot();
    // A variant panel of five worlds on its own object, on a save at world 3 with one step.
    eng::Prefs::SetInt("Background", 3);
    eng::Prefs::SetInt("Fill", 1);
    auto& holder = engine.CreateObject("Variant");
    // The object stays inactive while it is put together. DonutPattern reads its keys and lists
    // when the object is activated, so all its fields must be filled in by then.
    holder.SetActive(false);
    auto& d = holder.AddComponent<DonutPattern>();
    for (int i = 0; i < 5; ++i) {
        auto& w = holder.AddChild("W" + std::to_string(i));
        w.SetActive(false);
        d.background.emplace_back(&w);
        d.backImg.push_back({"Pic" + std::to_string(i), {255, 255, 255, 255}});
    }
    auto image = [&](const char* name) {
        return &holder.AddChild(name).AddComponent<eng::ui::Image>();
    };
    d.map1 = image("Map1");
    d.map2 = image("Map2");
    d.fill1 = image("Fill1");
    d.fill2 = image("Fill2");
    d.full = "Full";
    holder.SetActive(true);  // created: reads and writes back its keys, shows its world
    EXPECT_TRUE(d.background[3]->ActiveSelf());
    EXPECT_TRUE(eng::Prefs::HasKey("DonutPlayers"));

    d.DonutPlayersManager();  // the second step fills: the panel starts over
    EXPECT_EQ(d.map1->sprite, "Pic3");
    EXPECT_EQ(d.map2->sprite, "Pic0");  // 3 + 2 is not below 5
    // Fill was 1, so this win completes the second of two steps. Both pictures show as full
    // although the key has already returned to 0.
    EXPECT_EQ(d.fill1->sprite, "Full");
    EXPECT_EQ(d.fill2->sprite, "Full");
    EXPECT_EQ(eng::Prefs::GetInt("Fill"), 0);
    EXPECT_EQ(eng::Prefs::GetInt("Background"), 4);
    d.DonutPlayersManager();
    // The panel follows without a reload. The first call showed world 3 and stored 4; this one
    // shows 4 and stores 0, since 4 + 1 reaches the end of five worlds.
    EXPECT_EQ(d.map1->sprite, "Pic4");
    EXPECT_EQ(eng::Prefs::GetInt("Background"), 0);
    EXPECT_EQ(eng::Prefs::GetInt("Fill"), 1);
}

}  // namespace
