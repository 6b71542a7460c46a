// One physics step with four racer-like bodies (a solid capsule and a larger trigger capsule on
// a dynamic body with frozen tilt, steered at 8 units per second) and 200 ring-like box
// triggers standing on a floor: through the engine's physics world, and the same bodies in bare
// Bullet. The bare version does what any Bullet user must do for the same result: it moves the
// trigger capsules with their bodies and reads the contact manifolds after the step.
#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/physics/physics.h"

namespace {

constexpr float kDt = 0.02f;
constexpr int kRacers = 4;
constexpr int kRingColumns = 20;
constexpr int kRingRows = 10;
constexpr float kRacerScale = 0.6f;
// The height at which a racer's root rests: the scaled capsule is 0.792 high and its centre lies
// 0.396 below the root, so a root at 0.792 puts the capsule's bottom on the floor at y = 0.
constexpr float kRacerRestY = 1.32f * kRacerScale;

// Rings in a grid across the middle of the floor; racers circle through them.
glm::vec3 RingPosition(int column, int row) {
    // Centres the grid on the origin: columns run from -23.75 to 23.75 in x and rows from -11.25
    // to 11.25 in z, inside the floor's 30 units each way.
    return {-23.75f + 2.5f * static_cast<float>(column), 0.0f,
            -11.25f + 2.5f * static_cast<float>(row)};
}
// The parity of i picks the side in x and its half picks the side in z: racer 0 starts at (-6,
// -3), racer 1 at (6, -3), racer 2 at (-6, 3) and racer 3 at (6, 3).
glm::vec3 RacerStart(int i) { return {i % 2 ? 6.0f : -6.0f, kRacerRestY, i / 2 ? 3.0f : -3.0f}; }
// The steering of racer i at step k: 8 units per second, turning one radian per second.
glm::vec3 RacerVelocity(int i, long long k) {
    // Racers head a quarter turn apart. At 8 units per second and one radian per second each is
    // steered round a circle of radius 8, closed in about 314 steps.
    const float a = static_cast<float>(k) * kDt + static_cast<float>(i) * 1.5707963f;
    return {8.0f * std::cos(a), 0.0f, 8.0f * std::sin(a)};
}

// ---------------------------------------------------------------------------------------------
// Through the engine

class Steer : public eng::Component {
    ENG_COMPONENT(Steer)
public:
    explicit Steer(int index) : index_(index) {}
    void FixedUpdate() override {
        // Counts its own steps from zero, so the settling steps in EngineScene already use up the
        // first headings.
        GetComponent<eng::Rigidbody>()->SetVelocity(RacerVelocity(index_, steps_++));
    }

private:
    int index_;
    long long steps_ = 0;
};

struct EngineScene {
    eng::Engine engine;
    // Must stay below engine: members are initialised in the order of declaration, and this one
    // needs a finished engine.
    eng::PhysicsWorld& physics = eng::PhysicsWorld::Of(engine);
    std::vector<eng::Rigidbody*> racers;

