// Payout bursts, the chest and the coin counters in the real game scene: a burst pays its
// whole amount (twenty flying gems and the remainder), saves the total, and a level-ending
// burst reloads only once the outcome has saved the level.
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform/haptics.h"
#include "engine/platform/prefs.h"
#include "game/economy/ChestGem.h"
#include "game/economy/CoinScript.h"
#include "game/economy/Collectables.h"
#include "game/economy/Gem.h"
#include "game/economy/GemManager.h"
#include "game/economy/Offline.h"
#include "game/flow/FadeScene.h"
#include "game/flow/GameManager.h"
#include "game/outcome/WinOrDead.h"
#include "scene_fixture.h"

namespace {

class PayoutTest : public GameSceneTest {
protected:
    Collectables& Store() { return *GameManager::CollectablesScr; }
    GemManager* Burst() { return Store().gameObject().GetComponentInChildren<GemManager>(); }
    FadeScene* Fade() {
        return GameManager::FadeSceneGo ? GameManager::FadeSceneGo->GetComponent<FadeScene>()
                                        : nullptr;
    }
    // Steps until the burst has paid its last gem; the frames it took.
    int RunBurst(GemManager& burst) {
        int frames = 0;
        while (!burst.Over() && frames < 120) {
            Frames(1);
            ++frames;
        }
        return frames;
    }
};

TEST_F(PayoutTest, APayoutIsPaidInFullByTwentyGemsAndTheRemainder) {
    const struct {
        int howmuch, part, remainder;
    } cases[] = {{45, 2, 5}, {40, 2, 0}, {19, 0, 19}, {7, 0, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.howmuch);
        eng::ResetProcessState();
        Boot();
        const int taps = eng::Haptics::LightCount();
        Store().PopupGem(c.howmuch);
        GemManager* burst = Burst();
        ASSERT_NE(burst, nullptr);
        EXPECT_EQ(burst->part, c.part);
        EXPECT_FLOAT_EQ(burst->result, static_cast<float>(c.remainder));
        const auto gems = burst->gameObject().GetComponentsInChildren<Gem>(true);
        ASSERT_EQ(gems.size(), 20u);
        for (const Gem* g : gems) EXPECT_EQ(g->howmuch, c.part);

        Frames(5);  // mid-flight nothing is saved yet
        EXPECT_EQ(eng::Prefs::GetInt("Collectables"), 50);
        EXPECT_LE(RunBurst(*burst), 45);  // every gem arrives within 1.2 s
        ASSERT_TRUE(burst->Over());
        EXPECT_EQ(Store().GetGems(), 50 + c.howmuch);
        EXPECT_EQ(Store().textNb->text, std::to_string(50 + c.howmuch));
        EXPECT_EQ(eng::Prefs::GetInt("Collectables"), 50 + c.howmuch);
        // A light tap per arriving gem, and one for the remainder.
        EXPECT_EQ(eng::Haptics::LightCount() - taps, 20 + (c.remainder > 0 ? 1 : 0));
        // Not ending the level: it closes the offline popup and goes back to the pool.
        EXPECT_EQ(GameManager::Offline->closed, 1);
        EXPECT_FALSE(burst->gameObject().ActiveSelf());
    }
}

TEST_F(PayoutTest, APooledBurstPaysAgainWithItsTwentyGems) {
    Boot();
    Store().PopupGem(40);
    GemManager* first = Burst();
    ASSERT_NE(first, nullptr);
    RunBurst(*first);
    Frames(1);
    Store().PopupGem(60);
    GemManager* second = Burst();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->gameObject().GetComponentsInChildren<Gem>(true).size(), 20u);
    RunBurst(*second);
    EXPECT_EQ(Store().GetGems(), 150);
    EXPECT_EQ(eng::Prefs::GetInt("Collectables"), 150);
}

