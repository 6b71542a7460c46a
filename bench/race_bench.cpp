// A headless race: the game scene on the five-platform course, three bots and the autopilot,
// stepped at the game's 30 frames per second. Reports game seconds simulated per wall-clock
// second.
//
// Side by side, the first twenty seconds of the same race and their physics alone in bare
// Bullet: a recording run notes, before every fixed step, what the physics is given (each
// collider's pose, size and switch, each body's pose and velocities); the bare replay builds
// the same bodies and shapes in a plain Bullet world, feeds it that input step by step and
// reads the contact manifolds after each step, as any Bullet user must for contact events.
// Everything the whole race costs above it is the frame loop, the game and the engine around
// the physics.
#include <benchmark/benchmark.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/gtc/quaternion.hpp>

#include "content/course_lists.h"
#include "content/scenes.h"
#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/physics/physics.h"
#include "game/bots/Autopilot.h"
#include "game/flow/GameManager.h"

namespace {

constexpr float kFrame = 1.0f / 30.0f;
constexpr int kFramesPerRace = 30 * 40;  // forty seconds: most racers are across by then
constexpr double kGameSecondsPerRace = kFramesPerRace * static_cast<double>(kFrame);
// The side-by-side run stops short of the finish: from there on the course hands out new
// bodies (the falling pieces of the next stretch), which a replay built from the start would
// not have.
constexpr int kFramesSideBySide = 30 * 20;
constexpr double kGameSecondsSideBySide = kFramesSideBySide * static_cast<double>(kFrame);

// The race at its start: the course built, the autopilot on the player, the level started.
std::unique_ptr<eng::Engine> StartRace() {
    eng::ResetProcessState();
    auto engine = std::make_unique<eng::Engine>();
    content::SetUpEngine(*engine);
    engine->random().Seed(3);
    if (!content::ChooseCourse("c5_long")) return nullptr;
    engine->LoadSceneNow(content::kGameScene);
    engine->FindWithTag("Player")->AddComponent<Autopilot>();
    engine->Step(kFrame);
    engine->FindObjectOfType<GameManager>()->StartLevel();
    // The course's navigation may still be building on a worker (the game lets its first frames
    // draw meanwhile): the race is timed from when it is in, since building it is the course's
    // cost, not the frames'. Asking for the mesh waits for it and changes nothing else.
    for (const eng::NavMeshSurface* surface : engine->FindObjectsOfType<eng::NavMeshSurface>(true))
        (void)surface->HasData();
    return engine;
}

void BM_HeadlessRace(benchmark::State& state) {
    double gameSeconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = StartRace();
        if (!engine) {
            state.SkipWithError("no course c5_long");
            return;
        }
        state.ResumeTiming();
        for (int i = 0; i < kFramesPerRace; ++i) engine->Step(kFrame);
        gameSeconds += kGameSecondsPerRace;
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["game_s_per_wall_s"] =
        benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessRace)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---------------------------------------------------------------------------------------------
// The race's physics input, recorded

enum class Kind { Box, Sphere, Capsule, Mesh };

struct ColliderInfo {
    Kind kind = Kind::Box;
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};
    float radius = 0.5f;
    float height = 2.0f;
    int axis = 1;
    std::vector<btScalar> vertices;  // meshes: x, y, z per vertex, local space
    std::vector<int> indices;
    bool trigger = false;
    int layer = 0;
    int body = -1;  // the rigid body it moves with, -1 when static
};

struct BodyInfo {
    float mass = 1.0f;
    bool kinematic = false;
};

struct ColliderState {
    bool on = false;
    glm::vec3 position{0.0f};  // of the shape's centre
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    bool operator==(const ColliderState&) const = default;
};

struct ColliderChange {
    std::size_t index;
    ColliderState now;
};

struct BodyState {
    bool on = false;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 velocity{0.0f};
    glm::vec3 angularVelocity{0.0f};
};

struct StepInput {
    std::vector<ColliderChange> changes;  // the colliders that differ from the step before
    std::vector<BodyState> bodies;
};

