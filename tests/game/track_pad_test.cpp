// Speed and freeze pads: a freeze pad follows the bots on its platform (sunk and shut without
// them, raised with its sign while they are there), a dead pad never reacts, the player's
// rewarded ad pays a speed boost or a freeze that ends in a number gate, a declined ad pays
// nothing and leaves the pad's look fixed, bots never use pads. Courses place pads per platform.
#include <filesystem>

#include "content/course_loader.h"
#include "engine/core/engine.h"
#include "engine/core/object_pool.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/haptics.h"
#include "engine/render/text_mesh.h"
#include "fake_mediation.h"
#include "game/bots/BotScript.h"
#include "game/camera/FaceCam.h"
#include "game/flow/GameManager.h"
#include "game/racers/PlayerJoystickController.h"
#include "game/racers/PlayerMovement.h"
#include "game/track/BoostScript.h"
#include "game/track/GateRegular.h"
#include "game/track/PlatScript.h"
#include "track_fixture.h"

namespace {

using Rewarded = testing_ads::FakeMediation::Rewarded;

class PadTest : public TrackRaceTest {
protected:
    static constexpr glm::vec3 kFloorAt{kX, 0.0f, 0.0f};
    static constexpr glm::vec3 kPadAt{kX + 4.0f, 0.0f, 3.0f};