    // With true each racer steers itself through a component; with false the caller sets the
    // velocities before each step.
    explicit EngineScene(bool steerInFixedUpdate) {
        auto& floor = engine.CreateObject("Floor");
        floor.transform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<eng::BoxCollider>().size = {60, 1, 60};
        for (int g = 0; g < kRingColumns; ++g) {
            auto& group = engine.CreateObject("RingGroup");
            for (int r = 0; r < kRingRows; ++r) {
                auto& ring = group.AddChild("Ring");
                ring.transform().SetPosition(RingPosition(g, r));
                auto& box = ring.AddComponent<eng::BoxCollider>();
                box.isTrigger = true;
                // Together with the centre below, the box spans y from 0 to 1.5, so it stands on
                // the floor and racers 0.792 high pass through it.
                box.size = {1.2f, 1.5f, 0.6f};
                box.center = {0, 0.75f, 0};
                // These children carry no component of their own; they add 800 objects to the
                // hierarchy over the 200 rings.
                for (int m = 0; m < 4; ++m) ring.AddChild("Mesh");
            }
        }
        for (int i = 0; i < kRacers; ++i) {
            auto& root = engine.CreateObject("Racer");
            root.transform().SetPosition(RacerStart(i));
            // Collider sizes below are given before this scale: a radius of 0.35 acts as 0.21.
            // BareScene has no object scale and multiplies by the factor itself.
            root.transform().SetLocalScale(glm::vec3(kRacerScale));
            auto& solid = root.AddComponent<eng::CapsuleCollider>();
            solid.center = {0, -0.66f, 0};
            solid.height = 1.32f;
            solid.radius = 0.35f;
            auto& hit = root.AddComponent<eng::CapsuleCollider>();
            hit.center = solid.center;
            hit.height = solid.height;
            hit.radius = 0.5f;
            hit.isTrigger = true;
            auto& rb = root.AddComponent<eng::Rigidbody>();
            rb.SetFreezeRotationAxes(true, false, true);
            if (steerInFixedUpdate) root.AddComponent<Steer>(i);
            root.AddChild("Body");
            racers.push_back(&rb);
        }
        for (int k = 0; k < 50; ++k) engine.Step(kDt);  // settled on the floor
    }

    // One physics step with the racers steered as at step k.
    void Step(long long k) {
        for (int i = 0; i < kRacers; ++i)
            racers[static_cast<std::size_t>(i)]->SetVelocity(RacerVelocity(i, k));
        physics.OnFixedStep(kDt);
    }
};

void BM_PhysicsStepEngine(benchmark::State& state) {
    eng::ResetProcessState();
    EngineScene scene(false);
    long long k = 0;
    for (auto _ : state) scene.Step(k++);
    benchmark::DoNotOptimize(scene.racers[0]->velocity());
}
BENCHMARK(BM_PhysicsStepEngine)->Unit(benchmark::kMicrosecond);

// The whole frame around that step: every component's FixedUpdate, Update and LateUpdate.
void BM_PhysicsFrameEngine(benchmark::State& state) {
    eng::ResetProcessState();
    EngineScene scene(true);
    for (auto _ : state) scene.engine.Step(kDt);  // exactly one fixed step per frame
    benchmark::DoNotOptimize(scene.racers[0]->velocity());
}
BENCHMARK(BM_PhysicsFrameEngine)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------------------------
// Bare Bullet

struct BareScene {
    // Each group is one bit. Bullet pairs two objects only when each one's mask contains the
    // other's group, so rings and floor, which accept racers and triggers alone, are never tested
    // against each other.
    enum : int { kRacerGroup = 1, kTriggerGroup = 2, kStaticGroup = 4, kRingGroup = 8 };

    // Torn down in reverse: bodies, shapes, then the world and what it uses.
    std::unique_ptr<btDefaultCollisionConfiguration> config =
        std::make_unique<btDefaultCollisionConfiguration>();
    std::unique_ptr<btCollisionDispatcher> dispatcher =
        std::make_unique<btCollisionDispatcher>(config.get());
    std::unique_ptr<btDbvtBroadphase> broadphase = std::make_unique<btDbvtBroadphase>();
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver =
        std::make_unique<btSequentialImpulseConstraintSolver>();
    std::unique_ptr<btDiscreteDynamicsWorld> world = std::make_unique<btDiscreteDynamicsWorld>(
        dispatcher.get(), broadphase.get(), solver.get(), config.get());
    // Owns the shapes, because Bullet bodies keep plain pointers to them and several bodies share
    // one shape.
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> statics;
    std::vector<std::unique_ptr<btRigidBody>> bodies;    // one per racer
    std::vector<std::unique_ptr<btRigidBody>> triggers;  // one per racer, moved with it
    btTransform triggerOffset;
    long long touching = 0;

