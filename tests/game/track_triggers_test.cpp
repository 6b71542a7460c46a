// The small track triggers through the physics and the frame loop: trampolines throw any racer
// to their landing point, bounce once per racer and take its trail colour; springs, checkpoints,
// confetti and pickups answer the player only; stars pop in one after another; falling pieces
// fall only once a "Deleter" reaches them; the bar builder cuts its bar into even pieces; the
// free-hat preview shows one of the last four hats.
#include <algorithm>
#include <map>
#include <set>

#include "content/track_prefabs.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/object_pool.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/haptics.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/image.h"
#include "game/flow/GameManager.h"
#include "game/racers/PlayerMovement.h"
#include "game/track/CheckPoint.h"
#include "game/track/ConfettiTrigger.h"
#include "game/track/CyParts.h"
#include "game/track/FlashScript.h"
#include "game/track/FreeHead.h"
#include "game/track/GoDown.h"
#include "game/track/JumpAnim.h"
#include "game/track/StarLightUp.h"
#include "game/track/TrampoScript.h"
#include "track_fixture.h"

namespace {

// Each test starts with the race running, builds its elements around kX and teleports racers into
// them. A teleport by itself triggers nothing: the physics only sees the new position on the next
// frame, so moves are followed by Frames or RunUntil before anything is checked.
class TriggerTest : public TrackRaceTest {
protected:
    static constexpr glm::vec3 kFromAt{kX, 0.0f, 0.0f};  // a floor from z -8 to 8
    static constexpr glm::vec3 kToAt{kX, 0.0f, 26.0f};   // the next one, from z 18
    // The trampoline stands on the first floor, which ends at z 8, and the landing point lies 3
    // past the near edge of the second, at z 18. The 10 units between have no floor, so a racer
    // reaches "To" only by being thrown.
    static constexpr glm::vec3 kTrampolineAt{kX, 0.0f, 3.0f};
    static constexpr glm::vec3 kLanding{kX, 1.0f, 21.0f};

