// The racer through real physics steps: steering, the size model, knock-backs.
#include <algorithm>
#include <cmath>
#include <set>

#include "content/prefabs.h"
#include "engine/base/process_state.h"
#include "engine/core/object_pool.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigidbody.h"
#include "game/economy/Collectables.h"
#include "game/flow/GameManager.h"
#include "game/racers/PlayerJoystickController.h"
#include "game/racers/PlayerMovement.h"
#include "game/rings/TorusLostScript.h"
#include "game/rings/TorusManager.h"
#include "game/rings/TorusScript.h"
#include "scene_fixture.h"

namespace {

// Checks racer behaviour by booting the playground scene, giving a racer a known size, place or
// flags, then either stepping frames or calling a PlayerMovement method directly, and reading the
// transform back. The racers come from GameManager's shared references, so the helpers need Boot
// to have loaded the scene. The joystick moves the player only after StartLevel, so that call
// comes before steering is measured. Sizes run from a floor of 0.6 to a limit of 2.15, and waits
// are counted in frames of 1/30 s.
class RacerTest : public GameSceneTest {
protected:
    // The base SetUp has to run first, because it prepares the engine that Boot then loads the
    // scene into.
    void SetUp() override {
        GameSceneTest::SetUp();
        Boot();
        Frames(10);  // the racers settle on the start platform
    }
    // Looked up on each call instead of being kept, so it follows GameManager's current racer when
    // a test boots a second time.
    PlayerMovement& Player() { return *GameManager::Player->GetComponent<PlayerMovement>(); }
    PlayerMovement& Bot() { return *GameManager::Ennemy->GetComponent<PlayerMovement>(); }
    glm::vec3 PlayerAt() { return GameManager::Player->transform().Position(); }
    void StartLevel() { engine.FindObjectOfType<GameManager>()->StartLevel(); }
    // Counts active rings only, so one that has gone back to the object pool does not add to the
    // number.
    int DroppedRingsInPlay() {
        int n = 0;
        for (auto* r : engine.FindObjectsOfType<TorusLostScript>())
            n += r->gameObject().ActiveInHierarchy();
        return n;
    }
};

TEST_F(RacerTest, TheJoystickMovesThePlayerAtEightUnitsASecondOnlyWhileTheLevelRuns) {
    engine.input().SetJoystick({1, 0});
    const glm::vec3 before = PlayerAt();
    Frames(30);
    EXPECT_NEAR(PlayerAt().x, before.x, 0.05f);  // before the start nothing happens

    StartLevel();
    struct Case {
        glm::vec2 stick;
        glm::vec3 dir;
    } cases[] = {{{0, 1}, {0, 0, 1}},
                 {{0.5f, 0.5f}, glm::normalize(glm::vec3(1, 0, 1))},
                 {{-0.2f, 0}, {-1, 0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stick.x);
        engine.input().SetJoystick(c.stick);
        // These frames let the new direction take hold, so the turn from the previous case stays
        // out of the measured half second.
        Frames(3);
        const glm::vec3 from = PlayerAt();
        Frames(15);  // half a second
        const glm::vec3 moved = PlayerAt() - from;
        // 15 frames at 1/30 s and 8 units a second give 4 units. The stick of length 0.2 must
        // cover the same distance as the full one: only its direction counts.
        EXPECT_NEAR(glm::length(glm::vec2(moved.x, moved.z)), 4.0f, 0.2f);  // halfway is full speed
        EXPECT_NEAR(glm::dot(glm::normalize(glm::vec3(moved.x, 0, moved.z)), c.dir), 1.0f, 1e-3f);
        EXPECT_NEAR(glm::dot(GameManager::Player->transform().Forward(), c.dir), 1.0f, 1e-3f);
    }
}

TEST_F(RacerTest, ReleasedThePlayerStandsStillAndKeepsItsFacing) {
    StartLevel();
    engine.input().SetJoystick({0, 1});
    Frames(10);
    const glm::quat facing = GameManager::Player->transform().Rotation();
    engine.input().SetJoystick({0, 0});
    Frames(3);
    // Measured three frames after the release, so any last movement from the held stick is not
    // taken for drift.
    const glm::vec3 at = PlayerAt();
    Frames(20);
    EXPECT_NEAR(glm::distance(PlayerAt(), at), 0.0f, 0.02f);
    // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1; abs
    // accepts both.
    EXPECT_NEAR(std::abs(glm::dot(GameManager::Player->transform().Rotation(), facing)), 1.0f,
                1e-4f);
}

TEST_F(RacerTest, AfterAnAdvertisementTheJoystickIsIgnoredUntilTheNextTouch) {
    StartLevel();
    auto* steering = GameManager::Player->GetComponent<PlayerJoystickController>();
    engine.input().SetJoystick({1, 0});
    // The injected stick stays pushed to the right, so the lack of movement afterwards comes from
    // this call and not from a released stick.
    steering->stopVirtual();
    Frames(2);
    const glm::vec3 at = PlayerAt();
    Frames(20);
    EXPECT_NEAR(PlayerAt().x, at.x, 0.02f);
    // A new touch: the on-screen joystick appears under it and is dragged right.
    Touch(eng::TouchPhase::Began, {300, 100});
    // Same height as the first touch, so the drag points purely right. Fifteen frames at full
    // speed would cover 4 units; the check for 1.5 leaves room for getting under way.
    Touch(eng::TouchPhase::Moved, {600, 100});
    Frames(15);
    EXPECT_FALSE(steering->resetPos);
    EXPECT_GT(PlayerAt().x, at.x + 1.5f);
}

// One ring adds 0.075, and the limit of 2.15 is tested before growing, not after: 2.1 is still
// below it and ends at 2.175, while 2.15 itself no longer grows. Inside a zone the size stays as
// it was.
TEST_F(RacerTest, RingsGrowTheRacerUpToOneStepPastTheLimitAndNotInsideAZone) {
    struct Case {
        float scale;
        bool zone;
        float expected;
    } cases[] = {
        {2.1f, false, 2.175f}, {2.15f, false, 2.15f}, {1.0f, true, 1.0f}, {0.6f, false, 0.675f}};
    auto& ring = engine.Instantiate(content::RingPrefab(), {0, 0, 40}, glm::quat(1, 0, 0, 0));
    ring.SetTag("CirclePlayer");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        Player().transform().SetLocalScale(glm::vec3(c.scale));
        Player().zone = c.zone;
        // Called directly and checked without running a frame, so the growth has to happen within
        // the call itself.
        Player().ProcessCollision(ring, true, false);
        EXPECT_FLOAT_EQ(Player().transform().LocalScale().x, c.expected);
        EXPECT_FLOAT_EQ(Player().transform().LocalScale().z, c.expected);
    }
    Player().zone = false;
    Player().transform().SetLocalScale(glm::vec3(1.0f));
    // A ring tagged CircleLost is worth half a step: 1.0 + 0.0375.
    auto& lost = engine.Instantiate(content::RingPrefab(), {0, 0, 42}, glm::quat(1, 0, 0, 0));
    lost.SetTag("CircleLost");
    Player().ProcessCollision(lost, true, false);
    EXPECT_FLOAT_EQ(Player().transform().LocalScale().x, 1.0375f);
}

TEST_F(RacerTest, ThePlayerAtTwoPointOneTakesItsOwnRingThroughThePhysicsStep) {
    StartLevel();
    // 25 frames are about 0.83 s, enough for the start rings to finish their 0.6 s grow-in before
    // one is picked.
    Frames(25);
    TorusScript* own = nullptr;
    for (auto* r : engine.Find("Rings_Start")->GetComponentsInChildren<TorusScript>()) {
        if (r->gameObject().CompareTag("CirclePlayer")) own = r;
    }
    ASSERT_NE(own, nullptr);
    const float gems = GameManager::CollectablesScr->score;
    // Every other ring out of the way, so this is the first ring the player meets.
    for (auto* r : engine.Find("Rings_Start")->GetComponentsInChildren<TorusScript>()) {
        if (r != own) r->GoDown();
    }
    Player().transform().SetLocalScale(glm::vec3(2.1f));
    const glm::vec3 at = own->transform().Position();
    // Three units short of the ring takes about 12 frames at 8 units a second, well within the 30
    // the loop allows.
    GameManager::Player->transform().SetPosition({at.x, 2.0f, at.z - 3.0f});
    engine.input().SetJoystick({0, 1});
    // A taken ring is moved under Junk, which ends the loop early. The check after it tells a
    // taken ring from a loop that ran out.
    for (int i = 0; i < 30 && own->transform().Parent() != GameManager::Junk.get(); ++i) Frames(1);
    EXPECT_EQ(own->transform().Parent(), GameManager::Junk.get());
    EXPECT_FLOAT_EQ(GameManager::CollectablesScr->score, gems + 1);
    EXPECT_FLOAT_EQ(Player().transform().LocalScale().x, 2.175f);
}

TEST_F(RacerTest, GatesClampToExactlyTheFloorAndTheLimit) {
    struct Case {
        float from, amount;
        bool mult, sub;
        float expected;
    } cases[] = {
        {0.8f, 5, false, true, 0.6f},   {1.0f, 2, false, true, 0.85f},
        {2.0f, 5, false, false, 2.15f}, {1.2f, 0, true, false, 2.15f},
        {0.7f, 0, true, false, 1.4f},   {0.65f, 1, false, true, 0.6f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        Player().transform().SetLocalScale(glm::vec3(c.from));
        Player().Gate(c.amount, c.mult, c.sub);
        // The zone flag is up while the size tween runs, which also keeps rings from growing the
        // racer in the meantime.
        EXPECT_TRUE(Player().zone);
        Frames(6);  // the 0.14 s tween and then some
        EXPECT_FALSE(Player().zone);
        const glm::vec3 s = Player().transform().LocalScale();
        EXPECT_FLOAT_EQ(s.x, c.expected);
        EXPECT_FLOAT_EQ(s.y, c.expected);
        EXPECT_FLOAT_EQ(s.z, c.expected);
    }
}

TEST_F(RacerTest, AGrowthThatOutlivesTheRacerComponentStillEndsOnTheBody) {
    // The size tween belongs to the transform; the racer component may go before it ends
    // (the podium removes parts of the racer), and its completion must then touch nothing.
    for (bool rainbow : {false, true}) {
        SCOPED_TRACE(rainbow);
        // Each pass starts from a fresh process state and scene, since the previous one destroyed
        // the player's racer component.
        eng::ResetProcessState();
        KiteflySdk::KFCallRecord::Enable(true);
        Boot();
        Frames(10);
        PlayerMovement& p = Player();
        p.transform().SetLocalScale(glm::vec3(1.0f));
        if (rainbow) {
            // The rainbow ring is worth five steps, 1.0 + 5 * 0.075 = 1.375; the gate below is
            // worth two, giving 1.15.
            auto& ring = engine.CreateObject("Rainbow");
            ring.SetTag("CircleRainbow");
            p.ProcessCollision(ring, true, false);
        } else {
            p.Gate(2, false, false);
        }
        // Taken before the component is destroyed, because p must not be used afterwards. The
        // transform stays with the game object.
        eng::Transform& body = p.transform();
        engine.Destroy(p);
        Frames(6);
        EXPECT_FLOAT_EQ(body.LocalScale().x, rainbow ? 1.375f : 1.15f);
    }
}

// A knock takes 0.3 off the size but stops at 0.6: 0.95 ends at 0.65, while 0.8 ends at 0.6 and
// not 0.5. The ring count follows the size before the hit, so 1.3 drops five and 1.5 drops six for
// the same loss.
TEST_F(RacerTest, AKnockBackDropsRingsBySizeAndNeverShrinksBelowTheFloor) {
    StartLevel();
    struct Case {
        float scale;
        int drops;
        float after;
    } cases[] = {{0.7f, 0, 0.6f}, {0.9f, 1, 0.6f}, {0.95f, 3, 0.65f},
                 {1.3f, 5, 1.0f}, {1.5f, 6, 1.2f}, {0.8f, 1, 0.6f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        // Rings dropped in the previous case would be counted again, so they go back to the pool
        // first.
        for (auto* r : engine.FindObjectsOfType<TorusLostScript>())
            eng::ObjectPool::Of(engine).Despawn(r->gameObject());
        PlayerMovement& bot = Bot();
        bot.Safe(false);
        bot.transform().SetLocalScale(glm::vec3(c.scale));
        bot.HitBack("Player");
        // No frame has run since HitBack, so the drops, the layer change and the disabled capsule
        // must all be in place when it returns. Only the shrink takes time.
        EXPECT_EQ(DroppedRingsInPlay(), c.drops);
        EXPECT_TRUE(bot.touched);
        EXPECT_EQ(bot.gameObject().layer(), engine.layers().IndexOf("HitBack"));
        EXPECT_FALSE(bot.capsuleHit->enabled());
        Frames(20);  // 0.1 s delay + 0.4 s shrink
        EXPECT_NEAR(bot.transform().LocalScale().x, c.after, 1e-5f);
    }
}

// On each axis the racer lands 3 units forward or 4 back. With _onlyBack set, which the even seeds
// do, z must be -4; the odd seeds leave both directions open.
TEST_F(RacerTest, TheKnockJumpGoesBackwardsInsideOnlyBackAndEitherWayElsewhere) {
    StartLevel();
    std::set<int> dxs, dzs;
    for (std::uint32_t seed = 1; seed <= 16; ++seed) {
        engine.random().Seed(seed);
        PlayerMovement& bot = Bot();
        bot.Safe(false);
        bot._onlyBack = seed % 2 == 0;
        bot.transform().SetPosition({0.0f, 0.8f, 6.0f});
        const glm::vec3 from = bot.transform().Position();
        bot.HitBack("Ennemy1");
        Frames(21);  // the 0.7 s jump ends exactly on its target
        const glm::vec3 d = bot.transform().Position() - from;
        // Rounding absorbs small float errors so that the landing offsets can be compared and
        // collected as whole numbers.
        const int dx = static_cast<int>(std::lround(d.x));
        const int dz = static_cast<int>(std::lround(d.z));
        EXPECT_TRUE(dx == 3 || dx == -4) << d.x;
        if (bot._onlyBack) {
            EXPECT_EQ(dz, -4);
        } else {
            EXPECT_TRUE(dz == 3 || dz == -4) << d.z;
            dzs.insert(dz);
        }
        dxs.insert(dx);
        bot._onlyBack = false;
    }
    // Both x offsets, and both z offsets for the free jumps, must turn up across the 16 seeds; a
    // jump stuck on one side would fail here.
    EXPECT_EQ(dxs.size(), 2u);
    EXPECT_EQ(dzs.size(), 2u);
}

// The racer is knocked only if it is strictly smaller: equal sizes do nothing. Even at 0.8 against
// 1.0, either the passed or the zone flag prevents it.
TEST_F(RacerTest, OnlyTheSmallerRacerIsKnockedAndOnlyWhenItMayBe) {
    StartLevel();
    PlayerMovement& a = Player();
    PlayerMovement& b = Bot();
    struct Case {
        float mine, theirs;
        bool passed, zone, knocked;
    } cases[] = {{1.0f, 1.0f, false, false, false},
                 {1.2f, 1.0f, false, false, false},
                 {0.8f, 1.0f, false, false, true},
                 {0.8f, 1.0f, true, false, false},
                 {0.8f, 1.0f, false, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mine);
        a.Safe(false);
        a.transform().SetLocalScale(glm::vec3(c.mine));
        b.transform().SetLocalScale(glm::vec3(c.theirs));
        a.passed = c.passed;
        a.zone = c.zone;
        a.ProcessCollision(b.gameObject(), true, false);
        EXPECT_EQ(a.touched, c.knocked);
        // Whether or not the knock happened, the other racer must not be left in allEntered after
        // the call.
        EXPECT_TRUE(std::none_of(a.allEntered.begin(), a.allEntered.end(),
                                 [&](const auto& r) { return r.get() == &b.gameObject(); }));
        a.zone = a.passed = false;
        // 25 frames outlast the 0.7 s jump, so a knock from one case does not run into the next.
        Frames(25);
    }
}

TEST_F(RacerTest, RespawnWithoutAKnownRespawnPointStaysPut) {
    PlayerMovement& p = Player();
    p._spawn = nullptr;
    p.transform().SetLocalScale(glm::vec3(1.2f));
    const glm::vec3 at = PlayerAt();
    p.YouFall();
    // Compared exactly, as no frame runs between the fall and the check and physics cannot have
    // moved the player.
    EXPECT_EQ(PlayerAt(), at);
    EXPECT_FLOAT_EQ(p.transform().LocalScale().x, 1.2f);
    // With a point known, a fall moves the racer there at the floor size.
    p._spawn = &engine.Find("Platform2")->transform().Child(0)->gameObject().transform();
    p.YouFall();
    EXPECT_EQ(PlayerAt(), p._spawn->Position());
    EXPECT_FLOAT_EQ(p.transform().LocalScale().x, 0.6f);
}

// The racer returns only when both x and z differ from the respawn point. An offset of (4, 0)
// shares z and stays put, (4, 6) differs on both and returns. The size drops to 0.6 only together
// with the move.
TEST_F(RacerTest, AFallReturnsToTheRespawnPointOnlyFromOffBothOfItsAxes) {
    PlayerMovement& p = Player();
    p._spawn = &engine.Find("Platform2")->transform().Child(0)->gameObject().transform();
    const glm::vec3 spawn = p._spawn->Position();
    const struct {
        float dx, dz;
        bool returns;
    } cases[] = {
        {0.0f, 6.0f, false}, {4.0f, 0.0f, false}, {4.0f, 6.0f, true}, {-3.0f, -2.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dz);
        const glm::vec3 from = spawn + glm::vec3(c.dx, 2.0f, c.dz);
        p.transform().SetPosition(from);
        p.transform().SetLocalScale(glm::vec3(1.2f));
        p.YouFall();
        EXPECT_EQ(PlayerAt(), c.returns ? spawn : from);
        EXPECT_FLOAT_EQ(p.transform().LocalScale().x, c.returns ? 0.6f : 1.2f);
    }
}

}  // namespace
