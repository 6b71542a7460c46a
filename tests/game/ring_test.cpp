// Ring groups and rings: dealing, who may take a ring, respawns, bans and hand-overs.
#include <map>
#include <set>

#include "content/prefabs.h"
#include "engine/base/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/render/mesh_renderer.h"
#include "game/economy/Collectables.h"
#include "game/flow/GameManager.h"
#include "game/rings/TorusManager.h"
#include "game/rings/TorusScript.h"
#include "scene_fixture.h"

namespace {

// Tests ring groups by building one on the second platform, dealing its rings to racers with
// SpawnThemAll, and then showing, taking or returning them by direct calls. A ring's _rand is the
// racer index it was dealt and _wich the racer's name, while the group's _nb holds the shares
// still to be dealt. Taking a ring moves it under Junk and gives its share back; when it returns
// to the group it draws a racer again. Tests that take rings show them first and let the grow-in
// finish.
class RingTest : public GameSceneTest {
protected:
    // The group gets its first frame here, but dealing is left to the test, which can seed the
    // random numbers or change _nb beforehand.
    TorusManager& Group(int rings, int chooseone) {
        auto* plat = engine.Find("Platform2");
        auto& g =
            content::MakeRingGroup(engine, *plat, "TestRings", {0, 0, 27}, rings, chooseone, false);
        Frames(1);  // the group's first frame
        return *g.GetComponent<TorusManager>();
    }
    // Reads the group's current children, so a ring that has been taken is missing from the list
    // until it returns.
    std::vector<TorusScript*> Rings(TorusManager& g) {
        std::vector<TorusScript*> out;
        for (eng::Transform* t : g.transform().Children())
            out.push_back(t->gameObject().GetComponent<TorusScript>());
        return out;
    }
    // Lets a test hand a racer's collider straight to OnTriggerEnter, without moving the racer
    // into the ring.
    eng::Collider& CapsuleOf(const eng::Ref<eng::GameObject>& racer) {
        return *racer->GetComponents<eng::CapsuleCollider>()[0];
    }
};

// Each racer gets the whole-number share and the remainder goes to random racers: 10 rings over 3
// give 3 each and one extra, 8 over 4 give 2 each and none.
TEST_F(RingTest, DealingGivesEveryRacerItsShareAndTheLeftOverRingsAtRandom) {
    Boot();
    struct Case {
        int rings, chooseone, each;
    } cases[] = {{10, 3, 3}, {7, 2, 3}, {8, 4, 2}, {5, 1, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rings) + " over " + std::to_string(c.chooseone));
        for (std::uint32_t seed = 1; seed <= 20; ++seed) {
            engine.random().Seed(seed);
            auto& g = Group(c.rings, c.chooseone);
            g.SpawnThemAll();
            std::map<int, int> perRacer;
            for (auto* r : Rings(g)) ++perRacer[r->_rand];
            int extra = 0;
            // A racer that was dealt nothing has no entry in the map, so this loop misses it. The
            // sum of extras then comes out too large and the check after the loop fails.
            for (const auto& [racer, n] : perRacer) {
                ASSERT_LT(racer, c.chooseone);
                ASSERT_GE(n, c.each);
                extra += n - c.each;
            }
            EXPECT_EQ(extra, c.rings - c.each * c.chooseone);
            for (int k = 0; k < c.chooseone; ++k) EXPECT_EQ(g._nb[static_cast<std::size_t>(k)], 0);
            engine.DestroyImmediate(g.gameObject());
        }
    }
}

TEST_F(RingTest, RingsStayInvisibleUntilTheirRacerArrives) {
    Boot();
    auto& g = Group(8, 4);
    g.SpawnThemAll();
    for (auto* r : Rings(g)) {
        EXPECT_EQ(r->transform().LocalScale(), glm::vec3(0.0f));
        EXPECT_FALSE(r->_mesh->enabled());
        EXPECT_FALSE(r->boxCollider->enabled());
    }
    // The arrival is announced to all rings, including those of other racers, which must ignore it
    // and stay hidden.
    for (auto* r : Rings(g)) r->ItsHere("Ennemy");
    Frames(30);  // longer than the 0.6 s grow-in
    for (auto* r : Rings(g)) {
        const bool mine = r->_wich == "Ennemy";
        EXPECT_EQ(r->_mesh->enabled(), mine);
        EXPECT_EQ(r->transform().LocalScale().x, mine ? 1.0f : 0.0f);
        // The tag combines Circle with the racer's name, such as CirclePlayer; PlayerMovement's
        // collision handling is driven by these tags.
        EXPECT_EQ(r->gameObject().tag(), "Circle" + r->_wich);
    }
}

