// Slides: how a platform's slides are dealt to the bots, where each variant puts its ramp,
// the block door, the duck-under obstacle, and whole rides through the racer from the
// entrance to the next platform.
#include <set>

#include "engine/anim/animator.h"
#include "engine/anim/spline.h"
#include "engine/core/engine.h"
#include "engine/physics/box_collider.h"
#include "engine/platform/haptics.h"
#include "engine/render/mesh_renderer.h"
#include "game/flow/GameManager.h"
#include "game/racers/PlayerMovement.h"
#include "game/track/PlatScript.h"
#include "game/track/Slide.h"
#include "game/track/SlideAnim.h"
#include "game/track/SlidingManager.h"
#include "game/track/SlidingScript.h"
#include "game/track/Toboggan.h"
#include "track_fixture.h"

namespace {

// Covers the way a platform's slides are shared out among the bots, the set-up of a single slide,
// its block door, the duck-under obstacle, and complete rides. The bot tags below are the keys
// with which a SlidingManager is asked for an entrance, and the answer is the transform of some
// slide's jumper. Set-up tests read a slide right after it is placed, since its edits and set-up
// happen during placing. Ride tests move a racer into an entrance and then step frame by frame,
// watching PlayerMovement until it lands or a frame limit is reached.
const char* const kBots[] = {"Ennemy", "Ennemy1", "Ennemy2"};

// The base is TrackTest, which does not start a race, so each test must boot the scene itself
// before placing anything. This lets a test choose its own seed.
class SlideTest : public TrackTest {
protected:
    // Every call boots the scene again, so nothing obtained from an earlier manager may be used
    // after the next call.
    SlidingManager& MakeManager(int count, std::uint32_t seed = 7) {
        Boot(seed);
        SlidingManager& m = Place("Slides", content::BuildSlideManager, content::EvenSlides(count),
                                  {kX, 0.0f, 0.0f});
        // The manager is given one frame before it is asked for slides.
        Frames(1);
        return m;
    }
    // The slide built from `layout`, with `edit` applied before it sets itself up.
    SlidingScript& MakeSlide(const content::SlideLayout& layout,
                             const std::function<void(SlidingScript&)>& edit = {}) {
        // No frame is run here. The edit is applied before the slide's set-up, so flags and ramp
        // angles changed in it take part in that set-up.
        return Place("Slide", content::BuildSlide, layout, {kX, 0.0f, 0.0f}, edit);
    }
    // WhichSlide2 is expected to return this very transform, so results can be compared by
    // pointer.
    static eng::Transform* Entrance(const SlidingManager& m, int child) {
        return &m.gameObject().Child(child)->GetComponent<SlidingScript>()->jumper->transform();
    }
};

TEST_F(SlideTest, ThreeSlidesGiveTheBotsThreeDifferentSlidesInAnOrderThatChangesFromLevelToLevel) {
    std::set<std::vector<eng::Transform*>> orders;
    // Orders are compared by slide name, because each seed boots a new scene and transforms from
    // different scenes cannot be matched.
    std::set<std::vector<std::string>> names;
    // Three slides allow six orders. Eight seeds must produce at least two of them, without
    // pinning which seed gives which order.
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        SlidingManager& m = MakeManager(3, seed);
        std::vector<eng::Transform*> got;
        std::vector<std::string> order;
        for (const char* bot : kBots) {
            eng::Transform* entrance = m.WhichSlide2(bot);
            ASSERT_NE(entrance, nullptr);
            EXPECT_TRUE(entrance->gameObject().CompareTag("Jump"));
            got.push_back(entrance);
            // The entrance sits two levels below its slide, and the slide's name identifies it
            // across boots.
            order.push_back(entrance->Parent()->Parent()->gameObject().name());
        }
        EXPECT_EQ(std::set<eng::Transform*>(got.begin(), got.end()).size(), 3u) << "seed " << seed;
        names.insert(order);
    }
    EXPECT_GT(names.size(), 1u);
}

