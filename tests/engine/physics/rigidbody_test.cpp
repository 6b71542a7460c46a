// Rigid bodies: gravity, forces in their four modes, drag, mass, frozen rotation, kinematic
// bodies, and transforms written by scripts while the body moves.
#include <glm/gtc/quaternion.hpp>

#include "tests/engine/physics/physics_fixture.h"

namespace physics_test {
namespace {

using eng::ForceMode;

class RigidbodyTest : public PhysicsTest {};

TEST_F(RigidbodyTest, FallsUnderGravityOneBulletStepPerFixedStep) {
    auto& ball = Ball({0, 10, 0});
    // A frame of 1/30 s holds one or two steps of 0.02 s, so Steps can overshoot its argument. The
    // formulas must use the count it returns.
    const int n = Steps(25);
    // Semi-implicit Euler: after n steps of dt, v = -g n dt and y = y0 - g dt^2 n (n + 1) / 2.
    const float g = 9.81f;
    EXPECT_NEAR(Body(ball).velocity().y, -g * kDt * static_cast<float>(n), 1e-4f);
    EXPECT_NEAR(Y(ball), 10.0f - g * kDt * kDt * static_cast<float>(n * (n + 1)) / 2.0f, 1e-4f);
}

TEST_F(RigidbodyTest, GravityIsPerBodyAndTheWorldsGravityIsReadEveryStep) {
    auto& falling = Ball({0, 10, 0}, "Falling");
    auto& floating = Ball({5, 10, 0}, "Floating");
    Body(floating).SetUseGravity(false);
    Steps(10);
    // Ten steps drop the ball by 0.003924 * 55, about 0.22, so 9.9 leaves room on both sides.
    EXPECT_LT(Y(falling), 9.9f);
    EXPECT_FLOAT_EQ(Y(floating), 10.0f);

    // Assigned to the world while bodies exist: the falling ball must stop gaining speed at the
    // next step but keep what it has.
    physics.gravity = {0.0f, 0.0f, 0.0f};
    const float before = Body(falling).velocity().y;
    Steps(5);
    EXPECT_FLOAT_EQ(Body(falling).velocity().y, before);

    // Gravity along x alone shows that the whole vector is used. The floating ball never gathered
    // vertical speed, so its y velocity must stay zero.
    physics.gravity = {2.0f, 0.0f, 0.0f};
    Body(floating).SetUseGravity(true);
    Steps(5);
    EXPECT_GT(Body(floating).velocity().x, 0.0f);
    EXPECT_FLOAT_EQ(Body(floating).velocity().y, 0.0f);
}

TEST_F(RigidbodyTest, ForceModesChangeTheVelocityOnce) {
    struct Case {
        ForceMode mode;
        float expected;  // x velocity after a push of 10 on a body of mass 2
    };
    // Force and Acceleration act over one step and are scaled by kDt, the other two act at full
    // size. Force and Impulse are divided by the mass. The results are 0.1, 0.2, 5 and 10.
    const Case cases[] = {
        {ForceMode::Force, 10.0f / 2.0f * kDt},
        {ForceMode::Acceleration, 10.0f * kDt},
        {ForceMode::Impulse, 10.0f / 2.0f},
        {ForceMode::VelocityChange, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        auto& ball = Ball({0, 10, 0});
        Body(ball).SetUseGravity(false);
        Body(ball).mass = 2.0f;
        Steps(1);
        Body(ball).AddForce({10, 0, 0}, c.mode);
        EXPECT_FLOAT_EQ(Body(ball).velocity().x, 0.0f);  // applied at the next step
        // More than one step on purpose: a push that stayed queued would be added again and give a
        // multiple of the expected speed.
        Steps(3);
        EXPECT_NEAR(Body(ball).velocity().x, c.expected, 1e-5f);
        // The next case puts its ball at the same point, so this one has to be gone before then or
        // the two would overlap.
        engine.DestroyImmediate(ball);
    }
}

TEST_F(RigidbodyTest, PushesAddUpAndSurviveAVelocitySetBeforeTheStep) {
    auto& ball = Ball({0, 10, 0});
    Body(ball).SetUseGravity(false);
    Steps(1);
    Body(ball).AddForce({1, 0, 0}, ForceMode::VelocityChange);
    Body(ball).AddForce({0, 0, 2}, ForceMode::VelocityChange);
    // Setting the velocity replaces the current value but leaves the two waiting pushes queued.
    // The step then adds them: (0, 3, 0) + (1, 0, 0) + (0, 0, 2) = (1, 3, 2).
    Body(ball).SetVelocity({0, 3, 0});
    Steps(1);
    EXPECT_NEAR(glm::length(Body(ball).velocity() - glm::vec3(1, 3, 2)), 0.0f, 1e-5f);
}

TEST_F(RigidbodyTest, RelativeForceUsesTheBodysOwnAxes) {
    auto& ball = Ball({0, 10, 0});
    Body(ball).SetUseGravity(false);
    Body(ball).SetFreezeRotation(true);
    ball.transform().SetEulerAngles({0, 90, 0});  // its forward is world +x
    // With the body's z axis along world x, -8.4 on local z becomes -8.4 on world x, while the
    // 5.52 on y is untouched by the yaw.
    Body(ball).AddRelativeForce({0, 5.52f, -8.4f}, ForceMode::VelocityChange);
    Steps(1);
    EXPECT_NEAR(glm::length(Body(ball).velocity() - glm::vec3(-8.4f, 5.52f, 0)), 0.0f, 1e-4f);
}

TEST_F(RigidbodyTest, TorqueTurnsTheBodyAboutTheAxesLeftFree) {
    struct Case {
        glm::bvec3 frozen;
        glm::vec3 expected;
    };
    // A frozen axis loses its part of the torque and the free ones keep theirs in full, so
    // freezing x and z turns (1, 2, 3) into (0, 2, 0).
    const Case cases[] = {
        {{false, false, false}, {1, 2, 3}},
        {{true, false, true}, {0, 2, 0}},
        {{true, true, true}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        auto& ball = Ball({0, 10, 0});
        Body(ball).SetUseGravity(false);
        // The spin is compared with the full pushed value after several steps, so no damping may
        // eat into it.
        Body(ball).angularDrag = 0.0f;
        Body(ball).SetFreezeRotationAxes(c.frozen.x, c.frozen.y, c.frozen.z);
        Body(ball).AddTorque({1, 2, 3}, ForceMode::VelocityChange);
        Steps(2);
        EXPECT_NEAR(glm::length(Body(ball).angularVelocity() - c.expected), 0.0f, 1e-4f);
        const glm::quat turned = ball.transform().Rotation();
        // Compares two truths: the ball is unturned exactly when no spin is expected. A quaternion
        // and its negative are the same rotation, hence the abs. Two steps at 2 rad/s turn 0.08
        // rad, which gives w = cos(0.04), about 0.9992 and well below the limit.
        EXPECT_EQ(c.expected == glm::vec3(0.0f), std::abs(turned.w) > 0.99999f);
        engine.DestroyImmediate(ball);
    }
}

TEST_F(RigidbodyTest, FreezingStopsTurningAtOnce) {
    auto& ball = Ball({0, 10, 0});
    Body(ball).SetUseGravity(false);
    Body(ball).SetAngularVelocity({0, 4, 1});
    Steps(1);
    Body(ball).SetFreezeRotationAxes(false, true, false);
    // Read before any step runs, so the freeze itself has to clear the spin about y.
    EXPECT_FLOAT_EQ(Body(ball).angularVelocity().y, 0.0f);
    // One frozen axis is not enough for this getter; it reports true once all three are frozen.
    EXPECT_FALSE(Body(ball).freezeRotation());
    const glm::quat r = ball.transform().Rotation();
    Body(ball).SetFreezeRotation(true);
    EXPECT_TRUE(Body(ball).freezeRotation());
    Steps(5);
    const glm::quat after = ball.transform().Rotation();
    // The spin of 1 rad/s about z was still free until the full freeze. Left running for five
    // steps it would turn the ball 0.1 rad and bring this dot product down to about 0.99875.
    EXPECT_NEAR(std::abs(glm::dot(r, after)), 1.0f, 1e-6f);
}

TEST_F(RigidbodyTest, DragSlowsByOnePlusDragTimesTheStep) {
    auto& ball = Ball({0, 10, 0});
    Body(ball).SetUseGravity(false);
    Body(ball).drag = 0.5f;
    Body(ball).SetVelocity({8, 0, 0});
    const int n = Steps(20);
    // Each step divides the speed by 1 + 0.5 * 0.02 = 1.01, so 20 steps take 8 down to about 6.56.
    EXPECT_NEAR(Body(ball).velocity().x, 8.0f / std::pow(1.0f + 0.5f * kDt, static_cast<float>(n)),
                1e-3f);
    Body(ball).drag = 0.0f;
    const float v = Body(ball).velocity().x;
    Steps(10);
    EXPECT_FLOAT_EQ(Body(ball).velocity().x, v);
}

TEST_F(RigidbodyTest, MassIsReadAtEveryStep) {
    auto& ball = Ball({0, 10, 0});
    Body(ball).SetUseGravity(false);
    Body(ball).AddForce({2, 0, 0}, ForceMode::Impulse);
    Steps(1);
    EXPECT_NEAR(Body(ball).velocity().x, 2.0f, 1e-5f);
    // The same impulse of 2 gave 2 units of speed at the default mass and gives 0.5 at mass 4,
    // which makes 2.5 in total.
    Body(ball).mass = 4.0f;
    Body(ball).AddForce({2, 0, 0}, ForceMode::Impulse);
    Steps(1);
    EXPECT_NEAR(Body(ball).velocity().x, 2.5f, 1e-5f);
    Body(ball).mass = 0.0f;  // counts as tiny, never as static
    Steps(1);
    EXPECT_NEAR(Body(ball).velocity().x, 2.5f, 1e-5f);
    Body(ball).SetUseGravity(true);
    Steps(2);
    EXPECT_LT(Body(ball).velocity().y, 0.0f);
}

TEST_F(RigidbodyTest, WritingTheTransformTeleportsWithoutSweepingAndKeepsTheVelocity) {
    auto& wall = engine.CreateObject("Wall");
    wall.transform().SetPosition({5, 10, 0});
    wall.AddComponent<eng::BoxCollider>().size = {1, 10, 10};
    wall.AddComponent<Probe>(&log);
    auto& ball = Ball({0, 10, 0});
    Body(ball).SetUseGravity(false);
    Body(ball).SetVelocity({5, 0, 0});
    Steps(2);
    // The wall fills x from 4.5 to 5.5, right between the old and the new place. A swept move
    // would touch it and leave a line in the wall's Probe log.
    ball.transform().SetPosition({10, 10, 0});
    const int n = Steps(3);
    EXPECT_NEAR(ball.transform().Position().x, 10.0f + 5.0f * kDt * static_cast<float>(n), 1e-4f);
    EXPECT_FLOAT_EQ(Body(ball).velocity().x, 5.0f);
    EXPECT_TRUE(log.empty());
}

TEST_F(RigidbodyTest, MovePositionPlacesTheBodyAtRest) {
    auto& ball = Ball({0, 10, 0});
    Steps(10);
    // Unlike a plain transform write, this also drops the speed gathered while falling. The
    // transform shows the new place at once, without waiting for a step.
    Body(ball).MovePosition({3, 20, 0});
    EXPECT_EQ(ball.transform().Position(), glm::vec3(3, 20, 0));
    EXPECT_EQ(Body(ball).velocity(), glm::vec3(0.0f));
    Steps(1);
    // Holds for exactly one step from rest, a drop of 0.0039. Two steps would drop 0.0118 and miss
    // the tolerance, so changing the step counts above can break this check.
    EXPECT_NEAR(Y(ball), 20.0f - 9.81f * kDt * kDt, 1e-4f);
}

TEST_F(RigidbodyTest, ARotationWrittenEveryStepIsKeptWhileTheBodyMoves) {
    Floor();
    auto& racer = engine.CreateObject("Racer");
    racer.transform().SetPosition({0, 1, 0});
    auto& capsule = racer.AddComponent<eng::CapsuleCollider>();
    capsule.height = 2.0f;
    capsule.friction = 0.0f;
    // Minimum lets the capsule's zero friction win over whatever the floor has, so the ground
    // cannot slow the racer.
    capsule.frictionCombine = eng::MaterialCombine::Minimum;
    auto& rb = racer.AddComponent<eng::Rigidbody>();
    rb.SetFreezeRotationAxes(true, false, true);
    const glm::vec3 heading = glm::normalize(glm::vec3(1, 0, 1));
    // Runs before each physics step and writes velocity and rotation together. The rotation write
    // must not cost the body its movement, as a teleport on every step might.
    racer.AddComponent<EveryStep>([&] {
        rb.SetVelocity(heading * 8.0f);
        racer.transform().LookAt(racer.transform().Position() + heading);
    });
    // Lets the racer settle on the floor before the distance is measured; 50 steps at speed 8 then
    // cover 8 units.
    Steps(10);
    const glm::vec3 start = racer.transform().Position();
    const int n = Steps(50);
    const glm::vec3 moved = racer.transform().Position() - start;
    EXPECT_NEAR(glm::length(glm::vec2(moved.x, moved.z)), 8.0f * kDt * static_cast<float>(n),
                1e-2f);
    EXPECT_NEAR(racer.transform().Position().y, 1.0f, 0.02f);
    EXPECT_NEAR(glm::length(racer.transform().Forward() - heading), 0.0f, 1e-4f);
}

TEST_F(RigidbodyTest, KinematicBodyFollowsItsTransformAndPushesWithItsSpeed) {
    Floor();
    auto& ball = Ball({2.0f, 0.5f, 0});
    auto& pusher = engine.CreateObject("Pusher");
    pusher.transform().SetPosition({0, 0.5f, 0});
    pusher.AddComponent<eng::BoxCollider>();
    auto& rb = pusher.AddComponent<eng::Rigidbody>();
    rb.SetKinematic(true);
    rb.AddForce({100, 0, 0}, ForceMode::VelocityChange);  // ignored
    // Moves 0.06 a step. The body's velocity has to be worked out from that movement: 0.06 / 0.02
    // = 3.
    pusher.AddComponent<EveryStep>([&] { pusher.transform().Translate({3.0f * kDt, 0, 0}); });
    Steps(10);
    EXPECT_FLOAT_EQ(Y(pusher), 0.5f);  // no gravity, no fall
    EXPECT_NEAR(rb.velocity().x, 3.0f, 1e-3f);
    Steps(40);
    // Touching centres are 1.0 apart, half the box plus the ball's radius, and 0.1 is left as
    // slack. The pusher travels 3 units, past where the ball started, so the ball must have been
    // pushed.
    EXPECT_GT(ball.transform().Position().x, pusher.transform().Position().x + 0.9f);
    EXPECT_GT(Body(ball).velocity().x, 1.0f);
}

// A kinematic platform that rested long enough to sleep still holds what lies on it, and
// carries it with its speed once it moves again.
TEST_F(RigidbodyTest, ARestingKinematicPlatformHoldsAndThenLifts) {
    auto& platform = engine.CreateObject("Platform");
    platform.transform().SetPosition({0, -0.5f, 0});
    platform.AddComponent<eng::BoxCollider>().size = {10, 1, 10};
    platform.AddComponent<eng::Rigidbody>().SetKinematic(true);
    auto& ball = Ball({0, 0.5f, 0});
    Steps(60);
    EXPECT_NEAR(Y(ball), 0.5f, 0.02f);
    // Captured by reference, so clearing it later stops the platform without removing the
    // component.
    bool lifting = true;
    platform.AddComponent<EveryStep>([&] {
        if (lifting) platform.transform().Translate({0, 2.0f * kDt, 0});
    });
    Steps(25);  // one unit up
    lifting = false;
    // Needs exactly 25 steps of 0.04; one step more would put the platform outside the tolerance.
    EXPECT_NEAR(Y(platform), 0.5f, 1e-3f);
    EXPECT_NEAR(Y(ball), 1.5f, 0.05f);
    // The ball may still be bobbing just after the stop, so the tighter check waits until it has
    // settled.
    Steps(60);
    EXPECT_NEAR(Y(ball), 1.5f, 0.02f);
}

TEST_F(RigidbodyTest, SwitchingKinematicAtRunTime) {
    auto& ball = Ball({0, 10, 0});
    Body(ball).SetKinematic(true);
    Steps(10);
    EXPECT_FLOAT_EQ(Y(ball), 10.0f);
    Body(ball).SetKinematic(false);
    Steps(10);
    EXPECT_LT(Y(ball), 9.9f);
    // Switched in mid-fall: the speed it had must not carry it any further.
    Body(ball).SetKinematic(true);
    const float y = Y(ball);
    Steps(10);
    EXPECT_FLOAT_EQ(Y(ball), y);
}

TEST_F(RigidbodyTest, RemovingTheBodyLeavesItsCollidersStaticWhereTheyAre) {
    auto& block = engine.CreateObject("Block");
    block.transform().SetPosition({0, 5, 0});
    block.AddComponent<eng::BoxCollider>();
    auto& rb = block.AddComponent<eng::Rigidbody>();
    Steps(10);
    engine.Destroy(rb);
    // Destroy takes effect during a frame, unlike DestroyImmediate. The height is read afterwards,
    // once the block has stopped falling.
    Frames(1);
    const float y = Y(block);
    auto& ball = Ball({0, y + 3.0f, 0});
    Steps(100);
    EXPECT_FLOAT_EQ(Y(block), y);
    // The ball rests one unit above the block's centre, half the box plus its own radius, which
    // proves the collider still stands there without a body.
    EXPECT_NEAR(Y(ball), y + 1.0f, 0.02f);
}

TEST_F(RigidbodyTest, ADeactivatedBodyComesBackAtRest) {
    auto& ball = Ball({0, 10, 0});
    Body(ball).SetUseGravity(false);
    Body(ball).SetVelocity({4, 0, 0});
    Body(ball).AddForce({0, 0, 9}, ForceMode::VelocityChange);
    Steps(2);
    // Still queued when the object goes inactive. Both this push and the current speed must be
    // dropped, or the ball would move in the steps after it comes back.
    Body(ball).AddForce({0, 7, 0}, ForceMode::VelocityChange);
    ball.SetActive(false);
    ball.SetActive(true);
    EXPECT_EQ(Body(ball).velocity(), glm::vec3(0.0f));
    const glm::vec3 at = ball.transform().Position();
    Steps(3);
    EXPECT_EQ(ball.transform().Position(), at);
}

TEST_F(RigidbodyTest, TheSameInputsGiveTheSameResults) {
    auto run = [](eng::Engine& e) {
        // Asks for the physics world before any object exists, the same order the fixture uses for
        // its own engine.
        eng::PhysicsWorld::Of(e);
        auto& floor = e.CreateObject("Floor");
        floor.AddComponent<eng::BoxCollider>().size = {40, 1, 40};
        std::vector<eng::GameObject*> balls;
        // The small offsets make the balls topple into a pile, where the outcome depends on the
        // order contacts are solved in. Ball 5, for example, starts at (0.6, 7.5, 0.2).
        for (int i = 0; i < 12; ++i) {
            auto& b = e.CreateObject("B");
            b.transform().SetPosition({0.3f * static_cast<float>(i % 3),
                                       2.0f + 1.1f * static_cast<float>(i),
                                       0.2f * static_cast<float>(i % 2)});
            b.AddComponent<eng::SphereCollider>();
            b.AddComponent<eng::Rigidbody>().AddTorque({1, 0, static_cast<float>(i)},
                                                       ForceMode::VelocityChange);
            balls.push_back(&b);
        }
        e.RunFrames(90, kFrame);
        std::vector<float> out;
        for (auto* b : balls) {
            const glm::vec3 p = b->transform().Position();
            const glm::quat q = b->transform().Rotation();
            out.insert(out.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
        }
        return out;
    };
    std::vector<float> first, second;
    {
        // Each run has an engine of its own, destroyed before the next starts, so nothing is
        // carried over inside it.
        eng::Engine a;
        first = run(a);
    }
    {
        eng::Engine b;
        second = run(b);
    }
    // Compares all 84 floats, seven for each of 12 balls, with no tolerance: the runs must match
    // exactly, not just closely.
    EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace physics_test