TEST_F(PayoutTest, ALevelEndingPayoutReloadsOneSecondAfterItsLastGem) {
    Boot();
    ASSERT_NE(Fade(), nullptr);
    Store().score = 30.0f;
    Store().NoThanksEndGame();
    GemManager* burst = Burst();
    ASSERT_NE(burst, nullptr);
    EXPECT_TRUE(burst->finish);
    RunBurst(*burst);
    EXPECT_EQ(eng::Prefs::GetInt("Collectables"), 80);
    int frames = 0;
    while (!Fade()->reload && frames < 90) {
        Frames(1);
        ++frames;
    }
    EXPECT_TRUE(Fade()->reload);
    EXPECT_GE(frames, 29);
    EXPECT_LE(frames, 32);
}

TEST_F(PayoutTest, ALevelEndingPayoutWaitsWhileTheLevelAdvanceIsPending) {
    Boot();
    engine.FindObjectOfType<GameManager>()->StartLevel();
    Frames(2);
    ASSERT_TRUE(GameManager::Wod);
    ASSERT_NE(Fade(), nullptr);
    WinOrDead& wod = *GameManager::Wod;
    const int level = eng::Prefs::GetInt("level", 1);
    wod.players = {GameManager::Player, GameManager::Ennemy, GameManager::Ennemy1,
                   GameManager::Ennemy2};
    // The win starts the payout; its interstitial is held back, so the advance stays pending.
    wod.YouWin(static_cast<int>(Store().score), GameManager::Player->transform(), 1.0f, false,
               true);
    wod.StopAllRoutines();
    ASSERT_TRUE(wod.EndLevelPending());
    GemManager* burst = Burst();
    ASSERT_NE(burst, nullptr);
    ASSERT_TRUE(burst->finish);

    Frames(150);  // gems, the 1 s wait and more
    EXPECT_TRUE(burst->Over());
    EXPECT_TRUE(burst->ReloadWaiting());
    EXPECT_FALSE(Fade()->reload);

    wod.LaunchEndLevel();
    Frames(2);
    EXPECT_TRUE(Fade()->reload);
    EXPECT_EQ(eng::Prefs::GetInt("level", 1), level + 1);
}

TEST_F(PayoutTest, TheChestTapsEveryFourthFrameOnlyWhileItSparkles) {
    Boot();
    auto& chestObject = engine.CreateObject("TestChest");
    auto& lid = chestObject.AddChild("Lid");
    auto& particle = chestObject.AddChild("Particle");
    auto& vfx = chestObject.AddChild("Vfx");
    vfx.SetActive(false);
    auto& chest = chestObject.AddComponent<ChestGem>();
    chest.topChest = &lid;
    chest.particle = &particle;
    chest.vfx = &vfx;
    chest.time = 0.5f;
    Frames(1);

    chest.OpenIt();
    EXPECT_FALSE(particle.ActiveSelf());
    EXPECT_TRUE(vfx.ActiveSelf());
    std::vector<std::int64_t> tapFrames;
    int sparkling = 0;
    for (int i = 0; i < 150; ++i) {
        const int before = eng::Haptics::LightCount();
        const bool wasOpen = chest.open;  // what the frame's update sees
        Frames(1);
        sparkling += wasOpen ? 1 : 0;
        if (eng::Haptics::LightCount() > before) {
            EXPECT_TRUE(wasOpen) << "frame " << i;
            tapFrames.push_back(engine.time().FrameCount());
        }
    }
    EXPECT_GT(sparkling, 60);  // from the lid's opening to 3 s
    EXPECT_FALSE(chest.open);
    EXPECT_TRUE(particle.ActiveSelf());
    EXPECT_NEAR(static_cast<double>(tapFrames.size()), sparkling / 4.0, 1.0);
    for (const auto f : tapFrames) EXPECT_EQ(f % 4, 0);
    // Closed again: back to no rotation.
    EXPECT_NEAR(std::abs(glm::dot(lid.transform().LocalRotation(), glm::quat(1, 0, 0, 0))), 1.0f,
                1e-4f);
}

TEST(CounterValue, ACounterTextThatHoldsNoNumberCountsAsZero) {
    const struct {
        const char* text;
        int value;
    } cases[] = {{"120", 120},
                 {"", 0},
                 {"coins", 0},
                 {"x 50 coins", 50},
                 {"-30", -30},
                 {"12abc", 12},
                 {"99999999999", INT_MAX}};
    for (const auto& c : cases) EXPECT_EQ(CounterValue(c.text), c.value) << c.text;
}

}  // namespace
