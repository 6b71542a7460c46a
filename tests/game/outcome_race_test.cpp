// The race's outcome through the real game scene: a win per place with its points and gems,
// the end routine up to the level advance, the loss, giving up and the revive.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/blur.h"
#include "engine/ui/button.h"
#include "fake_mediation.h"
#include "game/ads/GorskAds.h"
#include "game/camera/CamFollow.h"
#include "game/economy/Collectables.h"
#include "game/economy/GemManager.h"
#include "game/flow/FadeScene.h"
#include "game/flow/GameManager.h"
#include "game/flow/Level.h"
#include "game/flow/LevelPattern.h"
#include "game/outcome/WinOrDead.h"
#include "game/racers/PlayerMovement.h"
#include "scene_fixture.h"

namespace {

// Sets up a finish by hand on the scene a test boots, then calls the outcome methods directly and
// reads back what they changed. The accessors dereference GameManager's static references, so a
// scene has to be loaded before they are used. Results are checked in four places: the WinOrDead
// fields, the saved preferences, the ad placements listed by GorskAds, and the analytics calls
// kept in KFCallRecord.
class OutcomeTest : public GameSceneTest {
protected:
    WinOrDead& Wod() { return *GameManager::Wod; }
    Collectables& Store() { return *GameManager::CollectablesScr; }
    GorskAds& Ads() { return *GameManager::GorskAds; }
    eng::Transform& PlayerBody() { return *GameManager::Player->transform().Child(0); }
    eng::Transform& Bot() { return GameManager::Ennemy->transform(); }
    // The lookup takes in inactive objects, and a hidden parent counts as hidden. False therefore
    // means either hidden or absent, without telling which.
    bool Shown(const char* name) {
        auto* o = engine.FindIncludingInactive(name);
        return o && o->ActiveInHierarchy();
    }
    // Standings with the player at `index`, the bots in order around it.
    void PlayerAt(int index) {
        // The index runs from 0 for first to 3 for last. An index of 1 gives Ennemy, Player,
        // Ennemy1, Ennemy2.
        std::vector<eng::Ref<eng::GameObject>> order{GameManager::Ennemy, GameManager::Ennemy1,
                                                     GameManager::Ennemy2};
        order.insert(order.begin() + index, GameManager::Player);
        Wod().players = order;
    }
    // Filters the recorded SDK calls by hook and first argument and returns their argument lists
    // in recorded order. No match gives an empty array, so callers can compare the whole list and
    // catch an extra event too.
    eng::Json Progressions(const std::string& status) const {
        eng::Json out = eng::Json::array();
        for (const auto& e : KiteflySdk::KFCallRecord::Entries()) {
            if (e["hook"] == "KFAnalytics.ProgressionEvent" && e["args"][0] == status)
                out.push_back(e["args"]);
        }
        return out;
    }
    int Count(const std::vector<std::string>& list, const std::string& what) const {
        int n = 0;
        for (const auto& s : list) n += s == what ? 1 : 0;
        return n;
    }
    // The seed is set before the load, so that random draws made while the scene is built repeat
    // from run to run.
    void BootCourses() {
        engine.random().Seed(7);
        engine.LoadSceneNow(content::kGameScene);
        engine.Step(kFrame);
    }
};

TEST_F(OutcomeTest, AWinPaysByPlaceWithLeaderboardPointsAndThePodiumFactor) {
    // The index counts from 0 and the place from 1. The points and the gem factor both drop from 3
    // to 1 down the podium.
    struct Case {
        int index, place, points, factor;
    } cases[] = {{0, 1, 3, 3}, {1, 2, 2, 2}, {2, 3, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        // Each place needs its own attempt, because a second outcome in the same one is ignored.
        // Recording is switched on again before the boot so that the new scene's calls are
        // captured.
        eng::ResetProcessState();
        KiteflySdk::KFCallRecord::Enable(true);
        Boot();
        PlayerAt(c.index);
        Store().score = 60.0f;  // the race's gems: 60 / 1.5 x 5 = 200 before the podium
        Wod().YouWin(100, GameManager::Player->transform(), 0.0f, false, true);
        EXPECT_EQ(Wod().place, c.place);
        EXPECT_EQ(Wod().ScoreTmp(), c.points);
        EXPECT_EQ(Wod().ValueTmp(), 200);
        // First place gives 200 x 3 = 600 gems, of which Scorus holds the 400 added by the podium.
        // Third place has a factor of 1, so the total stays 200 and Scorus is 0.
        EXPECT_EQ(Wod().TotalGems(), 200 * c.factor);
        EXPECT_EQ(Wod().Scorus(), 200 * c.factor - 200);
        ASSERT_TRUE(Wod().youWinText && Wod().txtMuch);
        EXPECT_EQ(Wod().youWinText->text, std::to_string(c.place));
        EXPECT_EQ(Wod().youWinText2->text, std::to_string(c.place));
        EXPECT_EQ(Wod().txtMuch->text, std::to_string(200 * c.factor));
        // The flag drops when an outcome is taken. The revive test below shows it raised again,
        // after which a new outcome counts.
        EXPECT_FALSE(Wod().once);
        EXPECT_TRUE(GorskAds::StopInterTimer);
        EXPECT_FALSE(Shown("HomeUI"));
        EXPECT_TRUE(Shown("GemUI"));
        EXPECT_EQ(Progressions("Complete"),
                  eng::Json::parse(R"([["Complete", "Level 1", "", -1]])"));
        // A second report for the same attempt is ignored.
        Wod().YouWin(100, GameManager::Player->transform(), 0.0f, false, true);
        EXPECT_EQ(Wod().outcomes.size(), 1u);
        EXPECT_EQ(Progressions("Complete").size(), 1u);
    }
}

TEST_F(OutcomeTest, AWinWithFewKeysPaysAtOnceThenAdvancesTheLevelOnceBeforeTheReload) {
    BootCourses();
    // The reload can replace the scene's WinOrDead while frames run, so this reference is tested
    // before it is used again.
    eng::Ref<WinOrDead> wod = GameManager::Wod;
    ASSERT_EQ(eng::Prefs::GetInt("level"), 1);
    PlayerAt(0);
    wod->YouWin(100, GameManager::Player->transform(), 0.0f, false, true);
    EXPECT_TRUE(wod->EndLevelPending());
    // A GemManager in the scene is the sign of a payout. The treasure test looks for its absence
    // in the same way.
    EXPECT_NE(engine.FindObjectOfType<GemManager>(), nullptr);  // the payout burst is on its way
    Frames(60);                                                 // under the routine's 2.25 s
    ASSERT_TRUE(wod);
    EXPECT_TRUE(wod->EndLevelPending());
    EXPECT_EQ(eng::Prefs::GetInt("level"), 1);
    EXPECT_EQ(Ads().interstitials, std::vector<std::string>{});
    // These ten frames carry the total of 70 past the routine's delay, so the level may change
    // only now.
    Frames(10);
    EXPECT_EQ(eng::Prefs::GetInt("level"), 2);
    EXPECT_EQ(eng::Prefs::GetInt("patternlevel"), 1);
    // The reload may already have taken the old scene away, so these checks run only while its
    // WinOrDead is still there.
    if (wod) {
        EXPECT_FALSE(wod->EndLevelPending());
        EXPECT_FALSE(wod->treasure->ActiveSelf());
        EXPECT_TRUE(GameManager::Over);
        EXPECT_EQ(Ads().interstitials, (std::vector<std::string>{"End", "End"}));
        EXPECT_TRUE(Ads().stoptime);
        wod->LaunchEndLevel();  // once per level
        EXPECT_EQ(eng::Prefs::GetInt("level"), 2);
    }
    // The payout's reload follows, into the next level.
    for (int i = 0; i < 200 && GameManager::Lvl && GameManager::Lvl->level != 2; ++i) Frames(1);
    // The loop above also stops on a null Lvl or after 200 frames, so reaching this line does not
    // yet prove that the next level was loaded.
    ASSERT_TRUE(GameManager::Lvl);
    EXPECT_EQ(GameManager::Lvl->level, 2);
}

TEST_F(OutcomeTest, AWinHoldingThreeKeysOpensTheTreasureInsteadOfPayingAtOnce) {
    Boot();
    // The keys must be in hand before YouWin, since the test expects the payout to be held back
    // from that call on.
    Store().AddKey(3, false);
    PlayerAt(1);
    Wod().YouWin(100, GameManager::Player->transform(), 0.0f, false, true);
    EXPECT_EQ(engine.FindObjectOfType<GemManager>(), nullptr);
    EXPECT_FALSE(Shown("Treasure"));
    Frames(70);
    EXPECT_TRUE(Shown("Treasure"));
    // The level advances with the end routine, without waiting for the treasure to be claimed.
    EXPECT_EQ(eng::Prefs::GetInt("level"), 2);
    // A claim with nothing found moves on to the win screen, which pays the race's gems.
    auto* claim = Find<eng::ui::Button>("BtnTreasureClaim");
    ASSERT_NE(claim, nullptr);
    claim->Click();
    EXPECT_EQ(engine.FindObjectOfType<GemManager>(), nullptr);
    EXPECT_TRUE(Shown("WinPanel"));
    // The button goes dead after one claim, so a second press cannot claim again.
    EXPECT_FALSE(claim->interactable);
}

TEST_F(OutcomeTest, FinishingLastShowsTheLosePanelAndCountsTheLoss) {
    Boot();
    EXPECT_FALSE(Shown("HomeUI"));  // not on the home screen
    Tap({600.0f, 896.0f});
    ASSERT_TRUE(GameManager::Start);
    Frames(1);
    EXPECT_TRUE(Shown("HomeUI"));  // the race's bar
    // The streak is compared with its earlier value, so the test does not depend on what was saved
    // before.
    const int strike = eng::Prefs::GetInt("LoseStrike");
    PlayerAt(3);
    Wod().YouLose(0, Bot(), false, true);
    EXPECT_TRUE(Shown("LosePanel"));
    EXPECT_TRUE(Wod().fourUI->ActiveSelf());
    EXPECT_FALSE(Wod().waterFallUi->ActiveSelf());
    EXPECT_EQ(eng::Prefs::GetInt("LoseStrike"), strike + 1);
    // A loss alone leaves this count untouched. It rises on giving up, as the next test shows.
    EXPECT_EQ(WinOrDead::DeathNumber, 0);
    EXPECT_TRUE(GameManager::Over);
    EXPECT_FALSE(Shown("HomeUI"));
    auto* cam = engine.FindWithTag("MainCamera");
    EXPECT_TRUE(cam->GetComponent<eng::Blur>()->enabled());
    // The camera turns to the transform handed to YouLose, here the bot's.
    EXPECT_EQ(cam->GetComponent<CamFollow>()->target.get(), &Bot());
    Wod().YouLose(0, Bot(), false, true);
    EXPECT_EQ(eng::Prefs::GetInt("LoseStrike"), strike + 1);
    // No failure is reported yet, because the player can still revive. The event is sent by
    // YouReallyLose.
    EXPECT_TRUE(Progressions("Fail").empty());
}

TEST_F(OutcomeTest, GivingUpReloadsAtOnceTheFirstTimeAndAfterTheAdTheSecondTime) {
    Boot();
    auto* fade = Find<FadeScene>("FadeScene");
    ASSERT_NE(fade, nullptr);
    Wod().YouLose(0, Bot(), false, true);
    Wod().YouReallyLose();
    EXPECT_EQ(Progressions("Fail"), eng::Json::parse(R"([["Fail", "Level 1", "", -1]])"));
    EXPECT_EQ(Ads().interstitials, std::vector<std::string>{"CloseTimeDeath"});
    EXPECT_TRUE(fade->reload);
    // Too soon after the last interstitial (the scene start) for one: nothing shows, its
    // callback does not run, and the give-up counts toward "TooManyDeath".
    EXPECT_EQ(WinOrDead::DeathNumber, 1);
    Wod().YouReallyLose();  // once per level
    EXPECT_EQ(Ads().interstitials.size(), 1u);

    // A second give-up in a row, the first one's ad not closed before its reload.
    eng::ResetProcessState();
    KiteflySdk::KFCallRecord::Enable(true);
    Boot();
    // Set after the boot, in place of a first give-up carried over from an earlier race.
    WinOrDead::DeathNumber = 1;
    fade = Find<FadeScene>("FadeScene");
    Wod().YouLose(0, Bot(), false, true);
    Wod().YouReallyLose();
    EXPECT_EQ(Ads().interstitials, std::vector<std::string>{"TooManyDeath"});
    EXPECT_TRUE(fade->reload);
    // Showing the ad for repeated give-ups starts the count again from zero.
    EXPECT_EQ(WinOrDead::DeathNumber, 0);
}

TEST_F(OutcomeTest, AWatchedReviveAdBringsTheLastRacerBackIntoTheRace) {
    Boot();
    PlayerAt(3);
    Wod().RankePod(Bot());  // the standings are taken
    Wod().YouLose(0, Bot(), false, true);
    GameManager::Player->SetActive(false);  // the podium hides the last racer
    auto* revive = Find<eng::ui::Button>("BtnRevive");
    ASSERT_NE(revive, nullptr);

    // The first ad is closed without a reward, so the loss must stand and the outcome must stay
    // taken.
    testing_ads::FakeMediation ads(testing_ads::FakeMediation::Rewarded::Close);
    revive->Click();
    EXPECT_TRUE(Shown("LosePanel"));
    EXPECT_FALSE(Wod().once);
    EXPECT_FALSE(GameManager::Player->ActiveSelf());

    // The same button has to work again after a refused reward, and both requests appear in the ad
    // list.
    ads.rewardedAnswer = testing_ads::FakeMediation::Rewarded::Reward;
    revive->Click();
    EXPECT_EQ(Ads().rewarded, (std::vector<std::string>{"Revive", "Revive"}));
    EXPECT_FALSE(Shown("LosePanel"));
    EXPECT_TRUE(Shown("HomeUI"));
    EXPECT_TRUE(GameManager::Player->ActiveSelf());
    EXPECT_TRUE(Wod().once);
    EXPECT_FALSE(GorskAds::StopInterTimer);
    EXPECT_FALSE(GameManager::Over);
    auto* cam = engine.FindWithTag("MainCamera");
    EXPECT_FALSE(cam->GetComponent<eng::Blur>()->enabled());
    EXPECT_EQ(cam->GetComponent<CamFollow>()->target.get(), &PlayerBody());
    // The next arrival takes the standings again and its outcome counts.
    GameManager::Player->transform().SetPosition({0, 0, 100});
    GameManager::Ennemy1->transform().SetPosition({0, 0, 99});
    Wod().RankePod(GameManager::Player->transform());
    EXPECT_EQ(Wod().players[0], GameManager::Player);
    Wod().YouWin(100, GameManager::Player->transform(), 0.0f, false, true);
    // The earlier loss stays in the list and the win is added after it.
    EXPECT_EQ(Wod().outcomes.size(), 2u);
    EXPECT_EQ(Wod().place, 1);
}

}  // namespace
