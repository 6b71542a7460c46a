/*
 * Checks how pooled objects are reused and how raw touch and axis input becomes per-frame state. A
 * pooled instance goes through Spawn, Despawn and Spawn again, and a component that counts its
 * enables shows whether the same object came back with its hooks run. Destroying takes effect at
 * the end of a frame, so the pool tests step the engine before looking at the result. The input
 * tests need no engine: they inject events and call BeginFrame, which makes the next queued change
 * visible.
 */
#include <gtest/gtest.h>

#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/core/object_pool.h"

namespace {

class Fling : public eng::Component {
    ENG_COMPONENT(Fling)
public:
    void OnEnable() override { ++enables; }
    int enables = 0;
};

TEST(ObjectPoolTest, SpawnReusesAnIdleInstanceAndRunsItsEnableStepAgain) {
    eng::ResetProcessState();
    eng::Engine engine;
    eng::Prefab lost{"Lost", [](eng::GameObject& root) { root.AddComponent<Fling>(); }};
    auto& pool = eng::ObjectPool::Of(engine);
    auto& holder = engine.CreateObject("Junk");
    auto& a = pool.Spawn(lost, {1, 0, 0}, glm::quat(1, 0, 0, 0), &holder.transform());
    EXPECT_EQ(a.GetComponent<Fling>()->enables, 1);
    pool.Despawn(a);
    EXPECT_FALSE(a.ActiveSelf());
    EXPECT_EQ(pool.IdleCount(lost), 1);
    // No parent is passed this time, so the reused instance must leave the holder as well as take
    // the new position.
    auto& b = pool.Spawn(lost, {0, 2, 0}, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(b.GetComponent<Fling>()->enables, 2);
    EXPECT_EQ(b.Parent(), nullptr);
    EXPECT_NEAR(b.transform().Position().y, 2.0f, 1e-5f);

    auto& stranger = engine.CreateObject("NotPooled");
    eng::Ref<eng::GameObject> ref(stranger);
    // The pool did not make this object, so it is destroyed instead of being kept idle.
    pool.Despawn(stranger);
    engine.Step(0.02f);
    EXPECT_FALSE(ref);
}

// Spawns one instance of `prefab` from its OnDestroy.
class SpawnOnGoodbye : public eng::Component {
    ENG_COMPONENT(SpawnOnGoodbye)
public:
    explicit SpawnOnGoodbye(const eng::Prefab& prefab) : prefab_(prefab) {}
    void OnDestroy() override {
        eng::ObjectPool::Of(engine()).Spawn(prefab_, {0, 0, 0}, glm::quat(1, 0, 0, 0));
    }

private:
    // Held by reference and read as late as OnDestroy, so the prefab must outlive the component.
    const eng::Prefab& prefab_;
};

TEST(ObjectPoolTest, AnIdleInstanceInATreeBeingDestroyedIsNotHandedOut) {
    eng::ResetProcessState();
    eng::Engine engine;
    eng::Prefab lost{"Lost", [](eng::GameObject& root) { root.AddComponent<Fling>(); }};
    auto& pool = eng::ObjectPool::Of(engine);
    auto& holder = engine.CreateObject("Junk");
    auto& idle = pool.Spawn(lost, {1, 0, 0}, glm::quat(1, 0, 0, 0), &holder.transform());
    // The idle instance stays under the holder, so destroying the holder takes it along. The spawn
    // made from OnDestroy asks the pool while that is going on.
    pool.Despawn(idle);
    eng::Ref<eng::GameObject> idleRef(idle);
    holder.AddComponent<SpawnOnGoodbye>(lost);
    engine.Destroy(holder);
    engine.Step(0.02f);
    EXPECT_FALSE(idleRef);
    // Find skips inactive objects, so equal results mean no hidden leftover is found first. The
    // next check rules out both being null.
    ASSERT_EQ(engine.Find("Lost"), engine.FindIncludingInactive("Lost"));
    EXPECT_NE(engine.Find("Lost"), nullptr);  // a fresh one, on show
}

TEST(InputTest, TouchPhasesAdvanceOneChangePerFrame) {
    eng::Input input;
    input.InjectTouch(0, eng::TouchPhase::Began, {10, 20});
    input.InjectTouch(0, eng::TouchPhase::Ended, {10, 20});  // same frame: waits its turn
    input.BeginFrame();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, eng::TouchPhase::Began);
    EXPECT_TRUE(input.GetMouseButtonDown());
    input.BeginFrame();
    EXPECT_EQ(input.GetTouch(0).phase, eng::TouchPhase::Ended);
    EXPECT_TRUE(input.GetMouseButtonUp());
    // An ended touch is reported for one frame and then dropped.
    input.BeginFrame();
    EXPECT_EQ(input.TouchCount(), 0);

    input.InjectTouch(3, eng::TouchPhase::Began, {0, 0});
    // GetTouch takes an index, not a finger id: finger 3 is the only touch, so it sits at index 0.
    // The second BeginFrame has no new event, which turns Began into Stationary.
    input.BeginFrame();
    input.BeginFrame();
    EXPECT_EQ(input.GetTouch(0).phase, eng::TouchPhase::Stationary);
    input.InjectTouch(3, eng::TouchPhase::Moved, {5, 1});
    input.BeginFrame();
    EXPECT_EQ(input.GetTouch(0).phase, eng::TouchPhase::Moved);
    EXPECT_EQ(input.GetTouch(0).deltaPosition, glm::vec2(5, 1));
    EXPECT_FALSE(input.GetMouseButton());  // finger 3 is not the mouse
}

TEST(InputTest, JoystickIsClampedAndKeyboardAddsToIt) {
    eng::Input input;
    input.SetJoystick({2, -0.5f});
    EXPECT_EQ(input.Joystick(), glm::vec2(1, -0.5f));
    input.SetKeyboardAxes({-1, -1});
    // The stick is clamped per axis before the keys are added, and the sum is clamped again: x is
    // 1 - 1 = 0 (not 2 - 1), y is -0.5 - 1 = -1.5, cut to -1.
    EXPECT_EQ(input.Joystick(), glm::vec2(0, -1));
}

}  // namespace