    // A bare floor whose platform knows the pad of `power` standing on it.
    BoostScript& MakePad(int power) {
        PlatScript& plat = PlacePlatform("PadFloor", BareFloor(), kFloorAt);
        auto& o = Place(
            "Pad", [&](eng::GameObject& r) { content::BuildPad(r, power); }, kPadAt);
        BoostScript& pad = *o.GetComponent<BoostScript>();
        plat.boostScr = &pad;
        Frames(10);  // the pad's first moves are over
        return pad;
    }
    // Drops the racer onto the floor at (x, z) from the floor's centre; it lands there.
    void Land(eng::GameObject& racer, float x, float z) {
        racer.transform().SetPosition({kFloorAt.x + x, 1.2f, kFloorAt.z + z});
        Frames(20);
    }
    // The player, standing on the floor, steps onto the pad.
    void StepOnPad() {
        StepTo(Player(), kPadAt.x, kPadAt.z);
        Frames(2);
    }
    static float TopY(const BoostScript& pad) { return pad.button->Position().y; }
    static bool Raised(const BoostScript& pad) {
        return std::abs(TopY(pad) - pad._startpos.y) < 1e-4f;
    }
    static bool Sunk(const BoostScript& pad) {
        return std::abs(TopY(pad) - (pad._startpos.y - BoostScript::kSinkDepth)) < 1e-4f;
    }
    static bool SignShown(const BoostScript& pad) { return pad.panel->gameObject().ActiveSelf(); }
    static bool TriggerOn(const BoostScript& pad) { return pad._box->enabled(); }
    static BotScript& Brain(eng::GameObject& bot) { return *bot.GetComponent<BotScript>(); }
    PlayerJoystickController& Steering() {
        return *Player().GetComponent<PlayerJoystickController>();
    }
    // The player's run speed, measured on a lane of the floor away from the pad: a stretch
    // run with the stick held forward, then let go.
    float RunSpeed() {
        StepTo(Player(), kFloorAt.x - 4.0f, kFloorAt.z - 6.0f);
        engine.input().SetJoystick({0.0f, 1.0f});
        Frames(3);
        const glm::vec3 from = Player().transform().Position();
        Frames(9);
        const glm::vec3 moved = Player().transform().Position() - from;
        engine.input().SetJoystick({0.0f, 0.0f});
        Frames(2);
        return glm::length(glm::vec2(moved.x, moved.z)) / (9.0f * kFrame);
    }
};

TEST_F(PadTest, AFreezePadFollowsTheBotsOnItsPlatformAndCountsThemOnItsSign) {
    testing_ads::FakeMediation ads;
    BoostScript& pad = MakePad(BoostScript::kFreeze);
    // No bot on the platform: sunk, sign hidden, trigger off, so the player cannot use it.
    EXPECT_TRUE(Sunk(pad));
    EXPECT_FALSE(SignShown(pad));
    EXPECT_FALSE(TriggerOn(pad));
    Land(Player(), -4.0f, -4.0f);
    StepOnPad();
    EXPECT_TRUE(ads.rewardedAsked.empty());
    EXPECT_FALSE(pad._over);
    StepTo(Player(), kFloorAt.x - 4.0f, kFloorAt.z - 4.0f);

    // The first bot to land raises it.
    Land(Bot(0), -4.0f, -6.0f);
    ASSERT_EQ(pad.botScr.size(), 1u);
    Frames(8);
    EXPECT_TRUE(Raised(pad));
    EXPECT_TRUE(SignShown(pad));
    EXPECT_TRUE(TriggerOn(pad));
    EXPECT_EQ(pad.tmpro->text, "Freeze Him!");

    Land(Bot(1), 2.0f, -6.0f);
    ASSERT_EQ(pad.botScr.size(), 2u);
    EXPECT_EQ(pad.tmpro->text, "Freeze Them!");

    // One is knocked back: its racer takes it off the list.
    Movement(Bot(0)).HitBack("Player");
    EXPECT_EQ(pad.botScr.size(), 1u);
    EXPECT_EQ(pad.tmpro->text, "Freeze Him!");
    EXPECT_TRUE(TriggerOn(pad));

    // The last one leaves: down it goes again.
    pad.RemoveBot(&Brain(Bot(1)));
    Frames(8);
    EXPECT_TRUE(Sunk(pad));
    EXPECT_FALSE(SignShown(pad));
    EXPECT_FALSE(TriggerOn(pad));
}

TEST_F(PadTest, ABotOnAnotherPlatformIsNotOnThisPadsList) {
    BoostScript& pad = MakePad(BoostScript::kFreeze);
    content::PlatformLayout other = BareFloor();
    PlacePlatform("OtherFloor", other, {kX + 30.0f, 0.0f, 0.0f});
    Frames(1);
    Land(Bot(0), 0.0f, -4.0f);
    ASSERT_EQ(pad.botScr.size(), 1u);
    // Onto a platform without a pad: the bot belongs to no pad any more.
    Bot(0).transform().SetPosition({kX + 30.0f, 1.2f, -4.0f});
    Frames(20);
    EXPECT_TRUE(StandsOn(Movement(Bot(0)), "OtherFloor"));
    EXPECT_TRUE(pad.botScr.empty());
    EXPECT_FALSE(Movement(Bot(0)).boostScr);
    Frames(8);
    EXPECT_TRUE(Sunk(pad));
}

TEST_F(PadTest, APadOfPowerTwoShowsNothingAndNeverReacts) {
    testing_ads::FakeMediation ads;
    BoostScript& pad = MakePad(BoostScript::kNone);
    EXPECT_FALSE(pad.button->gameObject().ActiveSelf());
    EXPECT_FALSE(pad.border->gameObject().ActiveSelf());
    EXPECT_FALSE(pad.panel->gameObject().ActiveSelf());
    EXPECT_FALSE(TriggerOn(pad));
    Land(Bot(0), -4.0f, -6.0f);
    Land(Player(), -4.0f, -4.0f);
    StepOnPad();
    pad.OnTriggerEnter(ColliderOf(Player()));  // even told directly
    EXPECT_TRUE(ads.rewardedAsked.empty());
    EXPECT_FALSE(pad._over);
    EXPECT_FALSE(pad.panel->gameObject().ActiveSelf());
    EXPECT_FALSE(TriggerOn(pad));
}

TEST_F(PadTest, ARandomPadDrawsEachKindAndKeepsIt) {
    int seen[4] = {0, 0, 0, 0};
    for (int i = 0; i < 60; ++i) {
        auto& o = Place(
            "Pad", [](eng::GameObject& r) { content::BuildPad(r, 0); }, kPadAt);
        const int power = o.GetComponent<BoostScript>()->power;
        ASSERT_GE(power, 1);
        ASSERT_LE(power, 3);
        ++seen[power];
        engine.DestroyImmediate(o);
    }
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[2], 0);
    EXPECT_GT(seen[3], 0);
}