    // Two bare floors, a trampoline on the first throwing onto the second, and the navigation
    // mesh over both, as a course has.
    TrampoScript& TrampolineStretch() {
        // Both floors must exist before BuildNavMesh runs. The trampoline is placed after it and
        // so has no part in the mesh.
        PlacePlatform("From", BareFloor(), kFromAt);
        PlacePlatform("To", BareFloor(), kToAt);
        auto& nav = engine.CreateObject("TestNav").AddComponent<eng::NavMeshSurface>();
        nav.include = [](const eng::GameObject& o) { return o.CompareTag("Sol"); };
        nav.BuildNavMesh();
        // BuildTrampoline takes the throw as an offset from the trampoline, not as a world
        // position: here (0, 1, 18).
        auto& o = Place(
            "Trampoline",
            [](eng::GameObject& r) { content::BuildTrampoline(r, kLanding - kTrampolineAt); },
            kTrampolineAt);
        Frames(1);
        return *o.GetComponent<TrampoScript>();
    }
    // The racer comes onto the trampoline: the player dropped from above it, a bot walked there
    // by its navigation agent.
    void SendOnto(eng::GameObject& racer, glm::vec3 at) {
        // Racers are told apart by address. The player's branch returns early, because only bots
        // are steered by an agent.
        if (&racer == &Player()) {
            PutOnFloor(racer, at.x, at.z, 0.6f);
            // This replaces the position PutOnFloor has just set, so for the player that call
            // matters only for its scale.
            racer.transform().SetPosition(at + glm::vec3(0.0f, 2.5f, 0.0f));
            return;
        }
        // The bot starts 6 behind the target, at z -3 for the trampoline, still on the first
        // floor. It gets ten frames to settle before its agent takes over.
        PutOnFloor(racer, at.x, at.z - 6.0f, 0.6f);
        Frames(10);
        auto* agent = racer.GetComponent<eng::NavMeshAgent>();
        // A failed ASSERT here leaves only this helper, not the test that called it, so callers
        // must check HasFatalFailure afterwards.
        ASSERT_NE(agent, nullptr);
        agent->SetEnabled(true);
        ASSERT_TRUE(agent->SetDestination(at));
    }
    static glm::vec4 Colour(eng::MeshRenderer& r) { return r.material().color(); }
    // Counts over the whole list of started sounds, not since the last call. An exact expected
    // number therefore needs a list that was empty when the scenario began.
    int Count(const std::string& sound) const {
        const auto& s = eng::Audio::Started();
        return static_cast<int>(std::count(s.begin(), s.end(), sound));
    }
};

TEST_F(TriggerTest, AnyRacerOnATrampolineIsThrownToItsLandingAndBouncesAndPaintsIt) {
    for (int who : {0, 1, 3}) {  // the player, the first bot, the last bot
        SCOPED_TRACE(who);
        // Every round starts over, even the first, which SetUp has already booted. The bot rounds
        // expect no "jump" at all, so the player's sound must not carry over. Scene references are
        // taken inside the loop because each round builds its own scene.
        eng::ResetProcessState();
        BootRace();
        TrampoScript& t = TrampolineStretch();
        eng::GameObject& racer = who == 0 ? Player() : Bot(who - 1);
        PlayerMovement& pm = Movement(racer);
        const eng::Color32 trail = pm.myOut;
        // With a white trail the colour checks at the end could not tell a painted part from one
        // that is simply white.
        ASSERT_NE(trail, (eng::Color32{255, 255, 255, 255}));
        // The size is read before anyone touches the trampoline; the height of the bounce and the
        // return to rest are both measured against it.
        const float rest = t.trampo->LocalScale().x;
        SendOnto(racer, kTrampolineAt);
        if (HasFatalFailure()) return;

        // The wait is long because a bot first has to walk 6 units, while the player only drops.
        ASSERT_TRUE(RunUntil([&] { return pm._trampo; }, 150)) << "never thrown";
        // Heard once for the player (its two colliders enter together), never for a bot.
        EXPECT_EQ(Count("jump"), who == 0 ? 1 : 0);
        EXPECT_EQ(t._outl, trail);
        float highest = rest;
        // The condition also does the measuring: RunUntil asks it before each frame and after the
        // last, so the largest scale is sampled on every frame of the flight. Landing needs both
        // the throw to be over and "To" underfoot; either alone could hold too early.
        bool landed = RunUntil(
            [&] {
                highest = std::max(highest, t.trampo->LocalScale().x);
                return !pm._trampo && StandsOn(pm, "To");
            },
            150);
        EXPECT_TRUE(landed);
        const glm::vec3 p = racer.transform().Position();
        EXPECT_NEAR(p.x, kLanding.x, 1.0f);
        EXPECT_NEAR(p.z, kLanding.z, 1.5f);
        // One bounce up by half and back, and both painted parts in the racer's trail colour.
        EXPECT_NEAR(highest, rest + 0.5f, 0.05f);
        EXPECT_FLOAT_EQ(t.trampo->LocalScale().x, rest);
        // The material holds float colours, so they are turned back into 8-bit ones to be compared
        // exactly with the trail.
        EXPECT_EQ(eng::Color32::FromFloat(Colour(*t.border)), trail);
        EXPECT_EQ(eng::Color32::FromFloat(Colour(*t.bounce)), trail);
    }
}

TEST_F(TriggerTest, RacersLandingOneRightAfterAnotherLeaveTheTrampolineItsOwnSize) {
    TrampoScript& t = TrampolineStretch();
    const float rest = t.trampo->LocalScale().x;
    for (int i = 0; i < 3; ++i) {
        eng::GameObject& bot = Bot(i);
        // The three bots come down side by side at x 39, 40 and 41, so they share the trampoline
        // without being dropped into one another.
        PutOnFloor(bot, kTrampolineAt.x - 1.0f + static_cast<float>(i), kTrampolineAt.z, 0.6f);
        bot.transform().SetPosition(bot.transform().Position() + glm::vec3(0.0f, 2.0f, 0.0f));
        Frames(2);  // each comes down while the last one's bounce still plays
    }
    float highest = rest;
    // The condition never holds, so this runs all 40 frames and serves only to sample the scale;
    // the result is ignored on purpose.
    RunUntil(
        [&] {
            highest = std::max(highest, t.trampo->LocalScale().x);
            return false;
        },
        40);
    EXPECT_EQ(Count("jump"), 0);  // bots' throws are not heard
    // If a new bounce started from the already swollen size, three in a row would add up beyond
    // half a unit. The small margin covers float rounding only.
    EXPECT_LE(highest, rest + 0.5f + 1e-4f);
    EXPECT_FLOAT_EQ(t.trampo->LocalScale().x, rest);
    // The last racer's colour stays.
    EXPECT_EQ(t._outl, Movement(Bot(2)).myOut);
}

TEST_F(TriggerTest, ThreeStarsPopAThirdOfASecondApartEachWithATapAndReplayWhenShownAgain) {
    PlacePlatform("Floor", BareFloor(), kFromAt);
    auto& o = Place(
        "Stars", [](eng::GameObject& r) { content::BuildStarRow(r); }, kFromAt);
    Frames(1);
    eng::GameObject& row = *o.Child(0);
    EXPECT_FALSE(row.ActiveSelf());
    std::vector<StarLightUp*> stars;
    for (int i = 0; i < 3; ++i) stars.push_back(row.Child(i)->GetComponent<StarLightUp>());
    for (StarLightUp* s : stars) ASSERT_NE(s, nullptr);

    // The first showing comes from the player entering the trigger, the second from switching the
    // row off and on with no frame between. The same checks then prove that activation alone
    // replays the whole sequence.
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        if (showing == 0) {
            PutOnFloor(Player(), kX, -4.0f, 0.6f);
            Frames(3);
            StepTo(Player(), kX, 0.0f);  // into the row's trigger: it shows
        } else {
            row.SetActive(false);
            row.SetActive(true);
        }
        std::map<int, float> popped;  // star -> seconds after the row showed
        std::vector<float> taps;
        // Read after the row is set to show but before a frame runs, so only taps from this
        // showing are counted.
        int medium = eng::Haptics::MediumCount();
        // A negative value means the row has not been seen active yet. The clock becomes 0 on the
        // first frame it is, then grows by kFrame, so the delay before the trigger fires does not
        // shift the star times.
        float t = -1.0f;
        for (int frame = 0; frame < 60; ++frame) {
            Frames(1);
            if (!row.ActiveInHierarchy()) continue;
            t = t < 0.0f ? 0.0f : t + kFrame;
            for (int i = 0; i < 3; ++i) {
                // A star counts as popped the first time its scale is above zero. On the second
                // showing this works only if the stars have gone back to zero, otherwise all three
                // would be recorded at time 0.
                if (!popped.contains(i) && stars[i]->transform().LocalScale().x > 0.0f)
                    popped[i] = t;
            }
            // One entry is added per tap, so two taps in the same frame would give two equal times
            // and fail the spacing check.
            for (; medium < eng::Haptics::MediumCount(); ++medium) taps.push_back(t);
        }
        ASSERT_EQ(popped.size(), 3u);
        ASSERT_EQ(taps.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            // The expected times are 0, 0.35 and 0.70 seconds. One frame of tolerance is needed
            // because the state is only seen at whole frames.
            EXPECT_NEAR(popped[i], 0.35f * static_cast<float>(i), kFrame + 1e-4f) << "star " << i;
            EXPECT_NEAR(taps[static_cast<std::size_t>(i)], popped[i], kFrame + 1e-4f);
            EXPECT_FLOAT_EQ(stars[i]->transform().LocalScale().x, StarLightUp::kPoppedScale);
            EXPECT_TRUE(stars[i]->ps->ActiveSelf());
        }
    }
}

