// Number gates, the multiplier display and the reward blocks: the gate's kinds and numbers,
// the sizes racers come out with, single use, the "x1.5" label whatever the number format,
// and the block's flash for the player only.
#include <locale>

#include "engine/core/engine.h"
#include "engine/physics/box_collider.h"
#include "engine/platform/haptics.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/text_mesh.h"
#include "game/flow/GameManager.h"
#include "game/racers/PlayerMovement.h"
#include "game/track/Gate.h"
#include "game/track/GateRegular.h"
#include "game/track/Mult.h"
#include "track_fixture.h"

namespace {

// Runs number gates, the multiplier label and the reward blocks on the booted scene with the race
// under way. Each test starts from a bare floor at kX and builds what it needs on it. Tests about
// racers stand them short of a gate, step them in and run frames so the engine delivers the
// contact; tests about who may trigger something call OnTriggerEnter directly with a chosen
// collider. Results are then read from the components' fields, racer scales and colours, so the
// number of frames run before each check matters.
class GateTest : public TrackRaceTest {
protected:
    // The base set-up has to come first, since it boots the scene and starts the race that the
    // floor is placed into.
    void SetUp() override {
        TrackRaceTest::SetUp();
        content::PlatformLayout floor = BareFloor();
        floor.size = {14.0f, 1.0f, 60.0f};
        PlacePlatform("Floor", floor, {kX, 0.0f, 20.0f});
    }
    // `randomize` selects the kind of gate, and `hide` makes a used gate switch off at once
    // instead of sinking. The reference lasts only as long as the gate's object.
    GateRegular& MakeGate(int randomize, glm::vec3 at, bool hide = false) {
        auto& o = Place(
            "Gate", [&](eng::GameObject& r) { content::BuildNumberGate(r, randomize, hide); }, at);
        return *o.GetComponent<GateRegular>();
    }
    // Stands the racer on the floor at `z`; StepTo then walks it (one step) into a gate.
    void StandAt(eng::GameObject& racer, float x, float z, float scale) {
        // `x` is an offset from kX while `z` is a world coordinate. The height follows the scale:
        // 0.6 stands at 0.8, 1.5 stands at 2.0.
        PutOnFloor(racer, kX + x, z, scale);
        Frames(15);
    }
};

TEST_F(GateTest, TheSceneValueFixesTheKindAndTheDrawTheNumber) {
    // The rows pin the step from adding to multiplying between 10 and 11, and show that a negative
    // value subtracts just as 1 does.
    struct Case {
        int randomize;
        const char* sign;
        bool sub, add, mult;
    };
    for (const Case& c : {Case{1, "-", true, false, false}, Case{-3, "-", true, false, false},
                          Case{5, "+", false, true, false}, Case{10, "+", false, true, false},
                          Case{11, "x", false, true, true}, Case{25, "x", false, true, true}}) {
        // The number is drawn anew for each gate, so every kind is built a dozen times to try the
        // 2 to 9 range on more than one draw.
        for (int i = 0; i < 12; ++i) {
            GateRegular& g = MakeGate(c.randomize, {kX, 0.0f, 30.0f});
            EXPECT_EQ(g._character, c.sign);
            EXPECT_EQ(g._sub, c.sub);
            EXPECT_EQ(g._add, c.add);
            EXPECT_EQ(g._mult, c.mult);
            // A multiply gate has `_add` set as well as `_mult`, so code that tells the kinds
            // apart must ask for `_mult` before `_add`. Its number is fixed at 2.
            if (c.mult) {
                EXPECT_EQ(g._howMuch, 2);
            } else {
                EXPECT_GE(g._howMuch, 2);
                EXPECT_LE(g._howMuch, 9);
            }
            EXPECT_EQ(g.number->text, c.sign + std::to_string(g._howMuch));
            // A subtract gate's frame turns red, each part on its own material.
            for (const auto& r : g.changeColorOb) {
                EXPECT_EQ(r->HasOwnCopy(), c.sub);
                EXPECT_EQ(eng::Color32::FromFloat(r->material().color()) == g._redc, c.sub);
            }
            EXPECT_EQ(g.number->font, c.sub ? g.redFont : "");
            // The gate goes before the next is built on the same spot.
            engine.DestroyImmediate(g.gameObject());
        }
    }
}

TEST_F(GateTest, ARandomGateSubtractsAboutTwiceInNineAndNeverMultiplies) {
    int sub = 0, add = 0;
    for (int i = 0; i < 180; ++i) {
        GateRegular& g = MakeGate(0, {kX, 0.0f, 30.0f});
        EXPECT_FALSE(g._mult);
        // Exactly one of the two flags is set on each gate, which is why the counts below must add
        // up to 180.
        EXPECT_NE(g._sub, g._add);
        sub += g._sub ? 1 : 0;
        add += g._add ? 1 : 0;
        engine.DestroyImmediate(g.gameObject());
    }
    EXPECT_EQ(sub + add, 180);
    // Two in nine of 180 is 40. The standard deviation is about 5.6, so the open range from 20 to
    // 60 leaves roughly three and a half deviations on each side.
    EXPECT_GT(sub, 20);  // 40 expected
    EXPECT_LT(sub, 60);
}

TEST_F(GateTest, TheFirstRacerThroughChangesSizeThenTheGateSinksAway) {
    eng::GameObject& player = Player();
    PlayerMovement& pm = Movement(player);
    struct Case {
        int randomize;
        float start;
    };
    // Each case moves 8 further along the floor, so a racer never starts among the remains of the
    // previous gate.
    float z = 4.0f;
    for (const Case& c : {Case{5, 0.6f}, Case{5, 2.0f}, Case{1, 1.5f}, Case{1, 0.7f},
                          Case{11, 0.9f}, Case{11, 1.5f}}) {
        GateRegular& g = MakeGate(c.randomize, {kX, 0.0f, z + 2.0f});
        const float y = g.transform().Position().y;
        StandAt(player, 0.0f, z, c.start);
        const int taps = eng::Haptics::MediumCount();
        StepTo(player, z + 2.0f);
        // Ten frames are enough for the size change, yet few enough that the gate is still active
        // and sinking when checked below.
        Frames(10);
        const float n = 0.075f * static_cast<float>(g._howMuch);
        // Each point is worth 0.075 of scale. From 0.7 even the smallest subtraction, 2, gives
        // 0.55 and is held at 0.6; from 1.5 the largest, 9, gives 0.825 and stays clear of that
        // limit. Doubling is asked first because a multiply gate would otherwise fall through to
        // the add formula.
        const float expected = g._mult  ? std::min(2.0f * c.start, pm._maxSize)
                               : g._sub ? std::max(c.start - n, 0.6f)
                                        : std::min(c.start + n, pm._maxSize);
        EXPECT_NEAR(player.transform().LocalScale().x, expected, 1e-4f)
            << g.Label() << " from " << c.start;
        EXPECT_GE(eng::Haptics::MediumCount(), taps + 1);
        EXPECT_FALSE(g._once);
        EXPECT_EQ(g._pm.get(), &pm);
        // The burst stays where the gate was; the gate sinks 2.7 in 1.2 s, then is off.
        ASSERT_TRUE(g.ps);
        // The burst has left the gate's hierarchy, so switching the gate off does not hide it too.
        EXPECT_EQ(g.ps->Parent(), nullptr);
        EXPECT_TRUE(g.ps->ActiveSelf());
        EXPECT_TRUE(g.gameObject().ActiveSelf());
        Frames(30);
        EXPECT_FALSE(g.gameObject().ActiveSelf());
        EXPECT_NEAR(g.transform().Position().y, y - GateRegular::kSinkDepth, 1e-4f);
        z += 8.0f;
    }
}

TEST_F(GateTest, OnlyOneOfTwoRacersArrivingTogetherUsesTheGate) {
    eng::GameObject& player = Player();
    eng::GameObject& bot = Bot(0);
    GateRegular& g = MakeGate(5, {kX, 0.0f, 6.0f}, true);
    StandAt(player, -0.6f, 4.0f, 1.0f);
    StandAt(bot, 0.6f, 4.0f, 1.0f);
    // Both racers are moved before any frame runs, so neither gets a head start. The test accepts
    // either as the winner, as long as exactly one grows.
    StepTo(player, 6.0f);
    StepTo(bot, 6.0f);
    Frames(10);
    const bool playerGrew = player.transform().LocalScale().x > 1.0f;
    const bool botGrew = bot.transform().LocalScale().x > 1.0f;
    EXPECT_NE(playerGrew, botGrew);
    EXPECT_FALSE(g.gameObject().ActiveSelf());  // `hide`: off at once, no sinking
    EXPECT_NEAR(g.transform().Position().y, 0.0f, 1e-4f);
}

TEST_F(GateTest, TheSpareRacerTagAndOtherObjectsDoNotUseAGate) {
    GateRegular& g = MakeGate(5, {kX, 0.0f, 30.0f});
    for (const char* tag : {"Ennemy3", "Untagged", "CirclePlayer"}) {
        auto& o = engine.CreateObject(tag);
        o.SetTag(tag);
        g.OnTriggerEnter(o.AddComponent<eng::BoxCollider>());
    }
    // `_once` is true while the gate is still unused and turns false with its first user.
    EXPECT_TRUE(g._once);
    EXPECT_TRUE(g.gameObject().ActiveSelf());
}

// A number format with a decimal comma, for the whole process while it lives.
class CommaLocale {
public:
    // The call that installs the new locale returns the old one, which is kept for the destructor.
    // The locale owns the facet made with `new` and deletes it.
    CommaLocale()
        : previous_(std::locale::global(std::locale(std::locale::classic(), new Comma))) {}
    ~CommaLocale() { std::locale::global(previous_); }

private:
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    std::locale previous_;
};

TEST_F(GateTest, TheMultiplierDisplayShowsOneDecimalWithAPoint) {
    // 1.25 is exact in binary, and a plain one-decimal print would normally round that tie to the
    // even digit, 1.2. The last row therefore pins rounding halves up.
    const std::pair<float, const char*> cases[] = {
        {1.0f, "x1.0"}, {1.5f, "x1.5"}, {2.0f, "x2.0"}, {1.25f, "x1.3"}};
    for (const auto& [m, text] : cases) EXPECT_EQ(Gate::Label(m), text);
    {
        CommaLocale comma;
        EXPECT_EQ(Gate::Label(1.5f), "x1.5");
    }
    // On its first frame the display shows the store's multiplier (none bought yet).
    auto& o = engine.Instantiate(content::MultiplierDisplayPrefab());
    auto* display = o.GetComponent<Gate>();
    // Clearing the text first proves that the display itself wrote what is read after the frame.
    display->mult->text.clear();
    Frames(1);
    EXPECT_EQ(display->mult->text, Gate::Label(display->Multiplier()));
    EXPECT_EQ(display->mult->text, "x1.0");
}

TEST_F(GateTest, TheRewardBlockFlashesAndThrowsConfettiForThePlayerOnly) {
    auto& blocks = Place("MultGroup", content::MultiplierBlocksPrefab().build, {kX, 0.0f, 40.0f});
    ASSERT_EQ(blocks.transform().ChildCount(), 6);
    EXPECT_EQ(blocks.Child(1)->Child(0)->Child(2)->GetComponent<eng::TextMesh>()->text, "x1.2");
    Mult& block = *blocks.Child(0)->Child(0)->Child(4)->GetComponent<Mult>();
    const glm::vec4 before = block.left->material().color();
    // A block that is already white could not show a flash towards white, so the checks below
    // would mean nothing.
    ASSERT_NE(before, glm::vec4(1.0f));

    block.OnTriggerEnter(ColliderOf(Bot(0)));
    Frames(2);
    EXPECT_FALSE(block.confL->ActiveSelf());
    EXPECT_FALSE(block.confR->ActiveSelf());
    EXPECT_EQ(block.left->material().color(), before);

    block.OnTriggerEnter(ColliderOf(Player()));
    // No frame has run yet: the confetti is switched on inside the handler, while the colour
    // change needs frames.
    EXPECT_TRUE(block.confL->ActiveSelf());
    EXPECT_TRUE(block.confR->ActiveSelf());
    Frames(2);
    const glm::vec4 flash = block.left->material().color();
    EXPECT_GT(flash.g, before.g + 0.05f);  // turned towards white
    // Passing again mid-flash: it still comes back to its own colour.
    block.OnTriggerEnter(ColliderOf(Player()));
    // The wait has to outlast the restarted flash, or the colour would still be on its way back.
    Frames(45);
    EXPECT_NEAR(glm::distance(block.left->material().color(), before), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(block.right->material().color(), before), 0.0f, 1e-4f);
    EXPECT_TRUE(block.left->HasOwnCopy());
}

}  // namespace