struct RaceRecording {
    bool complete = true;  // every collider and body of the run was there from its start
    float dt = 0.02f;
    std::uint32_t layerMasks[32] = {};
    std::vector<ColliderInfo> colliders;
    std::vector<BodyInfo> bodies;
    std::vector<StepInput> steps;
};

// Runs last in every fixed step, just before the physics step, and notes what it will see.
class PhysicsRecorder : public eng::Component {
    ENG_COMPONENT(PhysicsRecorder)
public:
    explicit PhysicsRecorder(RaceRecording& out) : out_(out) {}
    int ExecutionOrder() const override { return INT_MAX; }

    void Awake() override {
        out_.dt = time().FixedDeltaTime();
        auto& physics = eng::PhysicsWorld::Of(engine());
        for (int a = 0; a < 32; ++a) {
            for (int b = 0; b < 32; ++b) {
                if (physics.LayersCollide(a, b)) out_.layerMasks[a] |= 1u << b;
            }
        }
        for (eng::Rigidbody* rb : engine().FindObjectsOfType<eng::Rigidbody>(true)) {
            bodies_.emplace_back(rb);
            out_.bodies.push_back({rb->mass, rb->isKinematic()});
        }
        const auto colliders = engine().FindObjectsOfType<eng::Collider>(true);
        colliders_seen_ = colliders.size();
        for (eng::Collider* c : colliders) {
            ColliderInfo info;
            if (auto* box = dynamic_cast<eng::BoxCollider*>(c)) {
                info.kind = Kind::Box;
                info.center = box->center;
                info.size = box->size;
            } else if (auto* sphere = dynamic_cast<eng::SphereCollider*>(c)) {
                info.kind = Kind::Sphere;
                info.center = sphere->center;
                info.radius = sphere->radius;
            } else if (auto* capsule = dynamic_cast<eng::CapsuleCollider*>(c)) {
                info.kind = Kind::Capsule;
                info.center = capsule->center;
                info.radius = capsule->radius;
                info.height = capsule->height;
                info.axis =
                    capsule->direction == 0 || capsule->direction == 2 ? capsule->direction : 1;
            } else if (auto* mesh = dynamic_cast<eng::MeshCollider*>(c)) {
                info.kind = Kind::Mesh;
                for (const glm::vec3& v : mesh->vertices)
                    info.vertices.insert(info.vertices.end(), {v.x, v.y, v.z});
                for (std::uint32_t i : mesh->indices) info.indices.push_back(static_cast<int>(i));
            } else {
                continue;
            }
            info.trigger = c->isTrigger;
            info.layer = c->gameObject().layer();
            if (info.layer < 0 || info.layer > 31) continue;  // it meets nothing
            if (auto* rb = c->gameObject().GetComponentInParent<eng::Rigidbody>()) {
                for (std::size_t b = 0; b < bodies_.size(); ++b) {
                    if (bodies_[b].get() == rb) info.body = static_cast<int>(b);
                }
            }
            colliders_.emplace_back(c);
            last_.emplace_back();
            out_.colliders.push_back(std::move(info));
        }
    }

    void FixedUpdate() override {
        if (engine().FindObjectsOfType<eng::Collider>(true).size() != colliders_seen_ ||
            engine().FindObjectsOfType<eng::Rigidbody>(true).size() != bodies_.size())
            out_.complete = false;
        StepInput step;
        for (std::size_t i = 0; i < colliders_.size(); ++i) {
            ColliderState now;
            if (const eng::Collider* c = colliders_[i].get(); c && c->IsActiveAndEnabled()) {
                const eng::Transform& t = c->gameObject().transform();
                now.on = true;
                now.position = t.TransformPoint(out_.colliders[i].center);
                now.rotation = t.Rotation();
                now.scale = glm::abs(t.LossyScale());
            }
            if (step_ == 0 || !(now == last_[i])) step.changes.push_back({i, now});
            last_[i] = now;
        }
        for (const eng::Ref<eng::Rigidbody>& ref : bodies_) {
            BodyState b;
            if (const eng::Rigidbody* rb = ref.get(); rb && rb->IsActiveAndEnabled()) {
                const eng::Transform& t = rb->gameObject().transform();
                b = {true, t.Position(), t.Rotation(), rb->velocity(), rb->angularVelocity()};
            }
            step.bodies.push_back(b);
        }
        out_.steps.push_back(std::move(step));
        ++step_;
    }

private:
    RaceRecording& out_;
    std::size_t colliders_seen_ = 0;
    std::vector<eng::Ref<eng::Collider>> colliders_;
    std::vector<ColliderState> last_;
    std::vector<eng::Ref<eng::Rigidbody>> bodies_;
    long long step_ = 0;
};