TEST_F(TriggerTest, ABarBuilderCutsItsBarIntoPiecesPointSixOfItsLengthLong) {
    // The piece scale is 0.6 / zScale, and the pieces sit 2 * pieceScale apart from -1 +
    // pieceScale upwards. For 1.5 that gives scale 0.4, a first piece at -0.6 and steps of 0.8. A
    // bar of 2.5 piece lengths gets three pieces, so a remainder still earns a whole one.
    const struct {
        float zScale;
        std::vector<float> heights;  // the pieces' local y, from the bar's start
        float pieceScale;
    } cases[] = {
        {1.5f, {-0.6f, 0.2f, 1.0f}, 0.4f},
        {0.6f, {0.0f}, 1.0f},
        {1.2f, {-0.5f, 0.5f}, 0.5f},  // exactly two pieces long: no third
        {3.0f, {-0.8f, -0.4f, 0.0f, 0.4f, 0.8f}, 0.2f},
        {0.0f, {}, 0.0f},  // no length: nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zScale);
        eng::Transform* parts = nullptr;
        auto& o = Place("Bar",
                        [&](eng::GameObject& r) {
                            // The scale and the two fields are set inside the build callback
                            // because the builder needs them when the element sets itself up. No
                            // frame is run afterwards: the pieces must be there as soon as Place
                            // returns.
                            r.transform().SetLocalScale({1.0f, 1.0f, c.zScale});
                            parts = &r.AddChild("Parts").transform();
                            auto& b = r.AddComponent<CyParts>();
                            b.dadParts = parts;
                            b.cyPartsOb = &content::BarPiecePrefab();
                        },
                        {kX, 0.0f, 0.0f});
        const auto& builder = *o.GetComponent<CyParts>();
        ASSERT_EQ(parts->ChildCount(), static_cast<int>(c.heights.size()));
        EXPECT_EQ(builder.Built(), static_cast<int>(c.heights.size()));
        for (std::size_t k = 0; k < c.heights.size(); ++k) {
            const eng::Transform& piece = *parts->Child(static_cast<int>(k));
            EXPECT_NEAR(piece.LocalPosition().y, c.heights[k], 1e-5f) << k;
            EXPECT_NEAR(piece.LocalScale().y, c.pieceScale, 1e-6f);
            EXPECT_EQ(piece.LocalScale().x, 1.0f);
            EXPECT_TRUE(eng::ObjectPool::Of(engine).IsPooled(piece.gameObject()));
        }
        // The zero-length bar has no piece length to derive a spacing from, so its spacing is left
        // unchecked.
        if (!c.heights.empty()) {
            EXPECT_NEAR(builder.space, 2.0f * c.pieceScale, 1e-6f);
        }
        // All the bars use the same spot and name, so each is removed before the next is built.
        engine.DestroyImmediate(o);
    }
}