    template <class S, class... A>
    S* Shape(A&&... args) {
        shapes.push_back(std::make_unique<S>(std::forward<A>(args)...));
        return static_cast<S*>(shapes.back().get());
    }
    btRigidBody* Static(btCollisionShape* shape, const btVector3& at, bool trigger, int group,
                        int mask) {
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, shape);
        info.m_startWorldTransform.setOrigin(at);
        statics.push_back(std::make_unique<btRigidBody>(info));
        btRigidBody* b = statics.back().get();
        if (trigger)
            b->setCollisionFlags(b->getCollisionFlags() |
                                 btCollisionObject::CF_NO_CONTACT_RESPONSE);
        // Resting statics are never revisited by Bullet, as in the engine's world: nothing
        // moves them here.
        b->forceActivationState(ISLAND_SLEEPING);
        world->addRigidBody(b, group, mask);
        return b;
    }

    BareScene() {
        world->setGravity(btVector3(0, -9.81f, 0));
        // Bounding boxes are then refreshed for active objects only, which leaves the 201 static
        // boxes out of each step's work.
        world->setForceUpdateAllAabbs(false);
        // Bullet boxes take half sizes: (30, 0.5, 30) is the engine scene's floor of 60 x 1 x 60.
        Static(Shape<btBoxShape>(btVector3(30, 0.5f, 30)), btVector3(0, -0.5f, 0), false,
               kStaticGroup, kRacerGroup | kTriggerGroup);
        auto* ringShape = Shape<btBoxShape>(btVector3(0.6f, 0.75f, 0.3f));
        for (int g = 0; g < kRingColumns; ++g) {
            for (int r = 0; r < kRingRows; ++r) {
                const glm::vec3 p = RingPosition(g, r);
                Static(ringShape, btVector3(p.x, p.y + 0.75f, p.z), true, kRingGroup,
                       kRacerGroup | kTriggerGroup);
            }
        }
        const float radius = 0.35f * kRacerScale;
        // A Bullet capsule's height leaves out its round caps, so the diameter is taken off: 0.792
        // - 0.42 = 0.372. The wider trigger keeps 0.192.
        const float cylinder = 1.32f * kRacerScale - 2.0f * radius;
        const float hitRadius = 0.5f * kRacerScale;
        auto* capsule = Shape<btCapsuleShape>(radius, cylinder);
        auto* hitCapsule = Shape<btCapsuleShape>(
            hitRadius, std::max(0.0f, 1.32f * kRacerScale - 2.0f * hitRadius));
        triggerOffset =
            btTransform(btQuaternion::getIdentity(), btVector3(0, -0.66f * kRacerScale, 0));
        for (int i = 0; i < kRacers; ++i) {
            // The compound lets the body's origin stay at the racer's root while the capsule hangs
            // 0.396 below it, as in the engine scene.
            auto* compound = Shape<btCompoundShape>();
            compound->addChildShape(triggerOffset, capsule);
            btVector3 inertia(0, 0, 0);
            compound->calculateLocalInertia(1.0f, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, compound, inertia);
            const glm::vec3 p = RacerStart(i);
            info.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
            bodies.push_back(std::make_unique<btRigidBody>(info));
            btRigidBody* body = bodies.back().get();
            body->setAngularFactor(btVector3(0, 1, 0));
            // Bullet multiplies the spin by (1 - damping) to the power of the step time. This
            // value, about 0.049, makes that factor exactly 1 / (1 + 0.05 * kDt), or 1 / 1.001 per
            // step.
            body->setDamping(0.0f, 1.0f - std::pow(1.0f + 0.05f * kDt, -1.0f / kDt));
            // Setting a velocity does not wake a sleeping body, so a racer must never fall asleep.
            body->forceActivationState(DISABLE_DEACTIVATION);
            world->addRigidBody(body, kRacerGroup, -1);

            btRigidBody::btRigidBodyConstructionInfo tinfo(0.0f, nullptr, hitCapsule);
            tinfo.m_startWorldTransform = body->getWorldTransform() * triggerOffset;
            triggers.push_back(std::make_unique<btRigidBody>(tinfo));
            btRigidBody* trigger = triggers.back().get();
            // Replaces the flags instead of adding to them, which drops the static flag that the
            // zero mass had set. It must happen before addRigidBody, which puts static bodies to
            // sleep.
            trigger->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                       btCollisionObject::CF_NO_CONTACT_RESPONSE);
            // Bullet skips pairs in which neither object is active. The rings sleep, so the
            // trigger has to stay awake to be tested against them.
            trigger->forceActivationState(DISABLE_DEACTIVATION);
            // The trigger surrounds its own racer's capsule, so without this pair of calls each
            // racer would report a constant contact with itself.
            trigger->setIgnoreCollisionCheck(body, true);
            body->setIgnoreCollisionCheck(trigger, true);
            world->addRigidBody(trigger, kTriggerGroup, -1);
        }
        for (long long k = 0; k < 50; ++k) Step(k);
    }

    // Bodies are declared after the world and so destroyed before it; taking them out here keeps
    // the world from holding pointers to freed bodies.
    ~BareScene() {
        for (auto& b : triggers) world->removeRigidBody(b.get());
        for (auto& b : bodies) world->removeRigidBody(b.get());
        for (auto& b : statics) world->removeRigidBody(b.get());
    }

    void Step(long long k) {
        for (int i = 0; i < kRacers; ++i) {
            btRigidBody& body = *bodies[static_cast<std::size_t>(i)];
            const glm::vec3 v = RacerVelocity(i, k);
            body.setLinearVelocity(btVector3(v.x, v.y, v.z));
            // The trigger takes the body's pose from before the step, so during the step it trails
            // by the distance moved, about 0.16 units at full speed.
            triggers[static_cast<std::size_t>(i)]->setWorldTransform(body.getWorldTransform() *
                                                                     triggerOffset);
        }
        // Zero substeps makes Bullet advance by exactly kDt in one go, with no time saved up and
        // no interpolation.
        world->stepSimulation(kDt, 0, kDt);
        for (int m = 0; m < dispatcher->getNumManifolds(); ++m) {
            const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
            for (int c = 0; c < manifold->getNumContacts(); ++c) {
                // A manifold can keep points whose surfaces are still slightly apart, so only
                // those within 0.01 count as touching. The total is of contact points, not of
                // pairs.
                if (manifold->getContactPoint(c).getDistance() <= 0.01f) ++touching;
            }
        }
    }
};