RaceRecording RecordRace() {
    RaceRecording recording;
    auto engine = StartRace();
    if (!engine) return recording;
    engine->CreateObject("PhysicsRecorder").AddComponent<PhysicsRecorder>(recording);
    for (int i = 0; i < kFramesSideBySide; ++i) engine->Step(kFrame);
    return recording;
}

// ---------------------------------------------------------------------------------------------
// The same physics in bare Bullet

btVector3 Bt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
btTransform Bt(const glm::vec3& p, const glm::quat& q) {
    return btTransform(btQuaternion(q.x, q.y, q.z, q.w), Bt(p));
}

class BareRace {
public:
    explicit BareRace(const RaceRecording& rec) : rec_(rec) {
        world_->setGravity(btVector3(0, -9.81f, 0));
        world_->setForceUpdateAllAabbs(false);
        bodies_.resize(rec.bodies.size());
        items_.resize(rec.colliders.size());
        // The bodies' compounds hold their solid colliders; triggers, statics and meshes are
        // objects of their own, as the engine places them.
        for (std::size_t i = 0; i < rec.colliders.size(); ++i) {
            const ColliderInfo& info = rec.colliders[i];
            Item& item = items_[i];
            MakeShape(info, item);
            const bool inCompound = info.body >= 0 && !info.trigger && info.kind != Kind::Mesh;
            if (inCompound) {
                Body& body = bodies_[static_cast<std::size_t>(info.body)];
                if (!body.compound) body.compound = std::make_unique<btCompoundShape>();
                item.child = body.compound->getNumChildShapes();
                item.body = info.body;
                body.compound->addChildShape(btTransform::getIdentity(), item.shape.get());
                continue;
            }
            if (info.body >= 0 && info.kind == Kind::Mesh &&
                !rec.bodies[static_cast<std::size_t>(info.body)].kinematic)
                continue;  // a mesh takes no part under a moving body
            item.object = std::make_unique<btCollisionObject>();
            item.object->setCollisionShape(item.shape.get());
            int flags = info.body >= 0 ? btCollisionObject::CF_KINEMATIC_OBJECT
                                       : btCollisionObject::CF_STATIC_OBJECT;
            if (info.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
            item.object->setCollisionFlags(flags);
            // Resting statics are never revisited by Bullet; a move refreshes them.
            item.object->forceActivationState(info.body >= 0 ? DISABLE_DEACTIVATION
                                                             : ISLAND_SLEEPING);
            item.object->setUserIndex(info.body);
            item.object->setUserIndex2(info.trigger ? 1 : 0);
        }
        for (std::size_t b = 0; b < bodies_.size(); ++b) {
            Body& body = bodies_[b];
            if (!body.compound) continue;
            const BodyInfo& info = rec.bodies[b];
            const float mass = info.kinematic ? 0.0f : std::max(info.mass, 1e-7f);
            btVector3 inertia(0, 0, 0);
            if (mass > 0.0f) body.compound->calculateLocalInertia(mass, inertia);
            btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, body.compound.get(),
                                                        inertia);
            body.body = std::make_unique<btRigidBody>(ci);
            if (info.kinematic)
                body.body->setCollisionFlags(body.body->getCollisionFlags() |
                                             btCollisionObject::CF_KINEMATIC_OBJECT);
            body.body->forceActivationState(DISABLE_DEACTIVATION);
            body.body->setUserIndex(static_cast<int>(b));
            body.body->setUserIndex2(0);
        }
        broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(&filter_);
    }