TEST_F(TriggerTest, PiecesFallOnlyOnceTheDeleterReachesThemAndAreGoneUnderMinusTen) {
    PlacePlatform("Floor", BareFloor(), kFromAt);
    // A piece no "Deleter" ever reaches, between the racers' feet.
    auto& alone = Place("Alone",
                        [](eng::GameObject& r) {
                            // Kinematic, so gravity cannot move it. Any movement found at the end
                            // of the test would have to come from GoDown itself.
                            r.AddComponent<eng::Rigidbody>().SetKinematic(true);
                            auto& box = r.AddComponent<eng::BoxCollider>();
                            box.isTrigger = true;
                            r.AddComponent<GoDown>();
                        },
                        {kX + 2.0f, 0.3f, 0.0f});
    for (bool xrotate : {false, true}) {
        SCOPED_TRACE(xrotate);
        // The second row stands 8 further along z, at 2 instead of -6, clear of the first.
        const glm::vec3 at{kX - 7.5f, 0.0f, -6.0f + (xrotate ? 8.0f : 0.0f)};
        content::FallingPiecesLayout layout;
        layout.count = 3;
        layout.xrotate = xrotate;
        layout.delay = 0.5f;
        layout.seconds = 1.5f;
        auto& row = Place(
            "Row", [&](eng::GameObject& r) { content::BuildFallingPieces(r, layout); }, at);
        std::vector<GoDown*> pieces;
        for (eng::Transform* t : row.Child(0)->transform().Children())
            pieces.push_back(t->gameObject().GetComponent<GoDown>());
        ASSERT_EQ(pieces.size(), 3u);
        std::vector<glm::vec3> start;
        for (GoDown* p : pieces) start.push_back(p->transform().Position());

        // Before the sweep reaches them nothing moves.
        Frames(12);
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(pieces[k]->transform().Position(), start[k]);
            EXPECT_FALSE(pieces[k]->_deleted);
        }
        // They go one after another, down and forward, tumbling about their own axis.
        std::vector<int> fellAt(3, -1);
        // Each entry keeps the first frame on which its piece was seen falling, with -1 for not
        // yet. The loop ends as soon as the last piece goes, so the first ones are still near the
        // start of their fall when they are measured.
        for (int frame = 0; frame < 120 && fellAt[2] < 0; ++frame) {
            Frames(1);
            for (std::size_t k = 0; k < 3; ++k) {
                if (fellAt[k] < 0 && pieces[k]->_deleted) fellAt[k] = frame;
            }
        }
        ASSERT_GE(fellAt[2], 0);
        EXPECT_LT(fellAt[0], fellAt[1]);
        EXPECT_LT(fellAt[1], fellAt[2]);
        Frames(10);
        const eng::Transform& first = pieces[0]->transform();
        const glm::vec3 moved = first.Position() - start[0];
        EXPECT_LT(moved.y, -0.5f);
        // Forward and downward travel are equal, so the path slopes at 45 degrees.
        EXPECT_NEAR(moved.z, -moved.y, 1e-3f);
        EXPECT_NEAR(moved.x, 0.0f, 1e-4f);
        // Turning the up axis shows which axis the piece tumbles about. A turn about x keeps the
        // result's x at 0 and moves its z; a turn about z does the reverse. More than 0.3 means a
        // tilt of at least about 17 degrees.
        const glm::vec3 turned = first.LocalRotation() * glm::vec3(0.0f, 1.0f, 0.0f);
        if (xrotate) {
            EXPECT_NEAR(turned.x, 0.0f, 1e-4f);
            EXPECT_GT(std::abs(turned.z), 0.3f);
        } else {
            EXPECT_NEAR(turned.z, 0.0f, 1e-4f);
            EXPECT_GT(std::abs(turned.x), 0.3f);
        }
        // From 0.25 under the floor's top to under -10 at 3 a second: within 4 s.
        EXPECT_TRUE(RunUntil([&] { return !pieces[2]->gameObject().ActiveSelf(); }, 150));
        // The earlier pieces were hidden some frames before the last one. Finding them still
        // within 0.2 of the limit shows that they stopped moving once hidden, and their flag is
        // cleared again.
        for (GoDown* p : pieces) {
            EXPECT_FALSE(p->gameObject().ActiveSelf());
            EXPECT_FALSE(p->_deleted);
            EXPECT_LT(p->transform().Position().y, GoDown::kGoneBelow);
            EXPECT_GT(p->transform().Position().y, GoDown::kGoneBelow - 0.2f);
        }
    }
    EXPECT_EQ(alone.transform().Position(), glm::vec3(kX + 2.0f, 0.3f, 0.0f));
    EXPECT_TRUE(alone.ActiveSelf());
    EXPECT_FALSE(alone.GetComponent<GoDown>()->_deleted);
}