TEST_F(SlideTest, FewerSlidesThanBotsAreSharedInAFixedOrder) {
    struct Case {
        int slides;
        int childOf[3];  // the child whose entrance each bot gets
    };
    // With two slides the first bot gets child 0 and the other two share child 1; with one slide
    // all three get child 0. Two seeds show that the order does not depend on the draw.
    for (const Case& c : {Case{2, {0, 1, 1}}, Case{1, {0, 0, 0}}}) {
        for (std::uint32_t seed : {3u, 11u}) {
            SlidingManager& m = MakeManager(c.slides, seed);
            // The list has four entries even with one or two slides, so its size must not be taken
            // for the number of slides.
            EXPECT_EQ(m._slider.size(), 4u);
            for (int b = 0; b < 3; ++b) {
                EXPECT_EQ(m.WhichSlide2(kBots[b]), Entrance(m, c.childOf[b]))
                    << c.slides << " slides, " << kBots[b];
            }
            // With one or two slides `_who` matches `_who2`; with four it matches `_who3`, as the
            // next test checks.
            EXPECT_EQ(m._who, m._who2);
        }
    }
}

TEST_F(SlideTest, FourSlidesStillGiveEachBotItsOwnAndOnlyBotTagsHaveASlide) {
    SlidingManager& m = MakeManager(4);
    std::set<eng::Transform*> got;
    for (const char* bot : kBots) got.insert(m.WhichSlide2(bot));
    EXPECT_EQ(got.size(), 3u);
    EXPECT_EQ(m._who, m._who3);
    // A tag without a slide gets a null pointer, so callers have to be ready for one.
    EXPECT_EQ(m.WhichSlide2("Player"), nullptr);
    EXPECT_EQ(m.WhichSlide2("Ennemy3"), nullptr);

    // A manager without slides answers no one.
    auto& empty = Place("Empty", [](eng::GameObject& r) { content::BuildSlideManager(r, {}); });
    Frames(1);
    EXPECT_EQ(empty.GetComponent<SlidingManager>()->WhichSlide2("Ennemy"), nullptr);

    // Re-dealing keeps the same bots, in some order; hiding the bars hides every slide's bar.
    m.Shuffle(1);
    std::vector<std::string> dealt = m._spotJump;
    // Sorting removes the order, which is left open, and leaves the check that each bot appears
    // exactly once.
    std::sort(dealt.begin(), dealt.end());
    EXPECT_EQ(dealt, (std::vector<std::string>{"Ennemy", "Ennemy1", "Ennemy2"}));
    m.HideBars();
    // Each slide's bar is its first child, so this lookup depends on the order in which the
    // builder adds children.
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(m.gameObject().Child(i)->Child(0)->ActiveSelf());
}

