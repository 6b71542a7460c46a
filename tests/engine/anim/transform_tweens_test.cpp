// The transform builders: moves in world and local space and along one axis, jumps, scales and
// rotations, absolute and beyond a full turn.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "tween_fixture.h"

namespace {

using eng::Axis;
using eng::Ease;
using eng::LoopType;
using eng::Transform;
using eng::TweenSystem;

// Gives the angle in degrees between two orientations. The dot product of unit quaternions is the
// cosine of half that angle, so a dot of 0.7071 gives 2 * 45 = 90.
float AngleBetween(const glm::quat& a, const glm::quat& b) {
    // q and -q are the same orientation, hence the absolute value. The cap at 1 keeps rounding
    // from pushing the argument out of the range of acos, which would give NaN.
    const float d = std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
    return glm::degrees(2.0f * std::acos(d));
}

// Compares each component by itself, so a failure shows which axis is off.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class TransformTweensTest : public anim_test::TweenFixture {
protected:
    TransformTweensTest() {
        // A parent that is moved, turned and scaled, so world and local space differ.
        parent.transform().SetPosition({10, 0, 0});
        parent.transform().SetEulerAngles({0, 90, 0});
        parent.transform().SetLocalScale(glm::vec3(2.0f));
        // Under the parent's scale a local unit is two world units, so a tween that mixed up the
        // two spaces would miss its end by a clear margin.
        t.SetLocalPosition({1, 2, 3});
    }
    // These three rely on their order: members are initialised as declared, the child needs the
    // parent's transform, and t refers into the child. The engine belongs to the base class and so
    // exists before them.
    eng::GameObject& parent = engine.CreateObject("Parent");
    eng::GameObject& object = engine.CreateObject("Racer", &parent.transform());
    Transform& t = object.transform();
};