void BM_PhysicsStepBareBullet(benchmark::State& state) {
    BareScene scene;
    long long k = 0;
    for (auto _ : state) scene.Step(k++);
    benchmark::DoNotOptimize(scene.touching);
}
BENCHMARK(BM_PhysicsStepBareBullet)->Unit(benchmark::kMicrosecond);

// The CPU time of this thread: a shared machine that takes the core away for a while does
// not count against whichever side happened to be running.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Both of the above in one run: blocks of steps of each in turn, the one that goes first
// alternating, so that the load of a shared machine hits both alike. `ratio` is the engine's
// time per step over bare Bullet's.
void BM_PhysicsStepRatio(benchmark::State& state) {
    constexpr int kBlock = 25;
    eng::ResetProcessState();
    EngineScene ours(false);
    BareScene bare;
    long long oursStep = 0, bareStep = 0;
    double oursTime = 0.0, bareTime = 0.0;
    bool oursFirst = true;
    auto runOurs = [&] {
        const double t0 = ThreadSeconds();
        for (int s = 0; s < kBlock; ++s) ours.Step(oursStep++);
        oursTime += ThreadSeconds() - t0;
    };
    auto runBare = [&] {
        const double t0 = ThreadSeconds();
        for (int s = 0; s < kBlock; ++s) bare.Step(bareStep++);
        bareTime += ThreadSeconds() - t0;
    };
    for (auto _ : state) {
        if (oursFirst) {
            runOurs();
            runBare();
        } else {
            runBare();
            runOurs();
        }
        oursFirst = !oursFirst;
    }
    benchmark::DoNotOptimize(ours.racers[0]->velocity());
    benchmark::DoNotOptimize(bare.touching);
    const double steps = static_cast<double>(oursStep);
    state.counters["engine_us"] = 1e6 * oursTime / steps;
    state.counters["bare_us"] = 1e6 * bareTime / steps;
    state.counters["ratio"] = oursTime / bareTime;
}
BENCHMARK(BM_PhysicsStepRatio)->Unit(benchmark::kMicrosecond);

}  // namespace