TEST_F(SlideTest, EachVariantPlacesItsRampAndFrontWinsOverUp) {
    Boot();
    struct Case {
        const char* name;
        content::SlideVariant variant;
        bool alsoFront;
        glm::vec3 position;
        // Angles read back without a sign: a tilt of -17.5 appears as 342.5 and one of -90 as 270.
        float tilt;  // as read back, in [0, 360)
    };
    const Case cases[] = {
        {"plain", content::SlideVariant::Plain, false, {0.0f, 0.072f, -0.265f}, 11.0f},
        {"up", content::SlideVariant::Up, false, {0.0f, 2.19f, -3.0f}, 342.5f},
        {"sky", content::SlideVariant::Sky, false, {0.0f, 4.25f, -5.73f}, 270.0f},
        {"front", content::SlideVariant::Front, false, {0.0f, 1.0f, 0.265f}, 0.0f},
        {"up and front", content::SlideVariant::Up, true, {0.0f, 1.0f, 0.265f}, 0.0f},
    };
    for (const Case& c : cases) {
        content::SlideLayout layout;
        layout.variant = c.variant;
        SlidingScript& s = MakeSlide(layout, [&](SlidingScript& slide) {
            // The flag is only ever added, so the Front variant keeps its own, while the last row
            // ends up with both up and front set.
            slide.front = slide.front || c.alsoFront;
            // Turned about y beforehand: the tilt keeps the other angles.
            slide.ramp->SetLocalEulerAngles({0.0f, 30.0f, 0.0f});
        });
        const glm::vec3 p = s.ramp->LocalPosition();
        EXPECT_NEAR(glm::distance(p, c.position), 0.0f, 1e-4f) << c.name;
        const glm::vec3 angles = s.ramp->LocalEulerAngles();
        EXPECT_NEAR(angles.x, c.tilt, 1e-2f) << c.name;
        if (c.tilt != 270.0f) {
            EXPECT_NEAR(angles.y, 30.0f, 1e-2f) << c.name;  // the -90 tilt locks the gimbal
        }
    }

    // A last ramp keeps its authored place.
    content::SlideLayout last;
    // Without this flag the plain variant would move the ramp to (0, 0.072, -0.265). The exact
    // comparison below shows that the authored position is not touched.
    last.lastRamp = true;
    SlidingScript& s = MakeSlide(last, [](SlidingScript& slide) {
        slide.ramp->SetLocalPosition({0.5f, 0.5f, 0.5f});
    });
    EXPECT_EQ(s.ramp->LocalPosition(), glm::vec3(0.5f));
}

TEST_F(SlideTest, CreationHidesMarkersAndBarsAndShowsThePiecesOfItsFlags) {
    Boot();
    auto& o = Place("Slides",
                    [](eng::GameObject& r) {
                        content::SlideManagerLayout layout = content::EvenSlides(2);
                        // The first slide gets its pieces through layout flags. The second gets
                        // them switched on by hand with no flags set, which separates what set-up
                        // enforces from what it leaves alone.
                        layout.slides[0].trampo = true;
                        layout.slides[0].elevator = true;
                        SlidingManager& m = content::BuildSlideManager(r, layout);
                        // The second slide's pieces as authored: a toboggan shown, a trampoline
                        // shown.
                        auto* second = m.gameObject().Child(1)->GetComponent<SlidingScript>();
                        second->toboGo->SetActive(true);
                        second->trampoGo->SetActive(true);
                        // Set-up must cope with a null bar. For the same reason only the first
                        // slide's `barUp` is checked further down.
                        second->barUp = nullptr;  // an optional bar left out
                    },
                    {kX, 0.0f, 0.0f});
    auto* first = o.Child(0)->GetComponent<SlidingScript>();
    auto* second = o.Child(1)->GetComponent<SlidingScript>();
    for (SlidingScript* s : {first, second}) {
        EXPECT_FALSE(s->dest->gameObject().GetComponent<eng::MeshRenderer>()->enabled());
        EXPECT_FALSE(s->destobo->gameObject().GetComponent<eng::MeshRenderer>()->enabled());
        EXPECT_FALSE(s->barFront->gameObject().ActiveSelf());
        // Each slide holds a link back to the manager that it was built under.
        EXPECT_EQ(s->_sm.get(), o.GetComponent<SlidingManager>());
        EXPECT_FALSE(s->used);
    }
    EXPECT_FALSE(first->barUp->gameObject().ActiveSelf());
    EXPECT_TRUE(first->trampoGo->ActiveSelf());
    EXPECT_TRUE(first->elevatorGo->ActiveSelf());
    EXPECT_FALSE(first->toboGo->ActiveSelf());
    EXPECT_FALSE(second->trampoGo->ActiveSelf());  // shown exactly when the flag is set
    EXPECT_TRUE(second->toboGo->ActiveSelf());     // left as it is
    EXPECT_FALSE(second->elevatorGo->ActiveSelf());
}

