// The bot brain's decisions: target sizes by level and rank, ring choice, freezing.
#include <set>

#include "engine/anim/animator.h"
#include "game/battle/Battle.h"
#include "game/bots/BotScript.h"
#include "game/flow/GameManager.h"
#include "game/rings/TorusManager.h"
#include "game/rings/TorusScript.h"
#include "scene_fixture.h"

namespace {

class BotTest : public GameSceneTest {
protected:
    // Looked up through the static on every call, so a test that boots several times gets the bot
    // of the current scene, not one kept from an earlier one.
    BotScript& Bot() { return *GameManager::Ennemy->GetComponent<BotScript>(); }
    void StartRace() {
        engine.FindObjectOfType<GameManager>()->StartLevel();
        Frames(2);
    }
};

TEST_F(BotTest, TheFirstTargetSizeDependsOnTheLevel) {
    struct Case {
        int level;
        float lo, hi;
    } cases[] = {{1, 0.85f, 0.95f}, {2, 1.05f, 1.35f}, {7, 1.05f, 1.35f}};
    for (const auto& c : cases) {
        // The size and the interval are drawn at random, so each level is tried with eight seeds
        // and checked against a range. The level is written after the reset and before Boot, so
        // that the scene starts with it in place.
        for (std::uint32_t seed = 1; seed <= 8; ++seed) {
            eng::ResetProcessState();
            eng::Prefs::SetInt("level", c.level);
            Boot(seed);
            StartRace();
            EXPECT_GE(Bot().randomSize, c.lo);
            EXPECT_LE(Bot().randomSize, c.hi);
            EXPECT_GE(Bot()._interval, 12);
            EXPECT_LE(Bot()._interval, 17);
        }
    }
}

TEST_F(BotTest, LandingRedrawsTheTargetByRankAndTheLastPlatformLowersIt) {
    Boot();
    StartRace();
    BotScript& bot = Bot();
    // Rank 0 depends on the size before the draw: 1.2 is redrawn within 1.05 to 1.35, but 0.9
    // within 0.85 to 0.95. The higher ranks are tried from 0.9 only.
    struct Case {
        int rank;
        float before, lo, hi;
    } cases[] = {{0, 1.2f, 1.05f, 1.35f},
                 {0, 0.9f, 0.85f, 0.95f},
                 {1, 0.9f, 1.2f, 1.5f},
                 {2, 0.9f, 1.3f, 2.0f},
                 {5, 0.9f, 1.9f, 2.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rank);
        for (int i = 0; i < 10; ++i) {
            // Both inputs are set again on each pass, because RandomWhenRail overwrites randomSize
            // and the next draw would otherwise start from the last result.
            bot.rankDiffi = c.rank;
            bot.randomSize = c.before;
            bot.RandomWhenRail();
            EXPECT_GE(bot.randomSize, c.lo);
            EXPECT_LE(bot.randomSize, c.hi);
        }
    }
    // Ranks 2 and 3 lie on either side of the limit: with plat set, WhatToDo cuts 1.8 to 0.95 or
    // less for rank 2 and keeps it for rank 3. In both cases it clears plat and sets _diffi to 0.
    for (int rank : {2, 3}) {
        bot.rankDiffi = rank;
        bot.randomSize = 1.8f;
        bot.plat = &GameManager::Ennemy->transform();
        bot.WhatToDo();
        if (rank <= 2) {
            EXPECT_LE(bot.randomSize, 0.95f);
        } else {
            EXPECT_FLOAT_EQ(bot.randomSize, 1.8f);
        }
        EXPECT_FALSE(bot.plat);
        EXPECT_EQ(bot._diffi, 0);
    }
}

TEST_F(BotTest, LowRanksTakeTheFirstRingHighRanksTheNearest) {
    Boot();
    StartRace();
    BotScript& bot = Bot();
    auto& group = *engine.Find("Rings_2")->GetComponent<TorusManager>();
    group.chooseone = 2;
    group.SpawnThemAll();
    // Kept in child order, so front() is the group's first ring for this bot and back() its last.
    // At least two are needed, or the first and the nearest could be the same ring.
    std::vector<eng::Transform*> mine;
    for (eng::Transform* t : group.transform().Children()) {
        if (t->gameObject().CompareTag("CircleEnnemy")) mine.push_back(t);
    }
    ASSERT_GE(mine.size(), 2u);
    bot.torusSearch = &group.transform();
    // Stand right next to the last of its rings.
    GameManager::Ennemy->transform().SetPosition(mine.back()->Position() +
                                                 glm::vec3(0.2f, 0.8f, 0.0f));
    bot._diffi = 3;
    bot.rankDiffi = 0;
    EXPECT_EQ(bot.SearchCircle(), mine.front());
    bot.rankDiffi = 2;
    EXPECT_EQ(bot.SearchCircle(), mine.back());
    bot.torusSearch = nullptr;
    EXPECT_EQ(bot.SearchCircle(), nullptr);
}

TEST_F(BotTest, FreezingIsIdempotentAndReleasingRestoresTheAnimation) {
    Boot();
    StartRace();
    BotScript& bot = Bot();
    auto* animator = GameManager::Ennemy->Child(0)->GetComponent<eng::Animator>();
    // A speed other than 1 shows that the release brings back the saved value and not a default.
    animator->speed = 1.3f;
    bot.StopMovingBot(true, true);
    EXPECT_TRUE(bot.stop);
    EXPECT_TRUE(bot._frozen);
    EXPECT_EQ(animator->speed, 0.0f);
    bot.StopMovingBot(true, true);  // already frozen: the saved speed stays
    // Had the second freeze saved the speed again, it would have saved 0, and this release would
    // leave the animation standing.
    bot.StopMovingBot(false, false);
    EXPECT_FALSE(bot._frozen);
    EXPECT_FLOAT_EQ(animator->speed, 1.3f);
}

TEST_F(BotTest, WhileThePlayerIsDownBotsOnlyChaseRings) {
    Boot();
    StartRace();
    Frames(20);
    GameManager::Falled();
    BotScript& bot = Bot();
    ASSERT_TRUE(bot.fakeMovement);
    bot.randomSize = 0.1f;  // "big enough": a deciding bot would head for its ramp
    // Cleared after the fall, so a ramp found below can only come from the 40 frames that follow.
    bot._rampFound = nullptr;
    Frames(40);
    EXPECT_FALSE(bot._rampFound);
    GameManager::Revived();
    EXPECT_FALSE(bot.fakeMovement);
}

}  // namespace