TEST_F(TriggerTest, TheCheckpointCheersThePlayerAndItsFlagsSwingUpAndSettle) {
    PlacePlatform("Floor", BareFloor(), kFromAt);
    auto& o = Place("Checkpoint", [](eng::GameObject& r) { content::BuildCheckpoint(r); },
                    {kX, 0.0f, 2.0f});
    Frames(1);
    CheckPoint& c = *o.GetComponent<CheckPoint>();
    // The absolute value is needed because a quaternion and its negative are the same rotation. A
    // dot product above 0.9999 allows a difference of about 1.6 degrees.
    auto sameTurn = [](const eng::Transform& t, glm::vec3 euler) {
        return std::abs(glm::dot(t.Rotation(), eng::QuatFromEuler(euler))) > 0.9999f;
    };
    EXPECT_TRUE(sameTurn(*c.flagL, {0.0f, 0.0f, 180.0f}));
    EXPECT_TRUE(sameTurn(*c.flagR, {0.0f, 180.0f, 180.0f}));
    auto* cheer = Player().Child(0)->GetComponent<eng::Animator>();
    ASSERT_NE(cheer, nullptr);

    // A bot runs through: nothing.
    PutOnFloor(Bot(0), kX - 3.0f, -2.0f, 0.6f);
    Frames(3);
    StepTo(Bot(0), kX - 3.0f, 2.0f);
    Frames(20);
    EXPECT_FALSE(c._check);
    EXPECT_TRUE(sameTurn(*c.flagL, {0.0f, 0.0f, 180.0f}));

    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        PutOnFloor(Player(), kX + 2.0f, -2.0f, 0.6f);
        Frames(3);
        // Without this, a cheer left over from the first pass would satisfy the wait below at
        // once, and the second pass would prove nothing.
        ASSERT_FALSE(cheer->IsInState("victory"));
        StepTo(Player(), kX + 2.0f, 2.0f);
        ASSERT_TRUE(RunUntil([&] { return cheer->IsInState("victory"); }, 3));
        EXPECT_TRUE(c._check);
        // Both flags swing the same way, the right one too, and come to rest upright.
        Frames(6);
        // Checked on the first pass only, where the flags are known to start at 180. Strictly
        // between 1 and 179 means they are caught in mid-swing, neither still hanging nor already
        // up.
        if (pass == 0) {
            EXPECT_GT(c._currentRotation.z, 1.0f);
            EXPECT_LT(c._currentRotation.z, 179.0f);
            EXPECT_FLOAT_EQ(c._currentRotation.z, c._currentRotation2.z);
        }
        ASSERT_TRUE(RunUntil([&] { return c.Settled(); }, 90));
        EXPECT_TRUE(sameTurn(*c.flagL, {0.0f, 0.0f, 0.0f}));
        EXPECT_TRUE(sameTurn(*c.flagR, {0.0f, 180.0f, 0.0f}));
        PutOnFloor(Player(), kX + 2.0f, -5.0f, 0.6f);  // out, for the next pass
        Frames(30);
    }
}