TEST_F(SlideTest, OnlyASlideABotTookRaisesItsDoor) {
    Boot();
    engine.FindObjectOfType<GameManager>()->StartLevel();
    struct Case {
        eng::GameObject* taker;
        float lift;
    };
    // A bot's slide lifts its door by 1.1, while a slide taken by the player, or by no one, leaves
    // it where it is. The racers are read after StartLevel.
    for (const Case& c : {Case{GameManager::Ennemy1.get(), 1.1f},
                          Case{GameManager::Player.get(), 0.0f}, Case{nullptr, 0.0f}}) {
        SlidingScript& s = MakeSlide({});
        if (c.taker) s.ChosenOne(c.taker->tag(), *c.taker, false);
        // The height is measured after the choice and before the lift, so the case's lift is
        // compared with the door's own resting place.
        const float y = s.blockDoor->Position().y;
        s.DoorElevate(true);
        Frames(20);
        EXPECT_NEAR(s.blockDoor->Position().y, y + c.lift, 1e-4f);
        // Lowering must bring the door back to its resting height, and must not push it lower when
        // it was never raised.
        s.DoorElevate(false);
        Frames(20);
        EXPECT_NEAR(s.blockDoor->Position().y, y, 1e-4f);
        engine.Destroy(s.gameObject());
    }
}

TEST_F(SlideTest, TheDuckUnderObstacleSwapsItsCollidersForASecond) {
    Boot();
    auto& o = engine.CreateObject("Obstacle");
    eng::AnimatorController controller;
    // The animator needs this trigger declared, as the obstacle sets it by name and the test reads
    // it back.
    controller.parameters = {{"Slide", eng::AnimatorParameterType::Trigger}};
    controller.states = {{"idle", {.length = 1.0f, .loop = true}}};
    controller.defaultState = "idle";
    auto& animator = o.AddComponent<eng::Animator>(controller);
    auto& run = o.AddComponent<eng::BoxCollider>();
    auto& duck = o.AddComponent<eng::BoxCollider>();
    // The obstacle starts in its running state, with one collider on and the other off, so the
    // swap can be seen on both.
    duck.SetEnabled(false);
    auto& slide = o.AddComponent<Slide>();
    slide.runCollider = &run;
    slide.sliderCollider = &duck;
    auto& slider = engine.CreateObject("Slider");
    slider.SetTag("Slider");
    auto& sliderBox = slider.AddComponent<eng::BoxCollider>();
    auto& other = engine.CreateObject("Other");
    auto& otherBox = other.AddComponent<eng::BoxCollider>();

    // The tap count is a running total, so checks compare it with this starting value.
    const int taps = eng::Haptics::MediumCount();
    // A collider whose object lacks the Slider tag must leave the obstacle ready, or the next
    // entry would be ignored.
    slide.OnTriggerEnter(otherBox);
    EXPECT_TRUE(slide._once);
    slide.OnTriggerEnter(sliderBox);
    EXPECT_FALSE(slide._once);
    EXPECT_TRUE(animator.IsTriggerSet("Slide"));
    EXPECT_FALSE(run.enabled());
    EXPECT_TRUE(duck.enabled());
    EXPECT_EQ(eng::Haptics::MediumCount(), taps + 1);
    slide.OnTriggerEnter(sliderBox);  // cooling down
    EXPECT_EQ(eng::Haptics::MediumCount(), taps + 1);
    // The wait runs a little past the one-second cooldown, after which the colliders are swapped
    // back and the obstacle can be used again.
    Frames(33);
    EXPECT_TRUE(slide._once);
    EXPECT_TRUE(run.enabled());
    EXPECT_FALSE(duck.enabled());

    // The effect switch only answers the player.
    auto& fx = engine.CreateObject("Fx");
    auto& anim = o.AddComponent<SlideAnim>();
    anim.particle = &fx;
    // The Slider tag that works the obstacle means nothing to this component, so the effect stays
    // on until the player's collider arrives.
    anim.OnTriggerEnter(sliderBox);
    EXPECT_TRUE(fx.ActiveSelf());
    anim.OnTriggerEnter(ColliderOf(Player()));
    EXPECT_FALSE(fx.ActiveSelf());
}