    ~BareRace() {
        for (Item& item : items_) {
            if (item.inWorld) world_->removeCollisionObject(item.object.get());
        }
        for (Body& body : bodies_) {
            if (body.inWorld) world_->removeRigidBody(body.body.get());
        }
    }

    std::size_t Steps() const { return rec_.steps.size(); }

    void Step(std::size_t k) {
        const StepInput& in = rec_.steps[k];
        for (const ColliderChange& change : in.changes) Apply(change, in);
        for (std::size_t b = 0; b < bodies_.size(); ++b) {
            Body& body = bodies_[b];
            if (!body.body) continue;
            const BodyState& s = in.bodies[b];
            if (s.on != body.inWorld) {
                if (s.on) {
                    world_->addRigidBody(body.body.get(), BodyGroup(b), BodyMask(b));
                } else {
                    world_->removeRigidBody(body.body.get());
                }
                body.inWorld = s.on;
            }
            if (!s.on) continue;
            if (body.shapeChanged) {
                body.compound->recalculateLocalAabb();
                body.shapeChanged = false;
            }
            const btTransform pose = Bt(s.position, s.rotation);
            body.body->setWorldTransform(pose);
            body.body->setInterpolationWorldTransform(pose);
            body.body->setLinearVelocity(Bt(s.velocity));
            body.body->setAngularVelocity(Bt(s.angularVelocity));
        }
        world_->stepSimulation(rec_.dt, 0, rec_.dt);
        for (int m = 0; m < dispatcher_->getNumManifolds(); ++m) {
            const btPersistentManifold* manifold = dispatcher_->getManifoldByIndexInternal(m);
            for (int c = 0; c < manifold->getNumContacts(); ++c) {
                if (manifold->getContactPoint(c).getDistance() <= 0.01f) ++touching_;
            }
        }
    }

    long long touching() const { return touching_; }

private:
    struct Item {
        std::unique_ptr<btTriangleIndexVertexArray> triangles;
        std::unique_ptr<btCollisionShape> shape;
        std::unique_ptr<btCollisionObject> object;  // own placement
        int body = -1;                              // compound placement
        int child = -1;
        bool inWorld = false;
        glm::vec3 fittedScale{-1.0f};
        btTransform local = btTransform::getIdentity();
    };
    struct Body {
        std::unique_ptr<btCompoundShape> compound;
        std::unique_ptr<btRigidBody> body;
        bool inWorld = false;
        bool shapeChanged = false;
    };

