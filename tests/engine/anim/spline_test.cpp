// Splines through the real engine: the curve's shape and arc-length parameterisation, local
// space, and the spline component's rebuild notice.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/anim/spline.h"
#include "engine/base/process_state.h"
#include "engine/core/engine.h"

namespace {

using eng::SplineCurve;

// Unevenly spaced, turning and climbing: where a plain parameterisation runs at very uneven
// speeds.
const std::vector<glm::vec3> kWinding = {{0, 0, 0},    {0.5f, 0, 1}, {4, 1, 2},
                                         {4.2f, 1, 8}, {0, -1, 9},   {-3, 0, 9.5f}};
// Two long legs joined by a turn of about 1.02 units, so a long segment meets a very short one
// where the curve bends hardest.
const std::vector<glm::vec3> kHairpin = {{0, 0, 0}, {0, 0, 10}, {1, 0, 10.2f}, {2, 0, 0}};
// Stays in the x = 0 plane and steepens on the way down: it drops 2 over the first 6 units of z,
// then 3 over the next 6.
const std::vector<glm::vec3> kSlope = {{0, 5, 0}, {0, 3, 6}, {0, 0, 12}};

// Keeps a name beside the points so that SCOPED_TRACE can say which shape a failing loop pass was
// on.
struct Shape {
    const char* name;
    std::vector<glm::vec3> points;
};
// Copies the vectors above, so it has to stay below them: namespace-scope objects in one source
// file are initialised in the order they are defined.
const Shape kShapes[] = {{"winding", kWinding}, {"hairpin", kHairpin}, {"slope", kSlope}};

float Distance(const glm::vec3& a, const glm::vec3& b) { return glm::length(a - b); }

// The ends are asked for by percent and held to 1e-5. Inner control points have no percent known
// in advance, so Project has to find it first, and the looser 1e-3 leaves room for the error of
// that search.
TEST(SplineCurveTest, RunsThroughEveryControlPointFromFirstToLast) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        const SplineCurve curve(shape.points);
        EXPECT_LT(Distance(curve.Evaluate(0.0).position, shape.points.front()), 1e-5f);
        EXPECT_LT(Distance(curve.Evaluate(1.0).position, shape.points.back()), 1e-5f);
        for (const glm::vec3& p : shape.points) {
            EXPECT_LT(Distance(curve.Evaluate(curve.Project(p)).position, p), 1e-3f);
        }
    }
}

// Two checks in turn: first that Length() is the true length, then that a hundredth of the percent
// range covers a hundredth of it. The second leans on the first, because its expected step is
// taken from Length().
TEST(SplineCurveTest, EqualStepsOfPercentAreEqualDistancesAlongTheCurve) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        const SplineCurve curve(shape.points);
        // A fine polyline's length converges on the true length whatever the parameterisation.
        constexpr int kFine = 20000;
        // Summed in double because 20000 small float distances added in float would pile up
        // rounding that eats into the 0.1 % tolerance.
        double polyline = 0.0;
        for (int i = 1; i <= kFine; ++i) {
            polyline += Distance(curve.Evaluate((i - 1) / double(kFine)).position,
                                 curve.Evaluate(i / double(kFine)).position);
        }
        EXPECT_NEAR(curve.Length(), polyline, 1e-3 * polyline);

        constexpr int kSteps = 100;
        const double step = curve.Length() / kSteps;
        for (int i = 1; i <= kSteps; ++i) {
            // A chord is slightly shorter than the arc it spans, so the 1 % tolerance has to cover
            // the bend within a step as well as any unevenness in the parameterisation.
            const double chord = Distance(curve.Evaluate((i - 1) / double(kSteps)).position,
                                          curve.Evaluate(i / double(kSteps)).position);
            EXPECT_NEAR(chord, step, 0.01 * step) << "step " << i;
        }
    }
}

TEST(SplineCurveTest, TwoPointsMakeAStraightLine) {
    const SplineCurve curve({{1, 2, 3}, {1, 2, 13}});
    EXPECT_NEAR(curve.Length(), 10.0, 1e-6);
    for (double p : {0.1, 0.25, 0.5, 0.9}) {
        const eng::SplineSample s = curve.Evaluate(p);
        EXPECT_LT(Distance(s.position, {1, 2, 3 + 10 * float(p)}), 1e-4f) << p;
        EXPECT_LT(Distance(s.direction, {0, 0, 1}), 1e-5f);
        EXPECT_LT(Distance(s.up, {0, 1, 0}), 1e-5f);
        EXPECT_LT(Distance(s.rotation * glm::vec3(0, 0, 1), {0, 0, 1}), 1e-5f);
    }
}