TEST_F(TriggerTest, SpringsConfettiAndPickupsAnswerThePlayerOnly) {
    PlacePlatform("Floor", BareFloor(), kFromAt);
    auto& springObject =
        Place("Spring", [](eng::GameObject& r) { content::BuildSpring(r); }, {kX - 4.0f, 0, 2});
    auto& confettiObject =
        Place("Confetti", [](eng::GameObject& r) { content::BuildConfetti(r, 4.0f); }, {kX, 0, 2});
    auto& pickupObject =
        Place("Pickup", [](eng::GameObject& r) { content::BuildSpinningPickup(r); },
              {kX + 4.0f, 1.2f, 2});
    Frames(1);
    auto& spring = *springObject.GetComponent<JumpAnim>();
    auto& confetti = *confettiObject.GetComponent<ConfettiTrigger>();
    auto& pickup = *pickupObject.GetComponent<FlashScript>();
    ASSERT_TRUE(spring._ressort);
    const glm::quat turn0 = pickup.transform().Rotation();

    // Through all three, a bot first, then the player.
    auto runThrough = [&](eng::GameObject& racer) {
        // At each element the racer stands in front at z -2, is moved into it at z 2, then set
        // back at z -5, so every trigger is both entered and left before the next one.
        for (float x : {-4.0f, 0.0f, 4.0f}) {
            PutOnFloor(racer, kX + x, -2.0f, 0.6f);
            Frames(3);
            StepTo(racer, kX + x, 2.0f);
            Frames(4);
            PutOnFloor(racer, kX + x, -5.0f, 0.6f);
            Frames(2);
        }
    };
    const int light = eng::Haptics::LightCount();
    const int medium = eng::Haptics::MediumCount();
    runThrough(Bot(1));
    EXPECT_TRUE(spring._ressort->IsInState("idle"));
    EXPECT_TRUE(spring.particle->ActiveSelf());
    EXPECT_FALSE(confetti.confettiL->ActiveSelf());
    EXPECT_TRUE(pickupObject.ActiveSelf());
    EXPECT_EQ(eng::Haptics::LightCount(), light);

    // The pickup keeps turning, a whole turn every 5 s.
    EXPECT_LT(std::abs(glm::dot(pickup.transform().Rotation(), turn0)), 0.9999f);

    runThrough(Player());
    EXPECT_FALSE(spring.particle->ActiveSelf());
    EXPECT_TRUE(confetti.confettiL->ActiveSelf());
    EXPECT_TRUE(confetti.confettiR->ActiveSelf());
    // Both counters were read before the bot's run, so exactly one more of each also shows that
    // the bot caused no medium tap.
    EXPECT_EQ(eng::Haptics::LightCount(), light + 1);
    EXPECT_FALSE(pickupObject.ActiveSelf());
    EXPECT_EQ(eng::Haptics::MediumCount(), medium + 1);
    // Its splash is left under the junk holder, just above where it was.
    ASSERT_TRUE(GameManager::Junk);
    const eng::GameObject* splash = nullptr;
    for (eng::Transform* t : GameManager::Junk->Children()) {
        // Matched by the start of the name only, so a copy whose name carries a suffix is still
        // found.
        if (t->gameObject().name().starts_with("PickupSplash")) splash = &t->gameObject();
    }
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(eng::ObjectPool::Of(engine).IsPooled(*splash));
    EXPECT_NEAR(splash->transform().Position().y, 1.2f + FlashScript::kSplashRise, 1e-4f);
}

