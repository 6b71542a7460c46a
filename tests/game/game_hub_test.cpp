// The game hub through the real frame loop: set-up, tap to start, the level start, reloads.
#include <algorithm>
#include <set>

#include "engine/anim/tween_system.h"
#include "engine/base/log.h"
#include "engine/platform/haptics.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/rect_transform.h"
#include "game/bots/BotScript.h"
#include "game/camera/CamFollow.h"
#include "game/flow/FPSCounter.h"
#include "game/flow/GameManager.h"
#include "game/rings/PlayerColor.h"
#include "scene_fixture.h"
#include "sdk/vendors/FacebookSdk.h"

namespace {

// Runs the game hub in the real scene, driving it with simulated touches or direct calls, and
// reads the result from its static members, the scene's objects, the saved preferences and the
// recorded SDK calls. Preferences and outside services are set before Boot(), because the hub's
// set-up acts on them. Tests that boot several times reset the process state in between, while the
// reload tests leave it alone, since what survives a reload is what they check. Scene objects are
// looked up again after a reload, as the old ones go with their scene.
constexpr float kH = 1792.0f;

// With a height of 1792 the band runs from 1792 - 1629.09 = 162.91 up to 1629.09, both edges
// excluded, so 163 and 1629 are the nearest whole pixels inside it.
TEST_F(GameSceneTest, TapStartsOnlyStrictlyInsideThePlayBand) {
    struct Case {
        double y;
        bool starts;
    } cases[] = {
        {kH / 1.1, false},       // the top edge itself
        {kH - kH / 1.1, false},  // the bottom edge itself
        {1629.0, true},          // just under the top edge
        {163.0, true},           // just over the bottom edge
        {896.0, true},          {10.0, false}, {1780.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        eng::ResetProcessState();
        // Asked for again after the reset and before the tap, so that a start can be seen in the
        // record.
        KiteflySdk::KFCallRecord::Enable(true);
        Boot();
        Tap({12.0f,
             static_cast<float>(c.y)});  // the screen's edge, clear of the home screen's buttons
        EXPECT_EQ(GameManager::Start, c.starts);
        // A start reports exactly one progression event, and a refused tap reports none.
        EXPECT_EQ(ProgressionEvents(), c.starts ? 1 : 0);
    }
}

TEST_F(GameSceneTest, TapOnASelectedButtonOnlyLogsUIAndFiresTheButton) {
    Boot();
    auto* upgrade = Find<eng::ui::Button>("BtnMult");
    ASSERT_NE(upgrade, nullptr);
    // Taken from the button's layout, so the tap still hits it if the button is moved.
    const glm::vec2 at =
        upgrade->gameObject().GetComponent<eng::ui::RectTransform>()->ScreenCenter();
    ASSERT_GT(at.y, kH - kH / 1.1);  // inside the band: only the interface check keeps it out
    Tap(at);
    EXPECT_FALSE(GameManager::Start);
    EXPECT_EQ(upgrade->ClickCount(), 1);
    EXPECT_TRUE(eng::Log::Contains("UI", eng::LogLevel::Info));
}

TEST_F(GameSceneTest, OnlyATouchInItsBeginningPhaseStarts) {
    Boot();
    // The finger goes down at y = 5, outside the band, and only then slides in. Where it moves,
    // rests or lifts must not count as a tap.
    Touch(eng::TouchPhase::Began, {600, 5});  // below the band
    Touch(eng::TouchPhase::Moved, {600, 900});
    Touch(eng::TouchPhase::Stationary, {600, 900});
    Frames(3);
    Touch(eng::TouchPhase::Ended, {600, 900});
    EXPECT_FALSE(GameManager::Start);
}

TEST_F(GameSceneTest, ShopRoundsAndARunningLevelBlockTheTap) {
    Boot();
    engine.FindObjectOfType<GameManager>()->InShop(true);
    Tap({600, 896});
    EXPECT_FALSE(GameManager::Start);
    // The same tap at the same point now works, which shows that the shop flag alone had blocked
    // it.
    engine.FindObjectOfType<GameManager>()->InShop(false);
    Tap({600, 896});
    EXPECT_TRUE(GameManager::Start);
    // The level is already running, so this tap must not report a second start.
    Tap({600, 896});
    EXPECT_EQ(ProgressionEvents(), 1);

    // A saved round of 2 or 3 keeps the tap from starting the level, even in a freshly booted
    // scene.
    for (int round : {2, 3}) {
        SCOPED_TRACE(round);
        eng::ResetProcessState();
        eng::Prefs::SetInt("Round", round);
        Boot();
        Tap({600, 896});
        EXPECT_FALSE(GameManager::Start);
    }
}

TEST_F(GameSceneTest, LevelStartPlacesRacersColoursBotsAndReleasesTheLevel) {
    eng::Prefs::SetInt("level", 5);
    Boot();
    auto* hub = engine.FindObjectOfType<GameManager>();
    auto* bots = engine.FindIncludingInactive("Bots");
    EXPECT_FALSE(bots->ActiveSelf());
    EXPECT_TRUE(GameManager::Ennemy);  // found before the container was hidden
    // Copied before the start, so the expected colours don't depend on what the level start does
    // to the hub's list.
    const std::vector<int> dealt = *hub->allColorBis;
    const int playerColor = GameManager::Player->Child(0)->GetComponent<PlayerColor>()->color;

    // Called directly and not through a tap, so the start positions can be read before another
    // frame runs.
    hub->StartLevel();
    ASSERT_TRUE(GameManager::Start);
    // The start line, before the racers' own physics takes over.
    EXPECT_EQ(GameManager::Player->Child(0)->transform().LocalPosition(),
              glm::vec3(2.5f, 0.7f, 0.0f));
    EXPECT_EQ(bots->Child(1)->transform().LocalPosition(), glm::vec3(-2.5f, 0.7f, 0.0f));
    Frames(1);
    EXPECT_TRUE(bots->ActiveSelf());
    EXPECT_FALSE(engine.FindIncludingInactive("MenuUI")->ActiveSelf());
    EXPECT_FALSE(engine.FindIncludingInactive("StartUI")->ActiveSelf());
    EXPECT_FALSE(engine.FindIncludingInactive("GemUI")->ActiveSelf());
    EXPECT_TRUE(engine.FindIncludingInactive("GameCanvas")
                    ->GetComponent<eng::ui::GraphicRaycaster>()
                    ->enabled());
    EXPECT_TRUE(engine.FindObjectOfType<CamFollow>(true)->enabled());

    // The bots take the dealt colours in order, leaving out the player's: a deal beginning 3, 0,
    // 5, 1 with a player on 0 gives them 3, 5 and 1.
    std::vector<int> expected = dealt;
    expected.erase(std::find(expected.begin(), expected.end(), playerColor));
    EXPECT_EQ(GameManager::Ennemy->Child(0)->GetComponent<PlayerColor>()->color, expected[0]);
    EXPECT_EQ(GameManager::Ennemy1->Child(0)->GetComponent<PlayerColor>()->color, expected[1]);
    EXPECT_EQ(GameManager::Ennemy2->Child(0)->GetComponent<PlayerColor>()->color, expected[2]);

    const auto events = KiteflySdk::KFCallRecord::Entries();
    // Boot and start together record this one call; its level name comes from the saved "level".
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["args"], eng::Json::parse(R"(["Start", "Level 5", "", -1])"));
}

TEST_F(GameSceneTest, PlayerColourDecidesTheDisplayColourAndWhatTheBotsGet) {
    // Colours 0 and 6 have display colours of their own, while 7 and 8 share the same grey.
    struct Case {
        int selected;
        eng::Color32 display;
    } cases[] = {{0, {44, 169, 20, 255}},
                 {6, {255, 90, 169, 255}},
                 {7, {120, 120, 120, 255}},
                 {8, {120, 120, 120, 255}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        eng::ResetProcessState();
        eng::Prefs::SetInt("Selected", c.selected);
        Boot(11);
        const std::vector<int> dealt = *engine.FindObjectOfType<GameManager>()->allColorBis;
        Tap({600, 896});
        EXPECT_EQ(GameManager::MypColor, c.display);
        // Seven of the eight colours other than 7 are dealt, so a selected 0, 6 or 8 may or may
        // not be among them. When it is, the bots' colours are left to the level start test.
        if (std::find(dealt.begin(), dealt.end(), c.selected) == dealt.end()) {
            // Not dealt (7 never is): the bots take the first three dealt colours unchanged.
            EXPECT_EQ(GameManager::Ennemy->Child(0)->GetComponent<PlayerColor>()->color, dealt[0]);
            EXPECT_EQ(GameManager::Ennemy2->Child(0)->GetComponent<PlayerColor>()->color, dealt[2]);
        }
    }
}

TEST_F(GameSceneTest, ColourDealIsSevenDistinctNeverSevenAndTheFirstDrawSkipsTheLastTwo) {
    Boot();
    auto* hub = engine.FindObjectOfType<GameManager>();
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        engine.random().Seed(seed);
        // Refilled for every seed, because a deal takes its colours out of this list and appends
        // them to the other one.
        hub->allColor = {0, 1, 2, 3, 4, 5, 6, 7, 8};
        hub->allColorBis->clear();
        // Replay the deal with a twin generator to learn each round's first draw.
        eng::Random twin(seed);
        std::vector<int> remaining = hub->allColor;
        hub->RandomColor();
        const auto& dealt = *hub->allColorBis;
        ASSERT_EQ(dealt.size(), 7u);
        EXPECT_EQ(std::set<int>(dealt.begin(), dealt.end()).size(), 7u);
        EXPECT_EQ(std::count(dealt.begin(), dealt.end(), 7), 0);
        for (int d : dealt) {
            const int n = static_cast<int>(remaining.size());
            // The upper bound is exclusive: with nine colours left the first draw gives index 0 to
            // 6, so the last two places can't be hit.
            const int first = twin.Range(0, n - 2);
            ASSERT_LT(first, n - 2);
            // Landing on colour 7 forces another draw, this time over the whole list, so the last
            // two places become possible.
            int index = first;
            while (remaining[static_cast<std::size_t>(index)] == 7) index = twin.Range(0, n);
            ASSERT_EQ(remaining[static_cast<std::size_t>(index)], d);
            // Removing the colour shifts the later ones down, just as in the hub's list, so the
            // next index points at the same colour in both.
            remaining.erase(remaining.begin() + index);
        }
        // Nine colours less seven dealt leaves two, and one of them must be the 7.
        EXPECT_EQ(std::count(hub->allColor.begin(), hub->allColor.end(), 7), 1);
    }
}

TEST_F(GameSceneTest, LoseStreakDefaultsToOneAndIsWrittenBack) {
    engine.LoadSceneNow(content::kGameScene);  // the set-up alone: the first frame rewrites "Txt"
    EXPECT_EQ(GameManager::LoseStrike, 1);
    EXPECT_EQ(eng::Prefs::GetInt("LoseStrike"), 1);
    EXPECT_EQ(engine.FindIncludingInactive("LoseStrikeTxt")->GetComponent<eng::ui::Text>()->text,
              "Lose Streak : 1");
    EXPECT_EQ(engine.FindIncludingInactive("Txt")->GetComponent<eng::ui::Text>()->text,
              "Difficulty : 3");
    EXPECT_EQ(eng::Prefs::GetInt("NewDifficulty"), 3);
    EXPECT_EQ(engine.screen().TargetFrameRate(), 30);
    EXPECT_EQ(engine.screen().VSyncCount(), 0);
    Frames(1);  // the level counter's first frame reports the A/B state through it
    EXPECT_EQ(engine.FindIncludingInactive("Txt")->GetComponent<eng::ui::Text>()->text, "True");
}

TEST_F(GameSceneTest, ReloadActsOncePerSceneAndTheNextSceneCanReloadAgain) {
    Boot();
    GameManager::Reload();
    // The second call in the same scene must do nothing; the activation count below would
    // otherwise exceed 2.
    GameManager::Reload();
    Frames(1);
    EXPECT_EQ(Vendors::FacebookSdk::ActivationCount(),
              2);  // one per set-up: the boot and one reload
    // True again in the new scene, which is what lets the next Reload() through.
    EXPECT_TRUE(GameManager::OnceReload);
    GameManager::Reload();
    Frames(1);
    EXPECT_EQ(Vendors::FacebookSdk::ActivationCount(), 3);
}

TEST_F(GameSceneTest, ReloadKillsRunningTweensWithoutCompletingThem) {
    Boot();
    bool completed = false;
    float value = 0.0f;
    // Runs for one second and writes to locals of this test, so the value shows how far it got.
    auto handle = eng::Tweens(engine).TweenNumber(0.0f, 1.0f, 1.0f, [&](float v) { value = v; });
    handle.OnComplete([&] { completed = true; });
    Frames(3);
    GameManager::Reload();
    // Two seconds, twice the tween's length: had it survived the reload, it would have finished by
    // now.
    Frames(60);
    EXPECT_FALSE(completed);
    // Strictly between the ends: the tween had begun, and killing it did not jump to the final
    // value.
    EXPECT_GT(value, 0.0f);
    EXPECT_LT(value, 1.0f);
    EXPECT_FALSE(handle.IsActive());
}

TEST_F(GameSceneTest, BattleOverMakesTheNextSetUpPressTheBattleButton) {
    Boot();
    // Only leaves a flag behind; the press happens in the set-up of the scene loaded next.
    engine.FindObjectOfType<GameManager>()->BattleOver();
    GameManager::Reload();
    Frames(1);
    // Looked up after the reload, so the click count belongs to the new scene's button and starts
    // from zero.
    auto* battle = Find<eng::ui::Button>("BtnBattle");
    EXPECT_EQ(battle->ClickCount(), 1);
    EXPECT_FALSE(GameManager::Start);
    // The level start clears the flag, so the reload after it presses nothing. (The pressed
    // button opened the battle start screen, which keeps taps from starting the race.)
    engine.FindObjectOfType<GameManager>()->StartLevel();
    GameManager::Reload();
    Frames(1);
    EXPECT_EQ(Find<eng::ui::Button>("BtnBattle")->ClickCount(), 0);
}

TEST_F(GameSceneTest, BattleNotificationIsDismissedOnceAndForAll) {
    Boot();
    engine.FindObjectOfType<GameManager>()->OnceBattleNotif();
    EXPECT_FALSE(engine.FindIncludingInactive("Notif")->ActiveSelf());
    EXPECT_EQ(eng::Prefs::GetInt("onceBattle"), 1);
    // The new scene brings its own notification object, so it can only be hidden because of the
    // saved "onceBattle".
    GameManager::Reload();
    Frames(1);
    EXPECT_FALSE(engine.FindIncludingInactive("Notif")->ActiveSelf());
}

TEST_F(GameSceneTest, FalledAndRevivedTouchOnlyBotsWhoseBodyIsShown) {
    Boot();
    Tap({600, 896});
    // Hides the body alone; the bot's own object keeps its script, so the flag can still be read.
    GameManager::Ennemy1->Child(0)->SetActive(false);
    GameManager::Falled();
    EXPECT_TRUE(GameManager::Ennemy->GetComponent<BotScript>()->fakeMovement);
    EXPECT_FALSE(GameManager::Ennemy1->GetComponent<BotScript>()->fakeMovement);
    EXPECT_TRUE(GameManager::Ennemy2->GetComponent<BotScript>()->fakeMovement);
    // Clears what Falled() set, so a bot with a visible body moves normally again.
    GameManager::Revived();
    EXPECT_FALSE(GameManager::Ennemy->GetComponent<BotScript>()->fakeMovement);
}

TEST_F(GameSceneTest, SavedSettingsAndOutsideServicesAtSetUp) {
    eng::Prefs::SetInt("Vibrate", 1);
    eng::Prefs::SetInt("Vibration", 0);
    // Must come before Boot(), as the SDK is started during set-up. A failure is only logged, and
    // the checks below show that the rest of the set-up still happens.
    Vendors::FacebookSdk::SetInitSucceeds(false);
    Boot();
    EXPECT_FALSE(eng::Haptics::Enabled());
    EXPECT_TRUE(eng::Log::Contains("Failed to Initialize the Facebook SDK", eng::LogLevel::Info));
    EXPECT_GE(GameManager::Rando, 100);
    EXPECT_LT(GameManager::Rando, 200);
    EXPECT_FLOAT_EQ(GameManager::FullSizeMate, 2.15f);
    const glm::vec3 at = GameManager::Player->transform().Position();  // one physics frame later
    EXPECT_FLOAT_EQ(at.x, 2.5f);
    // The height gets a margin because physics has already run for a frame; the sideways position
    // has not changed.
    EXPECT_NEAR(at.y, 0.8f, 0.05f);
    GameManager::AbTestOver();
    EXPECT_EQ(GameManager::Txtstatic->text, "True");
}

TEST_F(GameSceneTest, FrameRateDisplaySamplesEveryRefreshPeriod) {
    Boot();
    auto* fps = engine.FindObjectOfType<FPSCounter>();
    Frames(30);
    // Thirty frames of 1/30 s make one second. The rate is a whole number, and float rounding can
    // put it just under 30, hence 29 is accepted too.
    EXPECT_TRUE(fps->avgFramerate == 29.0f || fps->avgFramerate == 30.0f) << fps->avgFramerate;
    EXPECT_EQ(fps->mText->text, std::to_string(static_cast<int>(fps->avgFramerate)) + " FPS");
    // A rate computed from a frame time of zero would divide by zero, so the display has to cope
    // with a paused game and keep its text in step with the stored rate.
    engine.time().SetTimeScale(0.0f);  // paused: the frame time is zero
    Frames(60);
    EXPECT_EQ(fps->mText->text, std::to_string(static_cast<int>(fps->avgFramerate)) + " FPS");
}

}  // namespace