TEST_F(PadTest, TheSpeedRewardMakesThePlayerThreeFasterFor8Point5Seconds) {
    testing_ads::FakeMediation ads;
    BoostScript& pad = MakePad(BoostScript::kSpeed);
    EXPECT_EQ(pad.tmpro->text, "Speed UP");
    EXPECT_TRUE(Raised(pad));
    EXPECT_TRUE(TriggerOn(pad));
    Land(Player(), -4.0f, -4.0f);
    EXPECT_NEAR(RunSpeed(), 8.0f, 0.4f);
    FaceCam& banner = *Movement(Player()).fc;

    const int taps = eng::Haptics::MediumCount();
    StepOnPad();
    ASSERT_EQ(ads.rewardedAsked, std::vector<std::string>{"Speed"});
    EXPECT_TRUE(pad._over);
    EXPECT_EQ(Steering().speedBoost, 3.0f);
    EXPECT_TRUE(banner._speeding);
    EXPECT_GE(eng::Haptics::MediumCount(), taps + 1);
    EXPECT_EQ(engine.time().TimeScale(), 1.0f);  // play goes on once the ad has paid
    Frames(8);
    EXPECT_TRUE(Sunk(pad));
    EXPECT_FALSE(SignShown(pad));
    EXPECT_FALSE(TriggerOn(pad));
    EXPECT_NEAR(RunSpeed(), 11.0f, 0.4f);

    // 8.5 s after the reward: a little before, still fast; a little after, back to normal.
    // About 23 frames have run since the reward, and a run takes 14.
    Frames(static_cast<int>(8.0f / kFrame) - 23);
    EXPECT_EQ(Steering().speedBoost, 3.0f);
    EXPECT_NEAR(RunSpeed(), 11.0f, 0.4f);  // until about 8.45 s
    Frames(static_cast<int>(0.3f / kFrame));
    EXPECT_EQ(Steering().speedBoost, 0.0f);
    EXPECT_FALSE(banner._speeding);
    EXPECT_NEAR(RunSpeed(), 8.0f, 0.4f);
    // Spent: stepping on it again offers nothing.
    StepTo(Player(), kFloorAt.x - 4.0f, kFloorAt.z - 4.0f);
    Frames(2);
    StepOnPad();
    EXPECT_EQ(ads.rewardedAsked.size(), 1u);
}

TEST_F(PadTest, TheFreezeRewardFreezesTheBotsFor8SecondsThenANumberGateTakesThePadsPlace) {
    testing_ads::FakeMediation ads;
    BoostScript& pad = MakePad(BoostScript::kFreeze);
    Land(Bot(0), -4.0f, -6.0f);
    Land(Bot(1), 2.0f, -6.0f);
    Land(Player(), -4.0f, -4.0f);
    Frames(8);
    ASSERT_TRUE(TriggerOn(pad));
    const glm::vec3 padAt = pad.transform().Position();

    StepOnPad();
    ASSERT_EQ(ads.rewardedAsked, std::vector<std::string>{"Freeze"});
    for (int i : {0, 1}) {
        EXPECT_TRUE(Brain(Bot(i))._frozen) << i;
        EXPECT_TRUE(Brain(Bot(i)).stop) << i;
    }
    EXPECT_FALSE(Brain(Bot(2))._frozen);  // not on the platform
    EXPECT_FALSE(TriggerOn(pad));
    EXPECT_FALSE(SignShown(pad));
    // A bot landing while the others are frozen is not frozen.
    Land(Bot(2), 0.0f, -6.0f);
    EXPECT_FALSE(Brain(Bot(2))._frozen);
    EXPECT_EQ(pad.botScr.size(), 3u);
    EXPECT_TRUE(Sunk(pad));  // the look no longer follows the bots

    StepTo(Player(), kFloorAt.x - 4.0f, kFloorAt.z - 4.0f);  // off the pad, out of the gate's way
    Frames(static_cast<int>(7.8f / kFrame) - 22);
    EXPECT_TRUE(Brain(Bot(0))._frozen);
    EXPECT_TRUE(pad.gameObject().ActiveSelf());
    Frames(static_cast<int>(0.4f / kFrame));
    for (int i : {0, 1, 2}) {
        EXPECT_FALSE(Brain(Bot(i))._frozen) << i;
        EXPECT_FALSE(Brain(Bot(i)).stop) << i;
    }
    EXPECT_FALSE(pad.gameObject().ActiveSelf());
    // The gate stands where the pad stood, a ring step higher, under the pad's parent.
    GateRegular* gate = nullptr;
    for (GateRegular* g : engine.FindObjectsOfType<GateRegular>()) {
        if (glm::length(g->transform().Position() - padAt) < 1.0f) gate = g;
    }
    ASSERT_NE(gate, nullptr);
    EXPECT_NEAR(gate->transform().Position().y, padAt.y + 0.075f, 1e-4f);
    EXPECT_NEAR(gate->transform().Position().x, padAt.x, 1e-4f);
    EXPECT_NEAR(gate->transform().Position().z, padAt.z, 1e-4f);
    EXPECT_EQ(gate->transform().Parent(), pad.transform().Parent());
    EXPECT_TRUE(eng::ObjectPool::Of(engine).IsPooled(gate->gameObject()));
    EXPECT_TRUE(gate->_once);
}

