// Particle systems: playing on enable, emission by rate and bursts, emission on and off,
// start colours, and their own random numbers.
#include <gtest/gtest.h>

#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/render/particle_system.h"

namespace {

// Drives particle systems through fixed engine steps and compares particle counts, colours and
// positions with numbers worked out by hand. The fixture gives each system the same seed, so
// random draws repeat from run to run. Tests configure a system right after it is made, then let
// time pass with Run or call Emit and Simulate directly. Long lifetimes and a zero emission rate
// are used where a count must equal the number of particles born.
class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override { eng::ResetProcessState(); }
    eng::ParticleSystem& Make(const char* name = "Fx") {
        auto& ps = engine.CreateObject(name).AddComponent<eng::ParticleSystem>();
        ps.randomSeed = 7;
        return ps;
    }
    void Run(float seconds) {
        // The margin of 1e-4 absorbs the rounding that builds up in t, so that Run(1.0f) makes 50
        // steps and not a 51st.
        for (float t = 0.0f; t < seconds - 1e-4f; t += 0.02f) engine.Step(0.02f);
    }
    eng::Engine engine;
};

TEST_F(ParticleTest, PlaysWhenSwitchedOnAndEmitsAtItsRate) {
    auto& ps = Make();
    // Longer than the run, so no particle dies and the count equals the births: 20 a second for 1
    // second.
    ps.main.startLifetime = 10.0f;
    ps.emission.rateOverTime = 20.0f;
    EXPECT_TRUE(ps.IsPlaying());
    Run(1.0f);
    EXPECT_NEAR(ps.ParticleCount(), 20, 1);
    // Off, it clears; on again, it plays from the start.
    ps.gameObject().SetActive(false);
    EXPECT_EQ(ps.ParticleCount(), 0);
    EXPECT_FALSE(ps.IsPlaying());
    ps.gameObject().SetActive(true);
    EXPECT_TRUE(ps.IsPlaying());
    EXPECT_NEAR(ps.Time(), 0.0f, 1e-6f);
}

TEST_F(ParticleTest, EmissionOffStopsNewParticlesWhileTheLivingOnesFinish) {
    auto& ps = Make();
    ps.main.startLifetime = 0.5f;
    ps.emission.rateOverTime = 40.0f;
    Run(0.4f);
    // Around 16 particles after 0.4 seconds at 40 a second, all still younger than their lifetime
    // of 0.5.
    const int before = ps.ParticleCount();
    ASSERT_GT(before, 0);
    ps.emission.enabled = false;
    EXPECT_FALSE(ps.IsEmitting());
    engine.Step(0.02f);
    EXPECT_LE(ps.ParticleCount(), before);
    // Longer than the 0.5 second lifetime, so even the youngest particle has gone by the end.
    Run(0.6f);
    EXPECT_EQ(ps.ParticleCount(), 0);
    EXPECT_TRUE(ps.IsPlaying());  // still playing, only silent
    ps.emission.enabled = true;
    Run(0.2f);
    EXPECT_GT(ps.ParticleCount(), 0);
}

// One row of the burst table: the bursts, whether the system loops, how long to run and the number
// of particles expected by then.
struct BurstCase {
    const char* name;
    std::vector<eng::ParticleBurst> bursts;
    bool loop;
    float seconds;
    int expected;
};

// Takes both bases so that the parameterised test can use Make and Run from the plain fixture.
class ParticleBurstTest : public ParticleTest, public ::testing::WithParamInterface<BurstCase> {};