// Names are picked by the enum's numeric value, so this table must keep the enum's order and gain
// an entry with every new variant; a value beyond the table would read past its end.
std::string VariantName(const ::testing::TestParamInfo<content::SlideVariant>& p) {
    const char* const kNames[] = {"Plain", "Up", "Sky", "Front"};
    return kNames[static_cast<int>(p.param)];
}

TEST_F(SlideTest, ARacerRidesATobogganDownToItsLandingPoint) {
    BootRace();
    PlacePlatform("From", BareFloor(), {kX, 0.0f, 0.0f});
    // The landing platform lies 3 lower and 24 further on, so the racer has to come down the
    // toboggan to reach it.
    PlacePlatform("To", BareFloor(), {kX, -3.0f, 24.0f});
    auto& piece = Place("Tobo", content::TobogganPrefab().build, {kX, 0.0f, 8.0f});
    eng::GameObject& toboggan = *piece.Child(1);
    EXPECT_TRUE(toboggan.CompareTag("toboggan"));
    EXPECT_NE(toboggan.GetComponent<Toboggan>(), nullptr);

    eng::GameObject& player = Player();
    PlayerMovement& pm = Movement(player);
    FaceForward(player);
    player.transform().SetPosition({kX, 0.8f, 5.0f});
    Frames(15);
    // The step keeps the racer's height and ends just short of the piece's origin at z = 8.
    StepTo(player, kX, 7.9f);
    bool surfed = false;
    const bool landed = RunUntil(
        [&] {
            // Surfing lasts only part of the ride, so it is remembered once seen. Without that
            // memory the end of the ride could not be told from the time before it began.
            surfed = surfed || pm._surfing;
            return surfed && !pm._surfing && StandsOn(pm, "To");
        },
        200);
    EXPECT_TRUE(surfed);
    EXPECT_TRUE(landed) << player.transform().Position().z;
    EXPECT_EQ(pm.dest.get(), toboggan.transform().Child(0));

    // Walking off it (a solid contact) paints its body and its rim in the rider's colour.
    const Toboggan& ride = *toboggan.GetComponent<Toboggan>();
    ASSERT_TRUE(ride.body && ride.rim);
    // The rider gets a colour of its own choosing here, so a match on the toboggan must come from
    // the painting.
    pm.myOut = {200, 40, 90, 255};
    pm.ProcessCollision(toboggan, true, true);
    // The paint is checked after 35 frames, not right after the contact.
    Frames(35);
    EXPECT_EQ(eng::Color32::FromFloat(ride.body->material(0).color()), pm.myOut);
    // On the rim only the second material takes the colour, so the material index matters; the
    // first one must stay different.
    EXPECT_EQ(eng::Color32::FromFloat(ride.rim->material(1).color()), pm.myOut);
    EXPECT_NE(eng::Color32::FromFloat(ride.rim->material(0).color()), pm.myOut);
}