class PadDeclineTest : public PadTest, public ::testing::WithParamInterface<Rewarded> {};

TEST_P(PadDeclineTest, ADeclinedAdPaysNothingAndTheFreezePadNoLongerFollowsTheBots) {
    testing_ads::FakeMediation ads(GetParam());
    BoostScript& pad = MakePad(BoostScript::kFreeze);
    Land(Bot(0), -4.0f, -6.0f);
    Land(Player(), -4.0f, -4.0f);
    Frames(8);
    StepOnPad();
    ASSERT_EQ(ads.rewardedAsked, std::vector<std::string>{"Freeze"});
    EXPECT_TRUE(pad._over);
    EXPECT_FALSE(Brain(Bot(0))._frozen);
    EXPECT_EQ(engine.time().TimeScale(), 1.0f);
    EXPECT_EQ(pad.tmpro->text, "Freeze Him!");
    // Bots come and go: the pad stays as it was.
    Land(Bot(1), 2.0f, -6.0f);
    EXPECT_EQ(pad.tmpro->text, "Freeze Him!");
    pad.RemoveBot(&Brain(Bot(0)));
    pad.RemoveBot(&Brain(Bot(1)));
    Frames(8);
    EXPECT_TRUE(Raised(pad));
    EXPECT_TRUE(SignShown(pad));
    EXPECT_TRUE(TriggerOn(pad));
    Frames(static_cast<int>(9.0f / kFrame));
    EXPECT_TRUE(pad.gameObject().ActiveSelf());  // no freeze ran out: no gate
}

INSTANTIATE_TEST_SUITE_P(Answers, PadDeclineTest,
                         ::testing::Values(Rewarded::Close, Rewarded::NoFill),
                         [](const auto& answer) {
                             return answer.param == Rewarded::Close ? "Closed" : "NoFill";
                         });

TEST_F(PadTest, ASpeedAdDeclinedLeavesThePlayerAtItsSpeedAndThePadOffered) {
    testing_ads::FakeMediation ads(Rewarded::Close);
    BoostScript& pad = MakePad(BoostScript::kSpeed);
    Land(Player(), -4.0f, -4.0f);
    StepOnPad();
    EXPECT_TRUE(pad._over);
    EXPECT_EQ(Steering().speedBoost, 0.0f);
    EXPECT_FALSE(Movement(Player()).fc->_speeding);
    EXPECT_TRUE(Raised(pad));
    EXPECT_TRUE(TriggerOn(pad));
    // Stepping on again offers the ad again; this time it pays.
    ads.rewardedAnswer = Rewarded::Reward;
    StepTo(Player(), kFloorAt.x - 4.0f, kFloorAt.z - 4.0f);
    Frames(2);
    StepOnPad();
    EXPECT_EQ(ads.rewardedAsked.size(), 2u);
    EXPECT_EQ(Steering().speedBoost, 3.0f);
}

TEST_F(PadTest, BotsNeverUsePads) {
    testing_ads::FakeMediation ads;
    BoostScript& speed = MakePad(BoostScript::kSpeed);
    Land(Bot(0), -4.0f, -6.0f);
    StepTo(Bot(0), kPadAt.x, kPadAt.z);
    Frames(2);
    speed.OnTriggerEnter(ColliderOf(Bot(1)));
    EXPECT_TRUE(ads.rewardedAsked.empty());
    EXPECT_FALSE(speed._over);
    EXPECT_TRUE(TriggerOn(speed));
}

