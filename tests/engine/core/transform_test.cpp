#include <gtest/gtest.h>

#include <set>

#include <glm/gtc/matrix_transform.hpp>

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

// Root > Mid > Leaf, and Other beside them, in an engine of their own.
struct Chain {
    eng::Transform& root;
    eng::Transform& mid;
    eng::Transform& leaf;
    eng::Transform& other;  // off the chain
};

struct ChainScene {
    bool fresh = (eng::ResetProcessState(), true);  // before the engine is made
    eng::Engine engine;
    eng::Transform& root = engine.CreateObject("Root").transform();
    eng::Transform& mid = root.gameObject().AddChild("Mid").transform();
    eng::Transform& leaf = mid.gameObject().AddChild("Leaf").transform();
    eng::Transform& other = engine.CreateObject("Other").transform();
    Chain chain{root, mid, leaf, other};
};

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

// World values are remembered between reads: every change along the chain must show at once.
TEST(TransformTest, WorldValuesFollowEveryChangeAlongTheChain) {
    struct Case {
        const char* change;
        void (*apply)(Chain&);
    } cases[] = {
        {"root moved",
         [](Chain& c) {
             c.root.SetLocalPosition({3, -1, 2});
         }},
        {"root turned",
         [](Chain& c) {
             c.root.SetRotation(eng::QuatFromEuler({0, 45, 10}));
         }},
        {"root scaled",
         [](Chain& c) {
             c.root.SetLocalScale({2, 1, 0.5f});
         }},
        {"mid turned by angles",
         [](Chain& c) {
             c.mid.SetLocalEulerAngles({20, 0, 70});
         }},
        {"mid placed in the world",
         [](Chain& c) {
             c.mid.SetPosition({-4, 2, 9});
         }},
        {"mid under the other", [](Chain& c) { c.mid.SetParent(&c.other, false); }},
        {"leaf under the root", [](Chain& c) { c.leaf.SetParent(&c.root, false); }},
        {"leaf to the top", [](Chain& c) { c.leaf.SetParent(nullptr, false); }},
        {"root under the other", [](Chain& c) { c.root.SetParent(&c.other, true); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.change);
        ChainScene scene;
        auto& [root, mid, leaf, other] = scene.chain;
        root.SetLocalPosition({1, 2, 3});
        root.SetLocalRotation(eng::QuatFromEuler({0, 30, 0}));
        mid.SetLocalPosition({0, 1, 4});
        mid.SetLocalScale({1.5f, 1.5f, 1.5f});
        leaf.SetLocalPosition({2, 0, 0});
        leaf.SetLocalRotation(eng::QuatFromEuler({10, 0, 0}));
        other.SetLocalPosition({-6, 0, 1});
        other.SetLocalRotation(eng::QuatFromEuler({0, -90, 0}));
        other.SetLocalScale({3, 3, 3});
        // Read first, so that what is remembered is what could go stale.
        for (eng::Transform* t : {&root, &mid, &leaf, &other}) {
            (void)t->LocalToWorld();
            (void)t->Rotation();
        }
        k.apply(scene.chain);
        // The leaf's world values, composed afresh from the local values up its chain.
        glm::mat4 m(1.0f);
        glm::quat q(1, 0, 0, 0);
        for (const eng::Transform* t = &leaf; t; t = t->Parent()) {
            m = glm::translate(glm::mat4(1.0f), t->LocalPosition()) *
                glm::mat4_cast(t->LocalRotation()) * glm::scale(glm::mat4(1.0f), t->LocalScale()) *
                m;
            q = t->LocalRotation() * q;
        }
        ExpectNear(leaf.Position(), glm::vec3(m[3]));
        ExpectNear(leaf.TransformPoint({1, 1, 1}), glm::vec3(m * glm::vec4(1, 1, 1, 1)));
        ExpectNear(leaf.Forward(), glm::normalize(q) * glm::vec3(0, 0, 1));
    }
}

// Watchers of many resting objects compare the stamp instead of walking up the chain: it must
// move on for every change that reaches the world values, however many times, and for nothing
// else. Nothing is read but the stamp, so what carries a change down is the stamp's own read.
TEST(TransformTest, TheChangeStampMovesOnForEveryChangeAlongTheChainAndNothingElse) {
    struct Case {
        const char* change;
        bool reaches;
        void (*apply)(Chain&);
    } cases[] = {
        {"root moved", true,
         [](Chain& c) {
             c.root.SetLocalPosition({3, -1, 2});
         }},
        {"root turned", true,
         [](Chain& c) {
             c.root.SetRotation(eng::QuatFromEuler({0, 45, 0}));
         }},
        {"mid scaled", true,
         [](Chain& c) {
             c.mid.SetLocalScale({2, 1, 0.5f});
         }},
        {"mid placed in the world", true,
         [](Chain& c) {
             c.mid.SetPosition({-4, 2, 9});
         }},
        {"leaf turned by angles", true,
         [](Chain& c) {
             c.leaf.SetLocalEulerAngles({20, 0, 70});
         }},
        // Each time to the other place, so that the second round is a move too.
        {"mid under the other and back", true,
         [](Chain& c) { c.mid.SetParent(c.mid.Parent() == &c.other ? &c.root : &c.other, false); }},
        {"root under the other and back", true,
         [](Chain& c) { c.root.SetParent(c.root.Parent() ? nullptr : &c.other, true); }},
        {"leaf to the top and back", true,
         [](Chain& c) { c.leaf.SetParent(c.leaf.Parent() ? nullptr : &c.mid, true); }},
        {"the other moved", false,
         [](Chain& c) {
             c.other.SetLocalPosition({5, 5, 5});
         }},
        {"world values read", false,
         [](Chain& c) {
             (void)c.leaf.LocalToWorld();
             (void)c.mid.Position();
             (void)c.root.Rotation();
         }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.change);
        ChainScene scene;
        auto& [root, mid, leaf, other] = scene.chain;
        root.SetLocalPosition({1, 2, 3});
        mid.SetLocalPosition({0, 1, 4});
        // Twice: a change forgets what the first read remembered, and the next read must
        // remember it again for the second change to reach the leaf.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            const std::uint64_t before = leaf.ChangeStamp();
            EXPECT_EQ(leaf.ChangeStamp(), before);
            k.apply(scene.chain);
            EXPECT_EQ(leaf.ChangeStamp() != before, k.reaches);
        }
    }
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