// Each row starts one builder, then reads back the property it drives. The single-axis rows also
// expect the two other components to keep their starting values.
TEST_F(TransformTweensTest, EachBuilderEndsOnExactlyItsEndValue) {
    struct Case {
        std::string name;
        std::function<void(TweenSystem&, Transform&)> start;
        std::function<glm::vec3(const Transform&)> read;
        glm::vec3 expected;
        bool exact = true;  // world values come back through the parent's matrix
    };
    const auto world = [](const Transform& x) { return x.Position(); };
    const auto local = [](const Transform& x) { return x.LocalPosition(); };
    const auto scale = [](const Transform& x) { return x.LocalScale(); };
    const std::vector<Case> cases = {
        {"world position",
         [](TweenSystem& s, Transform& x) {
             s.Move(x, {4, 5, 6}, 0.5f);
         },
         world,
         {4, 5, 6},
         false},
        {"local position",
         [](TweenSystem& s, Transform& x) {
             s.LocalMove(x, {-1, 0.3f, 7}, 0.5f);
         },
         local,
         {-1, 0.3f, 7}},
        {"local y only",
         [](TweenSystem& s, Transform& x) { s.LocalMove(x, Axis::Y, 8, 0.5f); },
         local,
         {1, 8, 3}},
        {"local x only",
         [](TweenSystem& s, Transform& x) { s.LocalMove(x, Axis::X, -2, 0.5f); },
         local,
         {-2, 2, 3}},
        {"relative local y",
         [](TweenSystem& s, Transform& x) { s.LocalMove(x, Axis::Y, 0.5f, 0.5f).SetRelative(); },
         local,
         {1, 2.5f, 3}},
        {"uniform scale", [](TweenSystem& s, Transform& x) { s.Scale(x, 0.02f, 0.5f); }, scale,
         glm::vec3(0.02f)},
        {"scale per axis",
         [](TweenSystem& s, Transform& x) {
             s.Scale(x, {1, 2, 3}, 0.5f);
         },
         scale,
         {1, 2, 3}},
        {"scale x only",
         [](TweenSystem& s, Transform& x) { s.Scale(x, Axis::X, 2.2f, 0.5f); },
         scale,
         {2.2f, 1, 1}},
        {"scale x up and back",
         [](TweenSystem& s, Transform& x) {
             // A relative yoyo of two legs: x goes from 1 to 1.5 and back to 1. Both legs take 0.3
             // s together, well within the 0.5 s played for each case.
             s.Scale(x, Axis::X, 0.5f, 0.15f).SetRelative().SetLoops(2, LoopType::Yoyo);
         },
         scale,
         {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same pose. Without the reset, the relative row would start
        // from wherever the rows before it had left the object.
        t.SetLocalPosition({1, 2, 3});
        t.SetLocalScale(glm::vec3(1.0f));
        c.start(tweens, t);
        // Four frames of 0.125 s are exactly 0.5 s, the longest duration in the table, so the end
        // has to be reached in the very frame that uses up the time.
        Frames(4);
        if (c.exact) {
            // Plain equality on purpose: values such as 0.3f and 0.02f have no exact binary form,
            // so an end that was interpolated and not written as given could differ in the last
            // bit.
            EXPECT_EQ(c.read(t), c.expected);
        } else {
            ExpectNear(c.read(t), c.expected);
        }
    }
}

// The y tween ends after 0.5 s while the x tween runs on to 1 s. If the x tween wrote the whole
// position from its own start, it would undo the height the other had reached.
TEST_F(TransformTweensTest, WorldMovesAlongOneAxisLeaveTheOthersToOtherTweens) {
    const glm::vec3 start = t.Position();
    tweens.Move(t, Axis::Y, start.y + 0.3f, 0.5f);
    tweens.Move(t, Axis::X, start.x - 2.0f, 1.0f);
    Frames(8);
    ExpectNear(t.Position(), {start.x - 2.0f, start.y + 0.3f, start.z});
}

TEST_F(TransformTweensTest, MoveByGoesAnOffsetFromWhereTheTransformIsWhenItStarts) {
    // The delay lasts two frames and the object is moved to the origin after the first. The offset
    // has to be added to that new place, so y ends at 1.1 and not at the old height plus 1.1.
    tweens.MoveBy(t, {0, 1.1f, 0}, 0.5f).SetDelay(0.25f);
    Frames(1);
    t.SetPosition({0, 0, 0});
    Frames(8);
    ExpectNear(t.Position(), {0, 1.1f, 0});
}

TEST_F(TransformTweensTest, AJumpArcsOverAStraightPathAndLandsExactly) {
    // Without a parent, world and local position are the same, which allows the exact comparison
    // at the landing.
    t.SetParent(nullptr);
    t.SetPosition({0, 1, 0});
    // Height 3, two hops, one second. Linear easing covers an eighth of the path per frame, so a
    // hop takes four frames. After the first, a quarter into the hop, the parabola 4u(1 - u) gives
    // 0.75, so y = 1 + 3 * 0.75 = 3.25 while x and z have moved by 1 and 0.5.
    tweens.Jump(t, {8, 1, 4}, 3.0f, 2, 1.0f).SetEase(Ease::Linear);
    // Two hops: peaks at a quarter and three quarters of the way, touching down half way.
    const std::vector<glm::vec3> expected = {
        {1, 1 + 3 * 0.75f, 0.5f}, {2, 4, 1}, {3, 1 + 3 * 0.75f, 1.5f}, {4, 1, 2},
        {5, 1 + 3 * 0.75f, 2.5f}, {6, 4, 3}, {7, 1 + 3 * 0.75f, 3.5f},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        Frames(1);
        SCOPED_TRACE(i);
        ExpectNear(t.Position(), expected[i]);
    }
    Frames(1);
    EXPECT_EQ(t.Position(), glm::vec3(8, 1, 4));
}

TEST_F(TransformTweensTest, RotationsToAnglesEndOnThatOrientationInTheirSpace) {
    tweens.LocalRotate(t, {0, 90, 0}, 0.5f);
    Frames(4);
    EXPECT_LT(AngleBetween(t.LocalRotation(), eng::QuatFromEuler({0, 90, 0})), 1e-3f);

    // The parent is turned by 90 degrees, so the same angles mean different orientations in world
    // and local space. This tween is therefore checked through Rotation(), where the first one was
    // checked through LocalRotation().
    tweens.Rotate(t, {90, 0, 0}, 0.5f);
    Frames(4);
    EXPECT_LT(AngleBetween(t.Rotation(), eng::QuatFromEuler({90, 0, 0})), 1e-3f);
}

TEST_F(TransformTweensTest, RotatingByMoreThanATurnSpinsEvenlyAcrossEveryRestart) {
    t.SetParent(nullptr);
    const glm::quat start = eng::QuatFromEuler({0, 30, 0});
    t.SetLocalRotation(start);
    // Full turns end on the orientation they began with, so blending between the start and end
    // orientations would not move at all. The angles themselves have to be animated: 360 degrees
    // in 160 frames is 2.25 degrees per axis in each frame.
    tweens.LocalRotateBy(t, {0, 360, 360}, 5.0f)
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Restart);
    // An exact binary fraction, so 160 frames make exactly 5 s and each restart falls on a frame
    // boundary.
    constexpr float kStep = 1.0f / 32.0f;
    glm::quat last = t.LocalRotation();
    float smallest = 360.0f;
    float largest = 0.0f;
    for (int i = 1; i <= 3 * 160; ++i) {  // three loops of 5 s
        Frames(1, kStep);
        // Measured from frame to frame, so a stall shows up in the smallest turn and a jump at a
        // restart in the largest.
        const float turned = AngleBetween(last, t.LocalRotation());
        smallest = std::min(smallest, turned);
        largest = std::max(largest, turned);
        last = t.LocalRotation();
        if (i % 160 == 0) {
            // The tolerance is wider than elsewhere because acos is very steep near 1: a dot
            // product one float step below 1 already reads as about 0.04 degrees.
            EXPECT_LT(AngleBetween(last, start), 0.05f) << "after loop " << i / 160;
        }
    }
    // Every frame turns the same amount: no standing still, no jump at a restart.
    EXPECT_GT(smallest, 0.5f);
    EXPECT_LT(largest - smallest, 0.05f);
    // Endless loops still count as running after three of them.
    EXPECT_TRUE(tweens.IsTweening(t));
}

// The outward leg takes 16 frames. Eight of them give 180 degrees, sixteen give 360, which is the
// identity again, and eight more on the way back give 180 once more.
TEST_F(TransformTweensTest, AFullTurnAndBackAsAYoyoPassesHalfATurnHalfWay) {
    t.SetParent(nullptr);
    t.SetLocalRotation(glm::quat(1, 0, 0, 0));
    tweens.LocalRotateBy(t, {0, 360, 0}, 2.0f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
    Frames(8);
    EXPECT_LT(AngleBetween(t.LocalRotation(), eng::QuatFromEuler({0, 180, 0})), 1e-3f);
    Frames(8);
    EXPECT_LT(AngleBetween(t.LocalRotation(), glm::quat(1, 0, 0, 0)), 1e-3f);
    Frames(8);
    EXPECT_LT(AngleBetween(t.LocalRotation(), eng::QuatFromEuler({0, 180, 0})), 1e-3f);
}

TEST_F(TransformTweensTest, WorldRotationByAnglesIsAddedInWorldSpace) {
    const glm::vec3 before = t.EulerAngles();
    tweens.RotateBy(t, {0, 45, 0}, 0.5f);
    Frames(4);
    // The expected orientation is built from the summed world angles, so the parent's own turn
    // must not be counted a second time.
    EXPECT_LT(AngleBetween(t.Rotation(), eng::QuatFromEuler(before + glm::vec3(0, 45, 0))), 1e-3f);
}

}  // namespace