TEST(SplineCurveTest, ProjectFindsTheNearestPlaceFromBesideTheCurve) {
    const SplineCurve curve(kWinding);
    for (double p : {0.0, 0.07, 0.3, 0.5, 0.71, 0.95, 1.0}) {
        const eng::SplineSample s = curve.Evaluate(p);
        // Both offsets are square to the direction, so the nearest place on the curve is still the
        // one at p, as long as the total offset of about 0.22 is small against the radius of the
        // bend. A larger offset on the inside of a turn could be nearer to another part of the
        // curve.
        const glm::vec3 beside = s.position + s.Right() * 0.2f + s.up * 0.1f;
        EXPECT_NEAR(curve.Project(beside), p, 1e-4) << p;
    }
    // Beyond the ends the nearest places are the ends.
    EXPECT_EQ(curve.Project({0, 0, -5}), 0.0);
    EXPECT_EQ(curve.Project({-10, 0, 9.6f}), 1.0);
}

// Checks the frame at 51 places, both ends included: unit direction, up square to it, and a
// rotation that takes local +z to the direction and local +y to up.
TEST(SplineCurveTest, TheFrameIsSquareAndFollowsTheDirection) {
    const SplineCurve curve(kWinding);
    for (int i = 0; i <= 50; ++i) {
        const eng::SplineSample s = curve.Evaluate(i / 50.0);
        EXPECT_NEAR(glm::length(s.direction), 1.0f, 1e-5f);
        EXPECT_NEAR(glm::dot(s.direction, s.up), 0.0f, 1e-5f);
        EXPECT_LT(Distance(s.rotation * glm::vec3(0, 0, 1), s.direction), 1e-4f);
        EXPECT_LT(Distance(s.rotation * glm::vec3(0, 1, 0), s.up), 1e-4f);
        // Tangent and direction agree: a small step moves along it.
        const glm::vec3 ahead = curve.Evaluate(std::min(1.0, i / 50.0 + 1e-4)).position;
        // At i = 50 the place ahead is clamped to 1.0 and equals the sample itself, so the
        // difference is zero and its dot product could not be positive.
        if (i < 50) {
            EXPECT_GT(glm::dot(ahead - s.position, s.direction), 0.0f);
        }
    }
}

// The expected step comes from the number of samples found, so the test fixes their even spacing
// and their agreement with Evaluate without fixing how many there are.
TEST(SplineCurveTest, SamplesAreEvenlySpacedOverTheWholeCurve) {
    const SplineCurve curve(kWinding, 4);
    const auto& samples = curve.Samples();
    // An ASSERT, because going on with fewer samples would call front() and back() on an empty
    // vector or divide by zero when the step is worked out.
    ASSERT_GE(samples.size(), 2u);
    EXPECT_EQ(samples.front().percent, 0.0);
    EXPECT_EQ(samples.back().percent, 1.0);
    const double step = 1.0 / double(samples.size() - 1);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        EXPECT_NEAR(samples[i].percent, i * step, 1e-12);
        EXPECT_LT(Distance(samples[i].position, curve.Evaluate(samples[i].percent).position),
                  1e-6f);
    }
}

TEST(SplineCurveTest, RepeatedAndMissingPointsGiveAUsableCurve) {
    // A zero-length segment at the start and another in the middle. They must add nothing to the
    // length of 10 and must not upset the half-way place, which falls right on the doubled point
    // at z = 5.
    const SplineCurve repeated({{0, 0, 0}, {0, 0, 0}, {0, 0, 5}, {0, 0, 5}, {0, 0, 10}});
    EXPECT_NEAR(repeated.Length(), 10.0, 1e-4);
    EXPECT_LT(Distance(repeated.Evaluate(0.5).position, {0, 0, 5}), 1e-3f);

    // One point has no length to divide a distance by. Each percent gives the point itself, and
    // travelling forward goes straight to the end, 1.0.
    const SplineCurve single({{2, 3, 4}});
    EXPECT_EQ(single.Length(), 0.0);
    EXPECT_EQ(single.Evaluate(0.7).position, glm::vec3(2, 3, 4));
    EXPECT_EQ(single.Travel(0.0, 1.0), 1.0);

    // With no points there is nothing to sample, and Project still answers with a valid percent,
    // 0.
    const SplineCurve none;
    EXPECT_TRUE(none.Samples().empty());
    EXPECT_EQ(none.Project({1, 1, 1}), 0.0);
}