TEST_P(ParticleBurstTest, BurstsFireOncePerPlayThroughAtTheirTimes) {
    const BurstCase& c = GetParam();
    auto& ps = Make();
    // The table's times are measured against this one-second play-through. With looping on, a
    // burst of 4 at time 0 fires at 0, 1 and 2 within 2.5 seconds, which gives 12; without it the
    // same burst gives 4.
    ps.main.duration = 1.0f;
    ps.main.loop = c.loop;
    // Nothing dies during the test, so the count is the total of all bursts: three cycles of 5
    // leave 15.
    ps.main.startLifetime = 100.0f;
    ps.emission.rateOverTime = 0.0f;
    ps.emission.bursts = c.bursts;
    Run(c.seconds);
    EXPECT_EQ(ps.ParticleCount(), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Bursts, ParticleBurstTest,
    ::testing::Values(BurstCase{"at_start", {{0.0f, 12}}, false, 0.1f, 12},
                      BurstCase{"not_yet", {{0.5f, 12}}, false, 0.4f, 0},
                      BurstCase{"later", {{0.5f, 12}}, false, 0.6f, 12},
                      BurstCase{"three_cycles", {{0.0f, 5, 3, 0.1f}}, false, 0.5f, 15},
                      BurstCase{"once_without_loop", {{0.0f, 4}}, false, 2.5f, 4},
                      BurstCase{"every_loop", {{0.0f, 4}}, true, 2.5f, 12}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(ParticleTest, TheStartColourColoursTheParticlesBornAfterIt) {
    auto& ps = Make();
    ps.main.startLifetime = 10.0f;
    ps.emission.rateOverTime = 0.0f;
    // Without the fade, ColorOf gives back the start colour itself, which allows an exact
    // comparison.
    ps.overLifetime.fadeOut = 0.0f;
    ps.Emit(3);
    ps.main.startColor = {1, 0, 0, 1};
    ps.Emit(2);
    ASSERT_EQ(ps.ParticleCount(), 5);
    // Later particles go behind earlier ones: index 0 comes from the first Emit, while the colour
    // was still the default white, and index 4 from the second.
    EXPECT_EQ(ps.ColorOf(ps.Particles()[0]), glm::vec4(1.0f));
    EXPECT_EQ(ps.ColorOf(ps.Particles()[4]), glm::vec4(1, 0, 0, 1));
}

TEST_F(ParticleTest, AFiniteSystemStopsEmittingAtItsEndAndStopCanClear) {
    auto& ps = Make();
    ps.main.loop = false;
    ps.main.duration = 0.5f;
    ps.main.startLifetime = 2.0f;
    ps.emission.rateOverTime = 10.0f;
    Run(1.0f);
    EXPECT_FALSE(ps.IsPlaying());
    EXPECT_TRUE(ps.IsAlive());
    // Emission lasts only the 0.5 second duration, which at 10 a second gives 5. With a lifetime
    // of 2 seconds they are all still there at 1 second, hence alive but not playing.
    EXPECT_NEAR(ps.ParticleCount(), 5, 1);
    ps.Play();
    EXPECT_TRUE(ps.IsPlaying());
    ps.Stop(true, eng::StopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps.ParticleCount(), 0);
    EXPECT_FALSE(ps.IsAlive());
}

TEST_F(ParticleTest, PlayAndStopReachChildSystemsAndTheCapHolds) {
    auto& parent = Make("Burst");
    auto& child = parent.gameObject().AddChild("Sparks").AddComponent<eng::ParticleSystem>();
    // Both systems began playing when they were added, so clearing the flag comes too late for
    // that start. Switching the object off and on makes them start again with the flag read as
    // false.
    parent.main.playOnAwake = child.main.playOnAwake = false;
    parent.gameObject().SetActive(false);
    parent.gameObject().SetActive(true);
    EXPECT_FALSE(parent.IsPlaying());
    parent.Play();
    EXPECT_TRUE(child.IsPlaying());
    parent.Stop();
    EXPECT_FALSE(child.IsPlaying());
    parent.main.maxParticles = 5;
    parent.Emit(50);
    EXPECT_EQ(parent.ParticleCount(), 5);
}

TEST_F(ParticleTest, ParticlesDrawTheirOwnRandomNumbers) {
    engine.random().Seed(99);
    // Drawn from a separate generator with the same seed. Had the particles taken even one number
    // from the engine's generator, its next value would no longer match.
    const std::uint32_t expected = eng::Random(99).Next();
    auto& ps = Make();
    ps.main.startSpeed = {1.0f, 5.0f};
    ps.Emit(50);
    Run(0.5f);
    EXPECT_EQ(engine.random().Next(), expected);
    // The same seed gives the same particles.
    auto& again = Make("Again");
    again.main.startSpeed = {1.0f, 5.0f};
    again.Emit(50);
    ASSERT_EQ(again.ParticleCount(), 50);
    // Compared with again and not with ps, because ps has been stepped since it emitted. These two
    // have the same seed, settings and single Emit.
    auto& first = Make("First");
    first.main.startSpeed = {1.0f, 5.0f};
    first.Emit(50);
    EXPECT_EQ(again.Particles()[7].velocity, first.Particles()[7].velocity);
}

TEST_F(ParticleTest, GravityPullsAndWorldParticlesStayWhereTheyWereBorn) {
    auto& ps = Make();
    ps.main.simulationSpace = eng::ParticleSpace::World;
    ps.main.startSpeed = 0.0f;
    ps.main.gravityModifier = 1.0f;
    ps.main.startLifetime = 10.0f;
    ps.emission.rateOverTime = 0.0f;
    // With no radius and no start speed, the particle is born exactly at the object's position, x
    // = 5, and only gravity moves it.
    ps.shape.radius = 0.0f;
    ps.transform().SetPosition({5, 0, 0});
    ps.Emit(1);
    ps.transform().SetPosition({50, 0, 0});
    ps.Simulate(1.0f);
    const glm::vec3 p = ps.WorldPosition(ps.Particles()[0]);
    EXPECT_NEAR(p.x, 5.0f, 1e-4f);
    // The whole second is taken as one step: the velocity becomes -9.81 first and then carries the
    // particle for 1 second. Exact free fall would give -4.905, so cutting Simulate into smaller
    // steps would change this number.
    EXPECT_NEAR(p.y, -9.81f, 1e-3f);
}

}  // namespace