// Whole rides: a platform with three slides of a variant, the next platform 8 ahead.
class SlideRideTest : public SlideTest,
                      public ::testing::WithParamInterface<content::SlideVariant> {
protected:
    void SetUp() override {
        SlideTest::SetUp();
        BootRace();
        // The Up variant leads to a platform 2 higher, the others to one at the same height. The
        // same value goes into the slides' layout and the platform's position, and the two must
        // agree.
        const float next = GetParam() == content::SlideVariant::Up ? 2.0f : 0.0f;
        content::PlatformLayout from = BareFloor();
        from.exit = content::EvenSlides(3, GetParam(), 10.0f, next);
        plat = &PlacePlatform("From", from, {kX, 0.0f, 0.0f});
        PlacePlatform("To", BareFloor(), {kX, next, 24.0f});
        // The slides get one frame before any racer is sent towards them.
        Frames(1);
    }
    // Puts the racer on the source platform in front of slide `i`, then into its entrance.
    void RunIn(eng::GameObject& racer, int i, float scale) {
        FaceForward(racer);
        // The entrance supplies the x to line up with and the z to step to; the racer first
        // settles at z = 2, well before it.
        const glm::vec3 entrance = Slide(i).jumper->transform().Position();
        PutOnFloor(racer, entrance.x, 2.0f, scale);
        Frames(10);
        StepTo(racer, entrance.x, entrance.z);  // still standing: no drop onto the floor
    }
    // Inside this fixture the name hides the Slide component type, so an unqualified Slide here
    // means this method.
    SlidingScript& Slide(int i) {
        return *plat->slidMan->gameObject().Child(i)->GetComponent<SlidingScript>();
    }
    // Judged by the platform last stood on, so it still holds if the racer has left the ground
    // again. A ride whose `_endrail` is still set does not count as landed.
    bool Landed(const PlayerMovement& pm) const { return !pm._endrail && LastOn(pm, "To"); }

    PlatScript* plat = nullptr;
};

TEST_P(SlideRideTest, ARacerRidesFromTheEntranceToTheNextPlatform) {
    // The two scales also choose the racer and the slide: 1.9 sends the player down slide 1, and
    // 2.1 sends a bot down slide 2. The second ride therefore cannot pass on marks left by the
    // first.
    for (float scale : {1.9f, 2.1f}) {
        eng::GameObject& racer = scale < 2.0f ? Player() : Bot(0);
        PlayerMovement& pm = Movement(racer);
        const int i = scale < 2.0f ? 1 : 2;
        RunIn(racer, i, scale);
        bool slid = false;
        // The result is not used here, because Landed is asked again below, where a failure can
        // report the racer's tag and position.
        RunUntil(
            [&] {
                slid = slid || pm.sliding;
                return Landed(pm);
            },
            200);
        EXPECT_TRUE(slid) << racer.tag();
        EXPECT_TRUE(Landed(pm)) << racer.tag() << " at " << racer.transform().Position().z;
        EXPECT_TRUE(Slide(i).used);
        EXPECT_EQ(Slide(i)._player.get(), &racer);
        EXPECT_EQ(pm._ss.get(), &Slide(i));
        // The ride uses up size, which is why both racers start large; the next test starts at
        // 0.75 and does not make it across.
        EXPECT_LT(racer.transform().LocalScale().x, scale);  // fresh paint cost size
    }
}

TEST_P(SlideRideTest, ARacerShortOfRingsSlidesBackAndEndsOnThePlatformItLeft) {
    eng::GameObject& racer = Player();
    PlayerMovement& pm = Movement(racer);
    RunIn(racer, 0, 0.75f);
    ASSERT_TRUE(RunUntil([&] { return pm.backSlide; }, 120));
    // The racer has let go of the platform by now, so finding `plat` in `platScr` afterwards
    // proves a new landing and not a leftover value.
    EXPECT_FALSE(pm.platScr);
    // Standing on it again (the jump let go of it).
    EXPECT_TRUE(RunUntil([&] { return pm.platScr.get() == plat; }, 200))
        << racer.transform().Position().z;
    EXPECT_FALSE(pm.sliding);
}

// Both ride tests run for all four variants, which makes eight tests. A new variant needs an entry
// here as well as a name in VariantName.
INSTANTIATE_TEST_SUITE_P(Variants, SlideRideTest,
                         ::testing::Values(content::SlideVariant::Plain, content::SlideVariant::Up,
                                           content::SlideVariant::Sky,
                                           content::SlideVariant::Front),
                         VariantName);

}  // namespace
