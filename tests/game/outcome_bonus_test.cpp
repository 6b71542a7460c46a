// The end-of-race bonuses: the count-up text, the gem roulette, the battle round's factors and
// the in-race progress bar.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "fake_mediation.h"
#include "game/ads/GorskAds.h"
#include "game/economy/Collectables.h"
#include "game/flow/GameManager.h"
#include "game/outcome/NumberCounter.h"
#include "game/outcome/ProgressBar.h"
#include "game/outcome/Roulette.h"
#include "game/outcome/WinOrDead.h"
#include "scene_fixture.h"

namespace {

// Puts the end-of-race parts into a booted scene and compares what they show with values worked
// out by hand. The helpers build a NumberCounter on a new object and step it frame by frame,
// collecting the texts it writes, so a test can check the whole sequence and not just its end. The
// roulette, battle and progress bar tests feed their inputs through scene objects and
// GameManager's static state, so Boot has to come before any of that is touched. State that is
// updated per frame is read only after stepping.
class BonusTest : public GameSceneTest {
protected:
    // Every text the counter writes, frame by frame, until it stops counting.
    std::vector<std::string> CountTo(NumberCounter& counter, int value) {
        std::vector<std::string> writes;
        // Bound to the text in use at the start: once the counter moves on to chestText, its
        // writes are no longer collected here.
        auto& text = *counter.text;
        // A text the counter does not write, so a call that leaves the text alone returns an empty
        // list.
        text.text = "?";
        counter.SetValue(value);
        for (int i = 0; i < 120; ++i) {
            // Collected before the Counting check, so that the final write is kept when the count
            // ended in the frame just run. A text that stays the same over several frames is
            // listed once.
            if (text.text != "?" && (writes.empty() || writes.back() != text.text))
                writes.push_back(text.text);
            if (!counter.Counting()) break;
            Frames(1);
        }
        return writes;
    }
    NumberCounter& MakeCounter() {
        auto& go = engine.CreateObject("Counter");
        go.AddComponent<eng::ui::Text>();
        auto& counter = go.AddComponent<NumberCounter>();
        counter.text = go.GetComponent<eng::ui::Text>();
        return counter;
    }
};

TEST_F(BonusTest, TheCounterRollsInStepsAndEndsOnItsValue) {
    Boot();
    auto& counter = MakeCounter();
    std::vector<std::string> up;
    // 170 over 17 steps is 10 a step, so the first write is already x 10 and not x 0.
    for (int v = 10; v <= 170; v += 10) up.push_back("x " + std::to_string(v));
    EXPECT_EQ(CountTo(counter, 170), up);

    auto& down = MakeCounter();
    CountTo(down, 100);
    std::vector<std::string> expected;
    // 100 / 17 is about 5.9 and the step is 6: 94, 88 and so on down to 4. One more step would
    // pass the target at -2, so the last write is 0 itself.
    for (int v = 94; v > 0; v -= 6) expected.push_back("x " + std::to_string(v));
    expected.push_back("x 0");
    EXPECT_EQ(CountTo(down, 0), expected);
    EXPECT_EQ(down.Value(), 0);

    EXPECT_TRUE(CountTo(down, 0).empty());  // the same value writes nothing

    auto& big = MakeCounter();
    big.duration = 0.0f;  // no pace: the result shows at once
    EXPECT_EQ(CountTo(big, 12345), std::vector<std::string>{"x 12,345"});
}

TEST_F(BonusTest, ANewValueReplacesTheRunningCountAndASecondTextCountsAfterwards) {
    Boot();
    auto& counter = MakeCounter();
    counter.SetValue(170);
    Frames(3);  // the screen shows about x 40
    // The new count starts from 170, the value last set, in steps of (34 - 170) / 17.
    const auto writes = CountTo(counter, 34);
    // The way from 170 to 34 is 136, which is 17 steps of 8, the first of them landing on 162.
    ASSERT_EQ(writes.size(), 17u);
    EXPECT_EQ(writes.front(), "x 162");
    EXPECT_EQ(writes.back(), "x 34");

    auto& chest = engine.CreateObject("Chest").AddComponent<eng::ui::Text>();
    counter.chestText = &chest;
    // After the first count reaches 51, the counter switches to the chest text and counts on to
    // this value.
    counter.value2 = 17;
    CountTo(counter, 51);
    // Gives the second count more frames in case CountTo stopped at its own limit of 120.
    for (int i = 0; i < 60 && counter.Counting(); ++i) Frames(1);
    EXPECT_EQ(counter.text->text, "x 17");
    EXPECT_EQ(counter.text.get(), &chest);
}

// The sign is ignored and each upper bound belongs to its zone: up to 128 pays 5, up to 303 pays
// 4, up to 441 pays 3 and anything beyond pays 2. NaN fails every comparison, so it has to end in
// the lowest zone too.
TEST(RouletteZones, TheNeedlePositionPicksTheMultiplier) {
    struct Case {
        float x;
        int m;
    } cases[] = {{0, 5},
                 {128, 5},
                 {-128, 5},
                 {128.5f, 4},
                 {303, 4},
                 {-303, 4},
                 {303.5f, 3},
                 {-441, 3},
                 {441.5f, 2},
                 {522, 2},
                 {-522, 2},
                 {600, 2},
                 {std::numeric_limits<float>::quiet_NaN(), 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(Roulette::Zone(c.x), c.m);
    }
}

TEST_F(BonusTest, AWatchedRouletteAdStopsTheNeedleAndPaysItsMultiple) {
    Boot();
    GameManager::Ads = true;
    auto* roulette = Find<Roulette>("Roulette");
    ASSERT_NE(roulette, nullptr);
    // Set before the win screen is activated, so that the roulette finds it there when it starts.
    // The comma must be read as a thousands separator, giving 1200.
    roulette->gems->text = "1,200";
    GameManager::Wod->win->SetActive(true);
    Frames(2);
    EXPECT_EQ(roulette->Value(), 1200);
    const float x0 = roulette->NeedleX();
    Frames(3);
    EXPECT_NE(roulette->NeedleX(), x0);  // sweeping
    auto* claim = Find<eng::ui::Button>("BtnRoulette");
    ASSERT_NE(claim, nullptr);

    // Without an ad there is no reward, so the click must leave the needle moving and the button
    // usable for the second try.
    testing_ads::FakeMediation ads(testing_ads::FakeMediation::Rewarded::NoFill);
    claim->Click();
    EXPECT_FALSE(roulette->Stopped());

    ads.rewardedAnswer = testing_ads::FakeMediation::Rewarded::Reward;
    claim->Click();
    EXPECT_TRUE(roulette->Stopped());
    // The multiplier depends on where the needle happened to stop, so it is worked out from that
    // position. In zone 4, for example, the score is 4800.
    const int m = Roulette::Zone(roulette->NeedleX());
    EXPECT_EQ(GameManager::CollectablesScr->score, static_cast<float>(1200 * m));
    const float stoppedAt = roulette->NeedleX();
    Frames(3);
    EXPECT_EQ(roulette->NeedleX(), stoppedAt);
    EXPECT_EQ(roulette->get->text, "GET X" + std::to_string(m));
    EXPECT_EQ(roulette->price->text, std::to_string(1200 * m));
}

TEST_F(BonusTest, UnreadableRouletteGemsCountAsZero) {
    Boot();
    auto* roulette = Find<Roulette>("Roulette");
    ASSERT_NE(roulette, nullptr);
    roulette->gems->text = "lots";
    GameManager::Wod->win->SetActive(true);
    Frames(1);
    EXPECT_EQ(roulette->Value(), 0);
    EXPECT_EQ(roulette->price->text, "0");
}

TEST_F(BonusTest, ABattleRoundPaysByPlace) {
    struct Case {
        int place, factor;
    } cases[] = {{1, 10}, {2, 5}, {3, 3}, {4, 2}, {0, 0}, {5, 0}};
    Boot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        // Each round replaces the total of the one before: 7 gems give 70 for first place, then 35
        // for second, not 105. Places outside 1 to 4 pay nothing.
        GameManager::Wod->AfterRound(7, c.place);
        EXPECT_EQ(GameManager::Wod->TotalGems(), 7 * c.factor);
        ASSERT_TRUE(WinOrDead::NumberCounter);
        // No frame has run since AfterRound, so this is the value being counted to, not the one on
        // screen.
        EXPECT_EQ(WinOrDead::NumberCounter->Value(), 7 * c.factor);
    }
}

TEST_F(BonusTest, TheProgressBarFollowsThePlayerToTheFinishAndStaysFull) {
    Boot();
    auto* bar = engine.FindIncludingInactive("HomeUI");
    ASSERT_NE(bar, nullptr);
    auto* progress = bar->GetComponentInChildren<ProgressBar>(true);
    ASSERT_NE(progress, nullptr);
    engine.CreateObject("Finish").transform().SetPosition({0, 0, 200});
    GameManager::Start = true;
    // With the finish at z 200, a player at z 50 has covered 50 / 200, a quarter of the way.
    GameManager::Player->transform().SetPosition({0, 20, 50});
    Frames(2);  // the bar shows with the race, then follows
    EXPECT_NEAR(progress->Fill(), 0.25f, 0.01f);
    GameManager::Player->transform().SetPosition({0, 20, 260});
    Frames(1);
    EXPECT_FLOAT_EQ(progress->Fill(), 1.0f);
    // Position alone would give 20 / 200, or 0.1, but a bar that has been full does not go back.
    GameManager::Player->transform().SetPosition({0, 20, 20});
    Frames(1);
    EXPECT_FLOAT_EQ(progress->Fill(), 1.0f);
}

TEST_F(BonusTest, AFinishAtTheStartLineLeavesTheBarEmpty) {
    Boot();
    auto* progress =
        engine.FindIncludingInactive("HomeUI")->GetComponentInChildren<ProgressBar>(true);
    ASSERT_NE(progress, nullptr);
    engine.CreateObject("Finish").transform().SetPosition({0, 0, 0});
    GameManager::Start = true;
    Frames(2);
    // A course of no length would make the fraction 0 / 0. The exact comparison fails on NaN as
    // well, since NaN equals nothing.
    EXPECT_EQ(progress->Fill(), 0.0f);
}

}  // namespace
