// Weak references reached through while empty, and what a throwing callback costs the frame.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/process_state.h"
#include "engine/core/engine.h"

namespace {

// A pointer becomes a handle only when written out (a capture of `this` or an argument cannot
// turn into a handle unseen); assigning a target stays a plain act.
static_assert(!std::is_convertible_v<eng::GameObject*, eng::Ref<eng::GameObject>>);
static_assert(std::is_constructible_v<eng::Ref<eng::GameObject>, eng::GameObject*>);
static_assert(std::is_assignable_v<eng::Ref<eng::GameObject>&, eng::GameObject*>);
// Null is the exception to the written-out rule: an empty handle cannot hide a target.
static_assert(std::is_convertible_v<std::nullptr_t, eng::Ref<eng::GameObject>>);

// Serves as a target to read through a handle and as a witness that other components still get
// their callbacks.
class Marker : public eng::Component {
    ENG_COMPONENT(Marker)
public:
    int value = 7;
    int updates = 0;
    bool* destroyed = nullptr;  // outlives the component
    void Update() override { ++updates; }
    void OnDestroy() override {
        // The flag lives in the test because the component's own fields cannot be read once it is
        // destroyed. It is optional, so null means nobody is watching.
        if (destroyed) *destroyed = true;
    }
};

// Throws from the one hook it is told to; every other hook is quiet.
class Thrower : public eng::Component {
    ENG_COMPONENT(Thrower)
public:
    explicit Thrower(std::string hook) : hook_(std::move(hook)) {}
    void Awake() override { Maybe("Awake"); }
    void OnEnable() override { Maybe("OnEnable"); }
    void Start() override { Maybe("Start"); }
    void FixedUpdate() override { Maybe("FixedUpdate"); }
    void Update() override { Maybe("Update"); }
    void LateUpdate() override { Maybe("LateUpdate"); }
    void OnDisable() override { Maybe("OnDisable"); }
    void OnDestroy() override { Maybe("OnDestroy"); }
    void OnApplicationPause(bool) override { Maybe("OnApplicationPause"); }
    void OnApplicationQuit() override { Maybe("OnApplicationQuit"); }

private:
    // Hooks are matched by name, so the string given to the constructor must be spelled exactly
    // like the method. The same string goes into the message, which the test looks for in the log.
    void Maybe(const std::string& hook) {
        if (hook == hook_) throw std::runtime_error(hook + " failed");
    }
    std::string hook_;
};

// Reaches through a reference it does not test first.
class Careless : public eng::Component {
    ENG_COMPONENT(Careless)
public:
    eng::Ref<Marker> target;
    // When the handle is empty the throw comes before the assignment, so seen keeps the last value
    // that was read.
    void Update() override { seen = target->value; }
    int seen = 0;
};

class RefTest : public ::testing::Test {
protected:
    void SetUp() override { eng::ResetProcessState(); }
    eng::Engine engine;
    static constexpr float kFrame = 1.0f / 30.0f;
};

TEST_F(RefTest, ReachingThroughAnEmptyRefIsReportedByTypeAndThrown) {
    auto& o = engine.CreateObject("Target");
    auto& marker = o.AddComponent<Marker>();
    eng::Ref<Marker> markerRef(marker);
    eng::Ref<eng::Transform> transformRef(o.transform());
    // Never assigned, so its report must differ from that of a handle whose target has gone.
    eng::Ref<eng::GameObject> never;
    EXPECT_EQ(markerRef->value, 7);
    // Takes effect at once, so the handles are empty without stepping a frame.
    engine.DestroyImmediate(o);

    struct Case {
        std::function<void()> reach;
        const char* line;
    };
    // Covers both ways through a handle, the arrow and the star, and both reasons for being empty.
    // Each line also pins how the target type is spelled in the report.
    const std::vector<Case> cases = {
        {[&] { (void)markerRef->value; }, "Ref<Marker> used while empty: its target was destroyed"},
        {[&] { (void)(*transformRef).ChildCount(); },
         "Ref<eng::Transform> used while empty: its target was destroyed"},
        {[&] { (void)never->name(); }, "Ref<eng::GameObject> used while empty: it was never set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case is then judged only by what it logs itself.
        eng::Log::Clear();
        // No callback is running here, so nothing but the handle itself can have written the log
        // line: it both reports and throws.
        EXPECT_THROW(c.reach(), eng::EmptyRefError);
        EXPECT_TRUE(eng::Log::Contains(c.line, eng::LogLevel::Error));
    }
}

TEST_F(RefTest, AnEmptyRefInACallbackCostsThatCallbackOnlyAndNamesTheObject) {
    auto& targetObject = engine.CreateObject("Target");
    auto& careless = engine.CreateObject("Hunter").AddComponent<Careless>();
    careless.target = targetObject.AddComponent<Marker>();
    auto& bystander = engine.CreateObject("Bystander").AddComponent<Marker>();
    engine.Step(kFrame);
    EXPECT_EQ(careless.seen, 7);
    engine.Destroy(targetObject);
    // Destroy waits for the end of the frame, so the first of these three frames still reads 7 and
    // only the next two throw.
    engine.RunFrames(3, kFrame);
    EXPECT_TRUE(
        eng::Log::Contains("Exception in Careless.Update on 'Hunter': Ref<Marker> used while "
                           "empty: its target was destroyed",
                           eng::LogLevel::Error));
    // One frame before the Destroy and three after it: the bystander missed none.
    EXPECT_EQ(bystander.updates, 4);
}

// Runs the same test once per hook name, on top of the engine and process reset from RefTest.
class CallbackBoundaryTest : public RefTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CallbackBoundaryTest, AThrowingHookIsLoggedWithTheObjectNameAndTheLifecycleGoesOn) {
    const std::string hook = GetParam();
    auto& bomb = engine.CreateObject("Bomb");
    // The thrower is added before the marker, so a failure that cut short the work on this object
    // would show in the marker.
    bomb.AddComponent<Thrower>(hook);
    auto& after = bomb.AddComponent<Marker>();  // the next component of the same object
    bool afterDestroyed = false;
    after.destroyed = &afterDestroyed;
    // Three frames of 1/30 s are 0.1 s, several fixed steps of 0.02 s, so FixedUpdate is reached
    // as well as the per-frame hooks.
    engine.RunFrames(3, kFrame);
    // Holds for every hook, including a failed Awake or Start on the component next to it.
    EXPECT_EQ(after.updates, 3);
    // The remaining hooks need their own triggers: pause, quit, then a destroy with a frame to
    // carry it out, which brings OnDisable and OnDestroy. Only after all of them can the log be
    // checked for whichever hook was chosen.
    engine.SendApplicationPause(true);
    engine.Quit();
    engine.Destroy(bomb);
    engine.Step(kFrame);
    EXPECT_TRUE(eng::Log::Contains(
        "Exception in Thrower." + hook + " on 'Bomb': " + hook + " failed", eng::LogLevel::Error));
    EXPECT_TRUE(afterDestroyed);
}

INSTANTIATE_TEST_SUITE_P(Hooks, CallbackBoundaryTest,
                         ::testing::Values("Awake", "OnEnable", "Start", "FixedUpdate", "Update",
                                           "LateUpdate", "OnDisable", "OnDestroy",
                                           "OnApplicationPause", "OnApplicationQuit"),
                         [](const auto& param) { return std::string(param.param); });

}  // namespace