TEST(SplineCurveTest, TravelMovesByDistanceAndStopsAtTheEnds) {
    const SplineCurve curve({{0, 0, 0}, {0, 0, 8}});
    EXPECT_DOUBLE_EQ(curve.Travel(0.25, 2.0), 0.5);
    EXPECT_DOUBLE_EQ(curve.Travel(0.25, -1.0), 0.125);
    EXPECT_EQ(curve.Travel(0.9, 5.0), 1.0);
    EXPECT_EQ(curve.Travel(0.1, -5.0), 0.0);
}

// The test framework builds a new fixture for each test, so objects and listeners from one test do
// not reach the engine of the next.
class SplineComponentTest : public ::testing::Test {
protected:
    SplineComponentTest() { eng::ResetProcessState(); }
    eng::Engine engine;
};

TEST_F(SplineComponentTest, ALocalSplineMovesTurnsAndScalesWithItsObject) {
    auto& o = engine.CreateObject("Slide");
    auto& spline = o.AddComponent<eng::Spline>(std::vector<glm::vec3>{{0, 0, 0}, {0, 0, 4}});
    // The transform is set after the component is added, so the spline has to follow later changes
    // of its object and not just the pose it was created in.
    o.transform().SetPosition({10, 1, 0});
    o.transform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    o.transform().SetLocalScale(glm::vec3(2.0f));

    // The local end (0, 0, 4) doubles to (0, 0, 8), turns to (8, 0, 0) and moves to (18, 1, 0).
    const eng::SplineSample end = spline.Evaluate(1.0);
    EXPECT_LT(Distance(end.position, {18, 1, 0}), 1e-4f);  // local +z turned to world +x
    EXPECT_LT(Distance(end.direction, {1, 0, 0}), 1e-5f);
    EXPECT_NEAR(spline.Length(), 8.0, 1e-5);
    // In the world the spline runs along x from 10 to 18 at y = 1. The point is 2 units above it
    // at x = 14, which is 4 of 8 units along.
    EXPECT_NEAR(spline.Project({14, 3, 0}), 0.5, 1e-5);
    // Travelling is in world units.
    EXPECT_NEAR(spline.Travel(0.0, 2.0), 0.25, 1e-9);
}

// The points of a world spline are not passed through the object's transform: moving the object by
// 5 on each axis leaves both the end and the length as given.
TEST_F(SplineComponentTest, AWorldSplineStaysPutWhenItsObjectMoves) {
    auto& o = engine.CreateObject("Rail");
    auto& spline = o.AddComponent<eng::Spline>(std::vector<glm::vec3>{{0, 0, 0}, {0, 0, 4}},
                                               eng::SplineSpace::World);
    o.transform().SetPosition({5, 5, 5});
    EXPECT_LT(Distance(spline.Evaluate(1.0).position, {0, 0, 4}), 1e-5f);
    EXPECT_NEAR(spline.Length(), 4.0, 1e-6);
}

TEST_F(SplineComponentTest, ChangingThePointsRebuildsAndTellsTheListeners) {
    auto& o = engine.CreateObject("Slide");
    auto& spline = o.AddComponent<eng::Spline>(std::vector<glm::vec3>{{0, 0, 0}, {0, 0, 4}});
    int notices = 0;
    double lengthSeen = 0.0;
    spline.onRebuild.AddListener([&] {
        ++notices;
        // Reading the length inside the notice shows that the curve is rebuilt before listeners
        // are told; told too early, they would see the old 4.
        lengthSeen = spline.Length();
    });
    engine.RunFrames(3, 0.125f);
    // Plain frames without a change send no notice.
    EXPECT_EQ(notices, 0);
    spline.SetPoints({{0, 0, 0}, {0, 0, 6}});
    // No frame has run since SetPoints, so the notice is sent during the call itself.
    EXPECT_EQ(notices, 1);
    EXPECT_NEAR(lengthSeen, 6.0, 1e-6);
    // A new sampling density counts as a rebuild too, although the control points stay the same.
    spline.SetSamplesPerSegment(3);
    EXPECT_EQ(notices, 2);
}

}  // namespace