TEST_F(TriggerTest, TheSpringPlaysItsJumpEveryTimeThePlayerRunsOverIt) {
    PlacePlatform("Floor", BareFloor(), kFromAt);
    auto& o = Place("Spring", [](eng::GameObject& r) { content::BuildSpring(r); }, {kX, 0, 2});
    Frames(1);
    auto& anim = *o.GetComponent<JumpAnim>()->_ressort;
    const eng::Transform& coil = o.Child(1)->transform();  // squeezed by the animation
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        PutOnFloor(Player(), kX, -2.0f, 0.6f);
        Frames(3);
        StepTo(Player(), kX, 2.0f);
        // The step must start the jump within three frames. The wait for idle further down is just
        // as necessary: without it the second run could be satisfied by the first run's jump.
        ASSERT_TRUE(RunUntil([&] { return anim.IsInState("jump"); }, 3));
        Frames(3);
        EXPECT_LT(coil.LocalScale().y, 0.9f);  // squeezed
        ASSERT_TRUE(RunUntil([&] { return anim.IsInState("idle"); }, 30));
        EXPECT_FLOAT_EQ(coil.LocalScale().y, 1.0f);
        PutOnFloor(Player(), kX, -5.0f, 0.6f);
        Frames(2);
    }
}

TEST_F(TriggerTest, TheFreeHatPreviewShowsOneOfTheLastFourHatsWhenThePlayerArrives) {
    PlacePlatform("Floor", BareFloor(), kFromAt);
    auto& o =
        Place("FreeHat", [](eng::GameObject& r) { content::BuildFreeHatStand(r); }, {kX, 0, 2});
    Frames(1);
    eng::GameObject& preview = *o.Child(2);
    auto& hat = *preview.GetComponent<FreeHead>();
    EXPECT_FALSE(preview.ActiveSelf());
    EXPECT_TRUE(hat.shop->ActiveSelf());

    // A bot at the stand: nothing; the player: the preview shows.
    PutOnFloor(Bot(2), kX, 2.0f, 0.6f);
    Frames(5);
    EXPECT_FALSE(preview.ActiveSelf());
    // The bot is moved off before the player is put on the very same spot.
    PutOnFloor(Bot(2), kX, -6.0f, 0.6f);
    PutOnFloor(Player(), kX, 2.0f, 0.6f);
    Frames(5);
    ASSERT_TRUE(preview.ActiveSelf());

    std::set<int> drawn;
    // With four hats drawn evenly, the chance that 60 showings miss any one of them is roughly one
    // in ten million, so the exact set at the end can be demanded.
    for (int showing = 0; showing < 60; ++showing) {
        if (showing > 0) {
            preview.SetActive(false);
            // The shop is switched back on before each showing, so finding it off afterwards
            // proves that this showing hid it, not an earlier one.
            hat.shop->SetActive(true);
            preview.SetActive(true);
        }
        const int i = hat.Drawn();
        drawn.insert(i);
        EXPECT_FALSE(hat.shop->ActiveSelf());
        EXPECT_EQ(hat.headImg->sprite, "ShopHat" + std::to_string(i));
        EXPECT_EQ(hat.headImgBack->sprite, "ShopHat" + std::to_string(i));
        // The index alone would not reveal a second hat left on from an earlier draw, so the
        // active ones are counted as well.
        int shown = -1, count = 0;
        for (int k = 0; k < hat.headSkins->ChildCount(); ++k) {
            if (hat.headSkins->Child(k)->gameObject().ActiveSelf()) {
                shown = k;
                ++count;
            }
        }
        EXPECT_EQ(count, 1);
        EXPECT_EQ(shown, i);
    }
    // Comparing whole sets checks both directions: each of the four hats turns up, and no other
    // index ever does.
    EXPECT_EQ(drawn, (std::set<int>{8, 9, 10, 11}));
}

}  // namespace