    // A body's layer is that of its first solid.
    int BodyLayer(std::size_t b) const {
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (items_[i].body == static_cast<int>(b)) return rec_.colliders[i].layer;
        }
        return 0;
    }
    int BodyGroup(std::size_t b) const { return static_cast<int>(1u << BodyLayer(b)); }
    int BodyMask(std::size_t b) const {
        return static_cast<int>(rec_.layerMasks[static_cast<std::size_t>(BodyLayer(b))]);
    }

    void MakeShape(const ColliderInfo& info, Item& item) {
        switch (info.kind) {
            case Kind::Box:
                item.shape = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
                break;
            case Kind::Sphere: item.shape = std::make_unique<btSphereShape>(0.5f); break;
            case Kind::Capsule:
                if (info.axis == 0) {
                    item.shape = std::make_unique<btCapsuleShapeX>(0.5f, 1.0f);
                } else if (info.axis == 2) {
                    item.shape = std::make_unique<btCapsuleShapeZ>(0.5f, 1.0f);
                } else {
                    item.shape = std::make_unique<btCapsuleShape>(0.5f, 1.0f);
                }
                break;
            case Kind::Mesh: {
                if (info.indices.size() < 3) {
                    item.shape = std::make_unique<btEmptyShape>();
                    break;
                }
                item.triangles = std::make_unique<btTriangleIndexVertexArray>(
                    static_cast<int>(info.indices.size() / 3),
                    const_cast<int*>(info.indices.data()), 3 * static_cast<int>(sizeof(int)),
                    static_cast<int>(info.vertices.size() / 3),
                    const_cast<btScalar*>(info.vertices.data()),
                    3 * static_cast<int>(sizeof(btScalar)));
                item.shape = std::make_unique<btBvhTriangleMeshShape>(item.triangles.get(), true);
                break;
            }
        }
    }

    // The engine's sizes: boxes keep their margin inside, capsules and spheres take the
    // largest scale across.
    bool Fit(const ColliderInfo& info, Item& item, const glm::vec3& scale) {
        if (scale == item.fittedScale) return false;
        item.fittedScale = scale;
        constexpr float kMin = 1e-4f;
        switch (info.kind) {
            case Kind::Box: {
                const glm::vec3 h = glm::max(glm::abs(info.size) * scale * 0.5f, glm::vec3(kMin));
                const float margin = std::min(0.04f, 0.5f * std::min({h.x, h.y, h.z}));
                auto& box = static_cast<btBoxShape&>(*item.shape);
                box.btConvexInternalShape::setMargin(margin);
                box.setImplicitShapeDimensions(Bt(h) - btVector3(margin, margin, margin));
                break;
            }
            case Kind::Sphere:
                static_cast<btSphereShape&>(*item.shape)
                    .setUnscaledRadius(std::max(
                        std::abs(info.radius) * std::max({scale.x, scale.y, scale.z}), kMin));
                break;
            case Kind::Capsule: {
                const auto a = static_cast<glm::length_t>(info.axis);
                const float across = std::max(scale[(a + 1) % 3], scale[(a + 2) % 3]);
                const float r = std::max(std::abs(info.radius) * across, kMin);
                btVector3 dims(r, r, r);
                dims[info.axis] = std::max(0.0f, 0.5f * std::abs(info.height) * scale[a] - r);
                auto& capsule = static_cast<btCapsuleShape&>(*item.shape);
                capsule.setImplicitShapeDimensions(dims);
                capsule.setLocalScaling(btVector3(1, 1, 1));
                break;
            }
            case Kind::Mesh: item.shape->setLocalScaling(Bt(scale)); break;
        }
        return true;
    }

    void Apply(const ColliderChange& change, const StepInput& in) {
        const ColliderInfo& info = rec_.colliders[change.index];
        Item& item = items_[change.index];
        const ColliderState& s = change.now;
        const bool refitted = s.on && Fit(info, item, s.scale);
        if (item.child >= 0) {
            Body& body = bodies_[static_cast<std::size_t>(item.body)];
            const BodyState& b = in.bodies[static_cast<std::size_t>(item.body)];
            if (!s.on || !b.on) return;
            const btTransform local =
                Bt(b.position, b.rotation).inverseTimes(Bt(s.position, s.rotation));
            if (!(local.getOrigin() - item.local.getOrigin()).fuzzyZero() ||
                !(local.getRotation() == item.local.getRotation()) || refitted) {
                item.local = local;
                body.compound->updateChildTransform(item.child, local, false);
                body.shapeChanged = true;
            }
            return;
        }
        if (!item.object) return;
        if (s.on) item.object->setWorldTransform(Bt(s.position, s.rotation));
        if (s.on != item.inWorld) {
            if (s.on) {
                const int layer = info.layer;
                world_->addCollisionObject(item.object.get(), static_cast<int>(1u << layer),
                                           static_cast<int>(rec_.layerMasks[layer]));
            } else {
                world_->removeCollisionObject(item.object.get());
            }
            item.inWorld = s.on;
        } else if (s.on) {
            world_->updateSingleAabb(item.object.get());
        }
    }

    // The pairs that can make an event, as the engine's world asks too: layers that collide,
    // never two colliders of one body; a trigger needs a body on a side, two solids a moving
    // body.
    class PairFilter final : public btOverlapFilterCallback {
    public:
        explicit PairFilter(const RaceRecording& rec) : rec_(rec) {}
        bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
            if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
                !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
                return false;
            const auto* objectA = static_cast<const btCollisionObject*>(a->m_clientObject);
            const auto* objectB = static_cast<const btCollisionObject*>(b->m_clientObject);
            const int bodyA = objectA->getUserIndex();
            const int bodyB = objectB->getUserIndex();
            if (bodyA >= 0 && bodyA == bodyB) return false;
            if (objectA->getUserIndex2() || objectB->getUserIndex2())
                return bodyA >= 0 || bodyB >= 0;
            return Moving(bodyA) || Moving(bodyB);
        }

    private:
        bool Moving(int body) const {
            return body >= 0 && !rec_.bodies[static_cast<std::size_t>(body)].kinematic;
        }
        const RaceRecording& rec_;
    };

    const RaceRecording& rec_;
    PairFilter filter_{rec_};
    // Torn down in reverse: objects and shapes, then the world and what it uses.
    std::unique_ptr<btDefaultCollisionConfiguration> config_ =
        std::make_unique<btDefaultCollisionConfiguration>();
    std::unique_ptr<btCollisionDispatcher> dispatcher_ =
        std::make_unique<btCollisionDispatcher>(config_.get());
    std::unique_ptr<btDbvtBroadphase> broadphase_ = std::make_unique<btDbvtBroadphase>();
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_ =
        std::make_unique<btSequentialImpulseConstraintSolver>();
    std::unique_ptr<btDiscreteDynamicsWorld> world_ = std::make_unique<btDiscreteDynamicsWorld>(
        dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    std::vector<Item> items_;
    std::vector<Body> bodies_;
    long long touching_ = 0;
};