TEST_F(PadTest, ARewardArrivingAfterThePadIsGoneDoesNothing) {
    testing_ads::FakeMediation ads;
    ads.hold = true;
    BoostScript& pad = MakePad(BoostScript::kSpeed);
    Land(Player(), -4.0f, -4.0f);
    StepOnPad();
    ASSERT_EQ(ads.pending.size(), 1u);
    engine.DestroyImmediate(pad.gameObject());
    ads.Finish();
    EXPECT_EQ(Steering().speedBoost, 0.0f);
    EXPECT_EQ(engine.time().TimeScale(), 1.0f);
}

// Courses place pads per platform; the platform knows its pad, so the bots landing there
// register with it.
class CoursePadTest : public TrackTest {
protected:
    void SetUp() override {
        TrackTest::SetUp();
        Boot();
    }
};

TEST_F(CoursePadTest, ACoursePadIsBuiltOnItsPlatformAndKnownByIt) {
    const auto j = nlohmann::ordered_json::parse(R"({
      "platforms": [
        {"at": [0, 0, 6], "size": [14, 1, 20], "exit": {"count": 3}},
        {"at": [0, 0, 32], "size": [14, 1, 16], "exit": {"count": 3},
         "pad": {"kind": "freeze", "at": [5.5, 4.5]}},
        {"at": [0, 0, 58], "size": [14, 1, 16], "exit": {"count": 3},
         "pad": {"kind": "speed", "at": [-5.5, -4]}}
      ],
      "finish": {"at": [0, 0, 74]}
    })");
    const content::CourseDesc desc = content::ParseCourse(j, "c9_test.json");
    ASSERT_TRUE(desc.platforms[1].pad);
    EXPECT_EQ(desc.platforms[1].pad->kind, content::PadKind::Freeze);
    EXPECT_FALSE(desc.platforms[0].pad);
    const eng::Prefab prefab = content::CoursePrefab(desc);
    eng::GameObject& root = engine.Instantiate(prefab);
    Frames(1);

    std::vector<PlatScript*> plats;
    for (eng::Transform* t : root.transform().Children()) {
        if (auto* p = t->gameObject().GetComponent<PlatScript>()) plats.push_back(p);
    }
    ASSERT_EQ(plats.size(), 3u);
    EXPECT_FALSE(plats[0]->boostScr);
    ASSERT_TRUE(plats[1]->boostScr);
    ASSERT_TRUE(plats[2]->boostScr);
    const BoostScript& freeze = *plats[1]->boostScr;
    const BoostScript& speed = *plats[2]->boostScr;
    EXPECT_EQ(freeze.power, BoostScript::kFreeze);
    EXPECT_EQ(speed.power, BoostScript::kSpeed);
    EXPECT_EQ(freeze.transform().Position(), glm::vec3(5.5f, 0.0f, 36.5f));
    EXPECT_EQ(speed.transform().Position(), glm::vec3(-5.5f, 0.0f, 54.0f));
    EXPECT_EQ(freeze.transform().Parent(), &root.transform());
    EXPECT_EQ(freeze.gateRegularos, &content::PadGatePrefab());
    // Nobody on it yet: the freeze pad is shut.
    EXPECT_FALSE(freeze._box->enabled());
    EXPECT_TRUE(speed._box->enabled());
}

TEST(CoursePads, TheShippedCoursesOfferBothPadKindsInAtLeastTwoCourses) {
    namespace fs = std::filesystem;
    int speed = 0, freeze = 0, courses = 0;
    for (const auto& entry :
         fs::directory_iterator(fs::path(TORUS_SOURCE_DIR) / "content" / "courses")) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".json" || name == "lists.json") continue;
        const content::CourseDesc c = content::ReadCourseFile(entry.path());
        bool any = false;
        for (const auto& p : c.platforms) {
            if (!p.pad) continue;
            any = true;
            speed += p.pad->kind == content::PadKind::Speed ? 1 : 0;
            freeze += p.pad->kind == content::PadKind::Freeze ? 1 : 0;
        }
        courses += any ? 1 : 0;
    }
    EXPECT_GE(speed, 1);
    EXPECT_GE(freeze, 1);
    EXPECT_GE(courses, 2);
}

}  // namespace