TEST_F(RingTest, OnlyItsOwnRacerBelowFullSizeTakesARing) {
    Boot();
    engine.FindObjectOfType<GameManager>()->StartLevel();
    auto& g = Group(4, 1);  // every ring is the player's
    g.SpawnThemAll();
    // Shows the rings without waiting for a racer to arrive. The 20 frames that follow, about 0.67
    // s, cover the 0.6 s grow-in.
    for (auto* r : Rings(g)) r->HereDirect();
    Frames(20);
    // Listed once before anything is taken, because a taken ring leaves the group and would shift
    // the indexes of the rest.
    auto rings = Rings(g);
    auto* gems = GameManager::CollectablesScr.get();
    const float before = gems->score;

    rings[0]->OnTriggerEnter(CapsuleOf(GameManager::Ennemy));  // a bot: nothing
    GameManager::Player->transform().SetLocalScale(glm::vec3(2.15f));
    rings[1]->OnTriggerEnter(CapsuleOf(GameManager::Player));  // full size: nothing
    EXPECT_FLOAT_EQ(gems->score, before);
    EXPECT_EQ(rings[0]->transform().Parent(), &g.transform());
    EXPECT_EQ(rings[1]->transform().Parent(), &g.transform());

    GameManager::Player->transform().SetLocalScale(glm::vec3(2.1f));
    rings[2]->OnTriggerEnter(CapsuleOf(GameManager::Player));
    EXPECT_FLOAT_EQ(gems->score, before + 1);
    EXPECT_EQ(rings[2]->transform().Parent(), GameManager::Junk.get());
    // Dealing had brought this share down to 0, so the taken ring is what raises it to 1.
    EXPECT_EQ(g._nb[0], 1);  // its share is back in the pool
}

TEST_F(RingTest, ATakenRingComesBackAfterFourFiveOrSixWholeSeconds) {
    Boot();
    engine.FindObjectOfType<GameManager>()->StartLevel();
    std::set<int> seen;
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        engine.random().Seed(seed);
        auto& g = Group(3, 1);
        g.SpawnThemAll();
        auto* ring = Rings(g)[0];
        ring->HereDirect();
        Frames(20);
        // Well below full size, so the player is able to take the ring.
        GameManager::Player->transform().SetLocalScale(glm::vec3(0.6f));
        ring->OnTriggerEnter(CapsuleOf(GameManager::Player));
        const double taken = engine.time().SceneTime();
        int frames = 0;
        // 300 frames are 10 s, more than the longest wait of 6 s, so a ring that never returns
        // fails the test instead of hanging it.
        while (ring->transform().Parent() != &g.transform() && frames < 300) {
            Frames(1);
            ++frames;
        }
        const double waited = engine.time().SceneTime() - taken;
        const int whole = static_cast<int>(std::lround(waited));
        EXPECT_TRUE(whole == 4 || whole == 5 || whole == 6) << waited;
        // The return can only be seen at the end of a frame, so the measured wait may be off by up
        // to one frame.
        EXPECT_NEAR(waited, whole, kFrame + 1e-6);
        seen.insert(whole);
        engine.DestroyImmediate(g.gameObject());
        engine.DestroyImmediate(ring->gameObject());
    }
    EXPECT_GE(seen.size(), 2u);
}