// The whole race and its physics alone in bare Bullet, one of each per iteration, the one that
// goes first alternating so that the load of a shared machine hits both alike. `ratio` is the
// whole race's wall time over the bare physics' for the same game seconds.
void BM_HeadlessRaceRatio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const RaceRecording recording = RecordRace();
    if (recording.steps.empty()) {
        state.SkipWithError("no course c5_long");
        return;
    }
    if (!recording.complete) {
        state.SkipWithError("colliders or bodies came or went: the replay would miss them");
        return;
    }
    Clock::duration wholeTime{}, bareTime{};
    long long touching = 0;
    auto runWhole = [&] {
        auto engine = StartRace();
        const auto t0 = Clock::now();
        for (int i = 0; i < kFramesSideBySide; ++i) engine->Step(kFrame);
        wholeTime += Clock::now() - t0;
    };
    auto runBare = [&] {
        BareRace bare(recording);
        const auto t0 = Clock::now();
        for (std::size_t k = 0; k < bare.Steps(); ++k) bare.Step(k);
        bareTime += Clock::now() - t0;
        touching += bare.touching();
    };
    bool wholeFirst = true;
    double gameSeconds = 0.0;
    for (auto _ : state) {
        if (wholeFirst) {
            runWhole();
            runBare();
        } else {
            runBare();
            runWhole();
        }
        wholeFirst = !wholeFirst;
        gameSeconds += kGameSecondsSideBySide;
    }
    benchmark::DoNotOptimize(touching);
    const double whole = std::chrono::duration<double>(wholeTime).count();
    const double bare = std::chrono::duration<double>(bareTime).count();
    state.counters["game_s_per_wall_s"] = gameSeconds / whole;
    state.counters["bare_game_s_per_wall_s"] = gameSeconds / bare;
    state.counters["ratio"] = whole / bare;
    state.counters["colliders"] = static_cast<double>(recording.colliders.size());
    state.counters["bodies"] = static_cast<double>(recording.bodies.size());
}
BENCHMARK(BM_HeadlessRaceRatio)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
