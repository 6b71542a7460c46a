// A scene that scripts keep rearranging between and during steps: switches, layers, kinds,
// parents, scales, bodies coming and going. Whatever the order, nothing crashes, no pose turns
// non-finite, and no callback is handed a collider that is already destroyed.
#include <random>

#include "tests/engine/physics/physics_fixture.h"

namespace physics_test {
namespace {

// Applies random changes to a crowd of physics objects and steps the world after each batch, while
// probes on the objects make further changes from inside the trigger and collision callbacks.
// Churn holds the objects through references that read as null once their object is gone, so each
// use checks first. All choices come from one seeded generator, so a seed stands for one sequence
// of draws, and adding or moving a draw changes everything after it. After every frame the
// surviving objects must still have finite positions.
class ChurnTest : public PhysicsTest {
protected:
    void Churn(unsigned seed);
};

TEST_F(ChurnTest, TheWorldSurvivesAnyOrderOfChanges) {
    Floor();
    // Fixed seeds make a failing sequence repeatable, and the trace names the seed that led to it.
    for (unsigned seed : {1234u, 7u, 99u}) {
        SCOPED_TRACE(seed);
        Churn(seed);
    }
}

void ChurnTest::Churn(unsigned seed) {
    std::mt19937 rng(seed);
    // Gives 0 to n - 1, so n must be above zero. Used as a condition, pick(2) holds about half the
    // time and pick(3) about two times in three.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::vector<eng::Ref<eng::GameObject>> objects;
    auto spawn = [&] {
        auto& o = engine.CreateObject("O" + std::to_string(objects.size()));
        // Whole-number places from -4 to 4 on both ground axes and heights from 0.5 to 3.5 crowd
        // the objects together, so that many overlap from the start.
        o.transform().SetPosition({static_cast<float>(pick(9) - 4),
                                   0.5f + static_cast<float>(pick(4)),
                                   static_cast<float>(pick(9) - 4)});
        switch (pick(3)) {
            case 0: o.AddComponent<eng::SphereCollider>(); break;
            case 1: o.AddComponent<eng::BoxCollider>(); break;
            default: o.AddComponent<eng::CapsuleCollider>().direction = pick(3); break;
        }
        if (pick(2)) o.GetComponent<eng::Collider>()->isTrigger = true;
        // About two thirds get a body, a quarter of those kinematic. The rest stay static
        // colliders, so all the kinds meet.
        if (pick(3)) o.AddComponent<eng::Rigidbody>().SetKinematic(pick(4) == 0);
        auto& probe = o.AddComponent<Probe>(nullptr);
        // The probe keeps a reference to its own object, not a plain pointer, and tests it before
        // asking for the destruction.
        probe.onTrigger = [&, self = eng::Ref<eng::GameObject>(&o)](const std::string&,
                                                                    eng::Collider& other) {
            EXPECT_FALSE(other.IsDestroyed());
            if (pick(40) == 0) other.SetEnabled(!other.enabled());
            if (pick(60) == 0 && self) engine.Destroy(*self);
            if (pick(60) == 0) other.gameObject().SetLayer(pick(3));
        };
        probe.onCollision = [&](const std::string&, eng::Collision& c) {
            EXPECT_FALSE(c.collider().IsDestroyed());
            if (pick(80) == 0)
                c.transform().SetLocalScale(glm::vec3(0.5f + 0.25f * static_cast<float>(pick(4))));
            // Comes last because it destroys an object at once, in the middle of the callback, and
            // c is not used after it.
            if (pick(120) == 0) engine.DestroyImmediate(c.gameObject());
        };
        objects.emplace_back(&o);
    };
    for (int i = 0; i < 30; ++i) spawn();
    physics.SetLayerCollision(1, 2, false);

    for (int frame = 0; frame < 400; ++frame) {
        for (int k = 0; k < 3; ++k) {
            eng::GameObject* o =
                objects[static_cast<std::size_t>(pick(static_cast<int>(objects.size())))].get();
            // Destroyed objects keep their place in the list, so a draw can land on one. That turn
            // is simply dropped.
            if (!o) continue;
            eng::Collider* c = o->GetComponent<eng::Collider>();
            eng::Rigidbody* rb = o->GetComponent<eng::Rigidbody>();
            // Twelve equally likely changes: 0 to 10 have their own case and 11 falls to the
            // default. Collider and body are looked up anew each turn because earlier changes may
            // have removed either.
            switch (pick(12)) {
                case 0: o->SetActive(!o->ActiveSelf()); break;
                case 1:
                    if (c) c->SetEnabled(!c->enabled());
                    break;
                case 2:
                    if (c) c->isTrigger = !c->isTrigger;
                    break;
                case 3: o->SetLayer(pick(3)); break;
                // Not zero: placing a child under a parent scaled to nothing has no answer.
                case 4:
                    o->transform().SetLocalScale(
                        glm::vec3(0.5f + static_cast<float>(pick(4)) * 0.5f));
                    break;
                case 5:
                    if (rb)
                        engine.Destroy(*rb);
                    else
                        o->AddComponent<eng::Rigidbody>();
                    break;
                case 6:
                    if (rb) rb->SetKinematic(!rb->isKinematic());
                    break;
                case 7: {
                    eng::GameObject* p =
                        objects[static_cast<std::size_t>(pick(static_cast<int>(objects.size())))]
                            .get();
                    // Drawing a destroyed object or the object itself detaches it from its parent,
                    // which also keeps an object from becoming its own parent.
                    o->transform().SetParent(p && p != o ? &p->transform() : nullptr);
                    break;
                }
                case 8:
                    o->transform().SetPosition(
                        {static_cast<float>(pick(9) - 4), 2.0f, static_cast<float>(pick(9) - 4)});
                    break;
                case 9:
                    if (rb) rb->AddForce({0, 5, 0}, eng::ForceMode::VelocityChange);
                    break;
                case 10:
                    // The second draw makes this rare, about one change in 48, so that the crowd
                    // is not used up early.
                    if (pick(4) == 0) engine.Destroy(*o);
                    break;
                default:
                    if (c)
                        engine.Destroy(*c);
                    else
                        o->AddComponent<eng::SphereCollider>();
                    break;
            }
        }
        // Frames 0, 25 and so on to 375 add 16 objects to the first 30, making up for those
        // destroyed.
        if (frame % 25 == 0) spawn();
        // Layers 0 and 2 meet from each multiple of 100 and stop meeting 50 frames later, while
        // objects on them may be touching.
        if (frame % 50 == 0) physics.SetLayerCollision(0, 2, frame % 100 == 0);
        // The answer does not matter. The query is there to reach the world while this frame's
        // changes have not been stepped yet.
        if (frame % 30 == 0) physics.Raycast({0, 10, 0}, {0, -1, 0});
        Frames(1);
        for (const auto& ref : objects) {
            if (const eng::GameObject* o = ref.get()) {
                const glm::vec3 p = o->transform().Position();
                // A failed assertion leaves Churn only, so the test still goes on to its next
                // seed. It also comes before the height check, since a comparison with NaN is
                // false and would let it pass.
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))
                    << o->name();
                // Fallen objects come back so that they keep meeting others.
                if (p.y < -20.0f)
                    const_cast<eng::GameObject*>(o)->transform().SetPosition({0, 3, 0});
            }
        }
    }
}

}  // namespace
}  // namespace physics_test
