/*
 * Checks transform rotation, parenting and aiming, and the ranges of the random generator, by
 * comparing results with values worked out by hand. The transform cases that need objects reset
 * the process state before building their own engine, so no case relies on objects made by
 * another. Vectors go through one tolerance helper, while random draws are checked against exact
 * bounds.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"

namespace {

// The tolerance is absolute and per component, with no wrap-around for angles: 359.99 does not
// match 0.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(TransformTest, EulerAnglesRoundTripInTheirOneForm) {
    // Angles come back in 0 to 360, so -10 returns as 350 and 370 as 10.
    struct Case {
        glm::vec3 in, out;
    } cases[] = {
        {{0, 180, 0}, {0, 180, 0}},         {{30, 45, 60}, {30, 45, 60}},
        {{-10, -20, -30}, {350, 340, 330}}, {{0, 0, 180}, {0, 0, 180}},
        {{0, 370, 0}, {0, 10, 0}},
    };
    for (const auto& c : cases) {
        ExpectNear(eng::EulerFromQuat(eng::QuatFromEuler(c.in)), c.out, 1e-2f);
    }
    // Yaw applies last: a 90 degree yaw turns the forward axis to +x.
    ExpectNear(eng::QuatFromEuler({0, 90, 0}) * glm::vec3(0, 0, 1), {1, 0, 0});
}

TEST(TransformTest, ReparentingKeepsTheWorldPlacementUnlessAskedNotTo) {
    eng::ResetProcessState();
    eng::Engine engine;
    auto& parent = engine.CreateObject("P");
    parent.transform().SetPosition({10, 0, 0});
    parent.transform().SetLocalScale({2, 2, 2});
    parent.transform().SetEulerAngles({0, 90, 0});
    auto& child = engine.CreateObject("C");
    child.transform().SetPosition({10, 0, 5});
    child.transform().SetParent(&parent.transform());
    ExpectNear(child.transform().Position(), {10, 0, 5});
    // The child's world scale of 1 under a parent scaled 2 needs a local scale of 1 / 2 = 0.5.
    ExpectNear(child.transform().LocalScale(), {0.5f, 0.5f, 0.5f});
    ExpectNear(child.transform().LossyScale(), {1, 1, 1});
    child.transform().SetParent(nullptr);
    ExpectNear(child.transform().Position(), {10, 0, 5});

    auto& other = engine.CreateObject("O");
    other.transform().SetLocalPosition({1, 0, 0});
    other.transform().SetParent(&parent.transform(), false);
    ExpectNear(other.transform().LocalPosition(), {1, 0, 0});
    ExpectNear(other.transform().Position(), {10, 0, -2});  // yawed 90: +x becomes -z, scaled 2
}

TEST(TransformTest, LookAtFacesTheTargetAndIgnoresItsOwnPosition) {
    eng::ResetProcessState();
    eng::Engine engine;
    auto& o = engine.CreateObject("O");
    o.transform().LookAt({5, 0, 0});
    ExpectNear(o.transform().Forward(), {1, 0, 0});
    // Aiming at its own position gives a zero-length direction, so the earlier facing must stay.
    o.transform().LookAt(o.transform().Position());
    ExpectNear(o.transform().Forward(), {1, 0, 0});
}

TEST(RandomTest, IntegerRangeExcludesTheTopFloatRangeIncludesBothEnds) {
    eng::Random rng(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = rng.Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        seen.insert(v);
        // Float arguments select the overload whose upper end may be returned.
        const float f = rng.Range(0.85f, 0.95f);
        ASSERT_GE(f, 0.85f);
        ASSERT_LE(f, 0.95f);
    }
    // With the bounds asserted above, three distinct values mean 0, 1 and 2 all came up.
    EXPECT_EQ(seen.size(), 3u);
    // An empty range yields its lower bound.
    EXPECT_EQ(rng.Range(5, 5), 5);
    // Equal seeds must give equal sequences.
    eng::Random a(42), b(42);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.Range(0, 1000), b.Range(0, 1000));
}

}  // namespace
