// The outcome's screens as built in the game scene: what is wired and hidden at the start, the
// panels' pop-in, the floating numbers and the praise popup.
#include <algorithm>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/object_pool.h"
#include "engine/core/transform.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/battle/LeaderBoard.h"
#include "game/economy/Collectables.h"
#include "game/flow/GameManager.h"
#include "game/outcome/BonusManager.h"
#include "game/outcome/BonusWords.h"
#include "game/outcome/NumberCounter.h"
#include "game/outcome/WinAnim.h"
#include "game/outcome/WinOrDead.h"
#include "scene_fixture.h"

namespace {

// Boots the game scene, steps it frame by frame and checks what the outcome screens show at chosen
// moments. The tests either report a result to the hub at GameManager::Wod or activate a panel
// directly, then read alpha, scale, text and active flags. Frame counts stand for seconds at about
// thirty frames a second, so a wait ends just before or just after a step of an animation, and
// changing one duration shifts the waits that follow it. The hub and managers are reached through
// statics, so loops that boot more than once reset the process state first.
TEST_F(GameSceneTest, TheOutcomeScreensAreWiredAndStartHidden) {
    Boot();
    auto& wod = *GameManager::Wod;
    for (const auto* ref : {&wod.win, &wod.dead, &wod.treasure, &wod.HomeUI}) {
        // Asserted before the dereference, so a missing screen ends the test instead of crashing
        // it, while a visible one is reported by name and the loop goes on.
        ASSERT_TRUE(*ref);
        EXPECT_FALSE((*ref)->ActiveSelf()) << (*ref)->name();
    }
    EXPECT_TRUE(wod.waterFallUi && wod.fourUI && wod.gemUitr && wod.star && wod.dimed);
    EXPECT_EQ(wod.gemUitr->name(), "GemUI");
    EXPECT_TRUE(wod.txtMuch && wod.youWinText && wod.youWinText2);
    EXPECT_TRUE(wod.fadeScene && wod.leaderBoard && wod.battleBoard);
    ASSERT_TRUE(WinOrDead::NumberCounter);
    EXPECT_EQ(&WinOrDead::NumberCounter->gameObject(), &wod.gameObject());  // on the hub
    for (const char* name : {"BtnRoulette", "BtnNoThanks", "BtnContinue", "BtnRevive", "BtnGiveUp",
                             "BtnTreasureClaim", "BtnHome"}) {
        EXPECT_NE(Find<eng::ui::Button>(name), nullptr) << name;
    }
}

TEST_F(GameSceneTest, EachPanelPopsInWithItsDimAndThenPulsesItsMainButton) {
    struct Case {
        const char* panel;
        float dim;
        float pulse;
        const char* main;
    } cases[] = {{"WinPanel", 0.82f, 1.1f, "BtnContinue"}, {"LosePanel", 1.0f, 1.15f, "BtnRevive"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panel);
        eng::ResetProcessState();
        Boot();
        auto* panel = engine.FindIncludingInactive(c.panel);
        ASSERT_NE(panel, nullptr);
        auto* anim = panel->GetComponent<WinAnim>();
        ASSERT_TRUE(anim && anim->dimed);
        // The panel is still hidden here, hence the lookup that includes inactive objects.
        auto& button = engine.FindIncludingInactive(c.main)->transform();
        panel->SetActive(true);
        // No frame has run since the activation, so the zeros must be set by showing the panel and
        // not by its first update.
        EXPECT_EQ(anim->dimed->Alpha(), 0.0f);
        EXPECT_EQ(button.LocalScale().x, 0.0f);
        Frames(35);  // a little over 1 s
        EXPECT_FLOAT_EQ(anim->dimed->Alpha(), c.dim);
        EXPECT_FLOAT_EQ(button.LocalScale().x, 1.0f);
        Frames(60);  // past 2.5 s: pulsing between 1 and its peak
        float peak = 0.0f;
        // A single frame could catch the pulse at any phase, so the largest scale over 12 frames,
        // about 0.4 s, is compared with the peak.
        for (int i = 0; i < 12; ++i) {
            Frames(1);
            peak = std::max(peak, button.LocalScale().x);
        }
        EXPECT_NEAR(peak, c.pulse, 0.02f);
        // Shown again, it starts over.
        panel->SetActive(false);
        panel->SetActive(true);
        EXPECT_EQ(anim->dimed->Alpha(), 0.0f);
        EXPECT_EQ(button.LocalScale().x, 0.0f);
    }
}

TEST_F(GameSceneTest, TheWinPanelCountsUpTheGemsThenIntroducesTheLeaderboard) {
    Boot();
    auto& wod = *GameManager::Wod;
    wod.EndLevelAB = true;  // the panel instead of the payout at once
    // This yields the base gems checked below: 60 / 1.5 x 5 = 200. It has to be set before YouWin
    // works out the payout.
    GameManager::CollectablesScr->score = 60.0f;
    wod.YouWin(100, GameManager::Player->transform(), 0.0f, false, true);  // first: 3 points
    wod.win->SetActive(true);
    Frames(28);  // the parts have popped in: the count starts toward the base gems
    ASSERT_TRUE(WinOrDead::NumberCounter);
    // The target is the sum before the podium factor: 200, not the 600 that first place pays.
    EXPECT_EQ(WinOrDead::NumberCounter->Value(), 200);
    EXPECT_FALSE(wod.star->ActiveSelf());
    // The default of -1 differs from the expected value, so this passes only if the key was really
    // saved.
    EXPECT_EQ(eng::Prefs::GetInt("LeaderBoardPlace", -1), 1000);
    Frames(31);  // 1 s later the star and its dim show
    EXPECT_TRUE(wod.star->ActiveSelf() && wod.dimed->ActiveSelf());
    auto* board = wod.leaderBoard.get();
    ASSERT_NE(board, nullptr);
    Frames(36);  // 3 points / 2.5 = 1.2 s
    // The star is still waiting or flying after these 95 frames. The next 25 last about 0.83 s,
    // just enough to finish the flight and start the roll.
    EXPECT_EQ(board->rolls, 0);
    Frames(25);  // the star's 0.8 s flight
    EXPECT_EQ(board->rolls, 1);
    EXPECT_FLOAT_EQ(wod.star->transform().LocalScale().x, 0.3f);
}

TEST_F(GameSceneTest, TheLosePanelsGiveUpButtonAppearsAfterTwoSeconds) {
    Boot();
    GameManager::Wod->dead->SetActive(true);
    auto& giveUp = engine.FindIncludingInactive("BtnGiveUp")->transform();
    // 55 frames are about 1.8 s and 75 about 2.5 s, on either side of the two seconds. The later
    // check asks only for a scale above zero, so the pop-in may still be running.
    Frames(55);
    EXPECT_EQ(giveUp.LocalScale().x, 0.0f);
    Frames(20);
    EXPECT_GT(giveUp.LocalScale().x, 0.0f);
}

TEST_F(GameSceneTest, AFloatingNumberRisesFadesAndGoesBackToThePool) {
    struct Case {
        bool nice;
        const char* text;
        glm::vec4 color;
    } cases[] = {{true, "+3", glm::vec4(1.0f)},
                 {false, "-3", glm::vec4(1.0f, 100 / 255.0f, 100 / 255.0f, 1.0f)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        eng::ResetProcessState();
        Boot();
        auto* bonus = GameManager::BonusManager.get();
        ASSERT_TRUE(bonus && bonus->floatingText);
        bonus->InitBonus({1, 2, 3}, 3, nullptr, c.nice);
        eng::TextMesh* shown = nullptr;
        // The number is found by its text among the scene's text meshes, which works because each
        // case expects a different string.
        for (auto* t : engine.FindObjectsOfType<eng::TextMesh>()) {
            if (t->text == c.text) shown = t;
        }
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->color, c.color);
        // The call passes y = 2 and the number appears at 5, three units higher. It then climbs
        // 0.5 in 12 frames.
        EXPECT_FLOAT_EQ(shown->transform().Position().y, 5.0f);
        Frames(12);
        EXPECT_NEAR(shown->transform().Position().y, 5.5f, 1e-3f);
        Frames(14);  // 0.5 s, then 0.2 s of fading
        EXPECT_FALSE(shown->gameObject().ActiveSelf());
        // One idle copy shows the number was returned and not destroyed. Both cases expect 1, so
        // the pool has to start each case empty.
        EXPECT_EQ(eng::ObjectPool::Of(engine).IdleCount(*bonus->floatingText), 1);
    }
}

TEST_F(GameSceneTest, ThePraisePopupSaysOneLessForOthersAndRemovesItself) {
    Boot();
    auto* words = Find<BonusWords>("PraisePopup");
    ASSERT_NE(words, nullptr);
    // Held through a Ref because the popup destroys its parent: the Ref then tests false, where a
    // plain pointer would dangle.
    eng::Ref<eng::GameObject> holder(words->gameObject().Parent());
    holder->SetActive(true);
    words->ChangeScale(false, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(words->textos->text, "One Less!");
    EXPECT_EQ(words->textos->outlineColor, glm::vec4(1, 0, 0, 1));
    Frames(20);
    EXPECT_FALSE(holder);
}

}  // namespace