TEST_F(RingTest, BansAndHandOversDecideTheRacerOfAReturningRing) {
    Boot();
    engine.FindObjectOfType<GameManager>()->StartLevel();
    GameManager::Player->transform().SetLocalScale(glm::vec3(0.6f));
    // After DeleteIt a ring that comes back never takes the player: a drawn 0 becomes 1 to 3.
    std::set<int> substitutes;
    for (std::uint32_t seed = 1; seed <= 10; ++seed) {
        engine.random().Seed(seed);
        auto& g = Group(1, 1);  // the draw can only give the player
        g.SpawnThemAll();
        auto* ring = Rings(g)[0];
        ring->HereDirect();
        // Sets the ban before the ring is taken, so it is already in force when the ring returns
        // and draws again.
        ring->DeleteIt();
        Frames(20);
        ring->OnTriggerEnter(CapsuleOf(GameManager::Player));
        // 182 frames are just over 6 s, so even the longest wait has ended whichever delay was
        // drawn.
        Frames(6 * 30 + 2);
        ASSERT_EQ(ring->transform().Parent(), &g.transform());
        EXPECT_GE(ring->_rand, 1);
        EXPECT_LE(ring->_rand, 3);
        substitutes.insert(ring->_rand);
        engine.DestroyImmediate(g.gameObject());
    }
    EXPECT_GE(substitutes.size(), 2u);  // a fresh draw on every return

    // A ring handed over with ThisIsDead(1, 0) that draws 1 takes 0 instead.
    auto& g = Group(4, 4);
    g.SpawnThemAll();
    auto* ring = Rings(g)[0];
    ring->ThisIsDead(1, 0);
    // Only racer 1 has shares left, so the draw in GoUp must give 1, which the hand-over then
    // turns into 0.
    g._nb = {0, 3, 0, 0, 0};
    ring->GoUp();
    EXPECT_EQ(ring->_rand, 0);
    EXPECT_EQ(ring->gameObject().tag(), "CirclePlayer");
}

// With no share left for its three racers, the group must still return an index from 0 to 2 on
// each call and must not push the shares below zero.
TEST_F(RingTest, AnEmptyPoolStillAnswersWithoutTakingAShare) {
    Boot();
    auto& g = Group(4, 3);
    g._nb = {0, 0, 0, 7, 7};  // shares beyond chooseone are never read
    for (int i = 0; i < 50; ++i) {
        const int k = g.WhatColorNow();
        EXPECT_GE(k, 0);
        EXPECT_LT(k, 3);
    }
    EXPECT_EQ(g._nb[0] + g._nb[1] + g._nb[2], 0);
}

TEST_F(RingTest, AGroupOutsideOneToFourIsClampedAndReportedOnce) {
    Boot();
    for (int bad : {0, 7, -2}) {
        SCOPED_TRACE(bad);
        // Cleared for each value, so the count below covers this group alone. Three frames and a
        // deal follow, which shows the error is not repeated.
        eng::Log::Clear();
        auto* plat = engine.Find("Platform2");
        auto& obj = content::MakeRingGroup(engine, *plat, "Bad", {0, 0, 27}, 6, bad, false);
        auto& g = *obj.GetComponent<TorusManager>();
        Frames(3);
        EXPECT_GE(g.chooseone, 1);
        EXPECT_LE(g.chooseone, 4);
        g.SpawnThemAll();  // ends
        EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error), 1u);
        engine.DestroyImmediate(obj);
    }
}

TEST_F(RingTest, StartPlatformRingsAreDealtAndShownWhenTheRaceStarts) {
    Boot();
    auto* start = engine.Find("Rings_Start")->GetComponent<TorusManager>();
    auto rings = Rings(*start);
    EXPECT_FALSE(rings[0]->_here);
    // Starts the race with a real tap instead of calling StartLevel, so the path from touch to
    // dealt rings is covered too.
    Tap({600, 896});
    Frames(25);
    for (auto* r : rings) {
        EXPECT_TRUE(r->_here);
        EXPECT_TRUE(r->_mesh->enabled());
        EXPECT_TRUE(r->boxCollider->enabled());
    }
    // The second platform's rings wait for their racers.
    for (auto* r : Rings(*engine.Find("Rings_2")->GetComponent<TorusManager>()))
        EXPECT_FALSE(r->_here);
}

}  // namespace
