// Lifecycle order, execution order, enable/disable, destroy and exceptions, through the real
// frame loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/process_state.h"
#include "engine/core/engine.h"

namespace {

// Global so that components can append from any callback, and still there when an engine is
// destroyed after a test body. Tests clear it to drop the calls of their setup and keep the part
// they check.
std::vector<std::string> g_calls;

// Writes one entry per lifecycle callback and only counts the per-frame ones, since logging every
// frame would bury the order under test; log_updates adds Update entries where a test needs them.
class Probe : public eng::Component {
    ENG_COMPONENT(Probe)
public:
    explicit Probe(std::string id, int order = 0) : id_(std::move(id)), order_(order) {}
    int ExecutionOrder() const override { return order_; }
    void Awake() override { g_calls.push_back(id_ + ".Awake"); }
    void OnEnable() override { g_calls.push_back(id_ + ".OnEnable"); }
    void Start() override { g_calls.push_back(id_ + ".Start"); }
    void Update() override {
        ++updates;
        if (log_updates) g_calls.push_back(id_ + ".Update");
        if (throw_in_update) throw std::runtime_error("boom");
    }
    void FixedUpdate() override { ++fixed; }
    void LateUpdate() override { ++late; }
    void OnDisable() override { g_calls.push_back(id_ + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(id_ + ".OnDestroy"); }

    int updates = 0, fixed = 0, late = 0;
    bool log_updates = false;
    bool throw_in_update = false;

private:
    std::string id_;
    int order_;
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::ResetProcessState();
        g_calls.clear();
    }
    eng::Engine engine;
    static constexpr float kFrame = 1.0f / 30.0f;
};

TEST_F(LifecycleTest, LoadedSceneCreatesEverythingBeforeAnyFirstFrameInExecutionOrder) {
    // Created in the order late, hub, child but with orders 5, -100 and 0, so creation order would
    // give a different list. Each component gets Awake and OnEnable together before the next one
    // gets its Awake.
    engine.RegisterScene(1, "Game", [](eng::Engine& e) {
        auto& a = e.CreateObject("A");
        a.AddComponent<Probe>("late", 5);
        auto& b = e.CreateObject("B");
        b.AddComponent<Probe>("hub", -100);
        b.AddChild("Child").AddComponent<Probe>("child", 0);
    });
    engine.LoadSceneNow(1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"hub.Awake", "hub.OnEnable", "child.Awake",
                                                 "child.OnEnable", "late.Awake", "late.OnEnable"}));
    g_calls.clear();
    engine.Step(kFrame);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"hub.Start", "child.Start", "late.Start"}));
}

TEST_F(LifecycleTest, FirstFrameWaitsUntilTheComponentIsEnabled) {
    auto& o = engine.CreateObject("O");
    auto& p = o.AddComponent<Probe>("p");
    p.SetEnabled(false);
    // Drops the calls from adding and disabling the component; Awake was among them, so it does
    // not appear again below.
    g_calls.clear();
    engine.RunFrames(3, kFrame);
    EXPECT_EQ(p.updates, 0);
    EXPECT_TRUE(g_calls.empty());
    p.SetEnabled(true);
    p.log_updates = true;
    engine.Step(kFrame);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.OnEnable", "p.Start", "p.Update"}));
}

TEST_F(LifecycleTest, InactiveObjectIsCreatedOnlyWhenFirstShown) {
    auto& parent = engine.CreateObject("Parent");
    parent.SetActive(false);
    auto& child = parent.AddChild("Child");
    child.AddComponent<Probe>("c");
    EXPECT_TRUE(g_calls.empty());
    parent.SetActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    g_calls.clear();
    // Awake belongs to the first activation only; hiding and showing again gives just OnDisable
    // and OnEnable.
    parent.SetActive(false);
    parent.SetActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.OnDisable", "c.OnEnable"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredAndReferencesReadEmptyAfterwards) {
    auto& o = engine.CreateObject("Doomed");
    auto& p = o.AddComponent<Probe>("d");
    eng::Ref<eng::GameObject> ref(o);
    eng::Ref<Probe> pref(p);
    eng::Ref<eng::Transform> tref(o.transform());
    engine.Step(kFrame);
    // Only marks the object. The next Step removes it with its components and transform, and from
    // then on the plain references o and p must not be used; the three Refs read as empty instead.
    engine.Destroy(o);
    EXPECT_TRUE(ref);  // still there until the end of the frame
    EXPECT_EQ(engine.Find("Doomed"), &o);
    engine.Step(kFrame);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(pref);
    EXPECT_FALSE(tref);
    EXPECT_EQ(engine.Find("Doomed"), nullptr);
    EXPECT_EQ(g_calls.back(), "d.OnDestroy");
}

TEST_F(LifecycleTest, ExceptionInACallbackIsLoggedWithTheObjectNameAndTheFrameGoesOn) {
    // Order -1 puts the failing component ahead of the good one, so good's counts show that the
    // same frame went on after the throw, LateUpdate included.
    auto& bad = engine.CreateObject("Broken").AddComponent<Probe>("bad", -1);
    bad.throw_in_update = true;
    auto& good = engine.CreateObject("Fine").AddComponent<Probe>("good", 1);
    engine.RunFrames(2, kFrame);
    EXPECT_EQ(good.updates, 2);
    EXPECT_EQ(good.late, 2);
    EXPECT_TRUE(
        eng::Log::Contains("Exception in Probe.Update on 'Broken': boom", eng::LogLevel::Error));
}

TEST_F(LifecycleTest, FixedStepsFollowScaledTime) {
    auto& p = engine.CreateObject("P").AddComponent<Probe>("p");
    // One second holds 1 / 0.02 = 50 fixed steps. At scale 0 no time builds up for them; at 0.5
    // the next 30 frames give half a second, 25 steps, so 75 in all. The step length itself stays
    // unscaled.
    engine.RunFrames(30, kFrame);  // one second at 30 frames per second
    EXPECT_EQ(p.fixed, 50);
    engine.time().SetTimeScale(0.0f);
    engine.RunFrames(30, kFrame);
    EXPECT_EQ(p.fixed, 50);
    EXPECT_EQ(p.updates, 60);  // per-frame callbacks never stop
    engine.time().SetTimeScale(0.5f);
    engine.RunFrames(30, kFrame);
    EXPECT_EQ(p.fixed, 75);
    EXPECT_FLOAT_EQ(engine.time().FixedDeltaTime(), 0.02f);
}

TEST_F(LifecycleTest, SceneReloadKeepsPersistentObjectsAndEmptiesSceneReferences) {
    int builds = 0;
    engine.RegisterScene(1, "Game", [&](eng::Engine& e) {
        ++builds;
        e.CreateObject("SceneThing").AddComponent<Probe>("s");
    });
    engine.LoadSceneNow(1);
    auto& keep = engine.CreateObject("Keeper");
    engine.DontDestroyOnLoad(keep);
    eng::Ref<eng::GameObject> sceneRef(engine.Find("SceneThing"));
    eng::Ref<eng::GameObject> keepRef(keep);
    engine.LoadScene(1);
    EXPECT_TRUE(sceneRef);  // a load waits for the end of the frame
    engine.Step(kFrame);
    EXPECT_EQ(builds, 2);
    // A Ref follows the object and not its name: the rebuilt scene has a new SceneThing, yet this
    // one reads empty.
    EXPECT_FALSE(sceneRef);
    EXPECT_TRUE(keepRef);
    EXPECT_NE(engine.Find("SceneThing"), nullptr);
    EXPECT_EQ(engine.ActiveSceneIndex(), 1);
}

TEST_F(LifecycleTest, UnknownSceneIsAnErrorAndNothingChanges) {
    engine.CreateObject("Stays");
    engine.LoadScene(7);
    engine.Step(kFrame);
    EXPECT_NE(engine.Find("Stays"), nullptr);
    EXPECT_TRUE(
        eng::Log::Contains("Scene with build index 7 is not in the build", eng::LogLevel::Error));
}

TEST_F(LifecycleTest, InstantiateBuildsThePrefabTreeAndCreatesItWhole) {
    eng::Prefab prefab{"Ring", [](eng::GameObject& root) {
                           root.SetTag("CirclePlayer");
                           root.AddComponent<Probe>("root");
                           for (int i = 0; i < 4; ++i) root.AddChild("Mesh" + std::to_string(i));
                       }};
    auto& parent = engine.CreateObject("Holder");
    parent.transform().SetPosition({10, 0, 0});
    // The position is in world space: under a parent at x = 10, a world x of 1 becomes a local x
    // of -9. The quaternion takes w first, so this is no rotation.
    auto& ring = engine.Instantiate(prefab, {1, 2, 3}, glm::quat(1, 0, 0, 0), &parent.transform());
    EXPECT_EQ(ring.transform().ChildCount(), 4);
    EXPECT_EQ(ring.Parent(), &parent);
    EXPECT_NEAR(ring.transform().Position().x, 1.0f, 1e-5f);
    EXPECT_NEAR(ring.transform().LocalPosition().x, -9.0f, 1e-5f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"root.Awake", "root.OnEnable"}));
    EXPECT_EQ(engine.FindWithTag("CirclePlayer"), &ring);
    EXPECT_EQ(engine.Find("Holder/Ring/Mesh2"), ring.Child(2));
}

// The frame loop visits only the components whose type has the callback: however a type comes
// by it, it is called, in execution order, whatever sits between.
class HiddenHooks : public eng::Component {
    ENG_COMPONENT(HiddenHooks)
public:
    explicit HiddenHooks(int order) : order_(order) {}
    int ExecutionOrder() const override { return order_; }

private:
    // Private overrides are still called through the base class, but a test for the callback that
    // names the member from outside would not find them.
    void FixedUpdate() override { g_calls.push_back("hidden.FixedUpdate"); }
    void Update() override { g_calls.push_back("hidden.Update"); }
    void LateUpdate() override { g_calls.push_back("hidden.LateUpdate"); }
    int order_;
};

// Has the callbacks only through its base and declares none itself. Its order of -3 puts it ahead
// of a HiddenHooks at -1, and both write the same entries, which therefore show up in pairs.
class InheritedHooks : public HiddenHooks {
    ENG_COMPONENT(InheritedHooks)
public:
    InheritedHooks() : HiddenHooks(-3) {}
};

class NoHooks : public eng::Component {
    ENG_COMPONENT(NoHooks)
public:
    void Start() override { g_calls.push_back("none.Start"); }
};

TEST_F(LifecycleTest, FrameCallbacksReachEveryTypeThatHasThemInExecutionOrder) {
    auto& o = engine.CreateObject("O");
    auto& open = o.AddComponent<Probe>("open", 5);
    open.log_updates = true;
    o.AddComponent<NoHooks>();
    o.AddComponent<HiddenHooks>(-1);
    engine.CreateObject("Late").AddComponent<InheritedHooks>();
    // 0.02 is the length of one fixed step, so each Step runs FixedUpdate once. This one also uses
    // up the Starts, which the clear then removes.
    engine.Step(0.02f);  // one fixed step
    g_calls.clear();
    engine.Step(0.02f);
    // All components finish one phase before the next begins, and within Update the Probe with
    // order 5 comes last. It only counts its fixed and late calls, so those are checked below.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"hidden.FixedUpdate", "hidden.FixedUpdate",
                                                 "hidden.Update", "hidden.Update", "open.Update",
                                                 "hidden.LateUpdate", "hidden.LateUpdate"}));
    EXPECT_EQ(open.fixed, 2);
    EXPECT_EQ(open.late, 2);
}

// A component waits for its first frame while it is off; whatever switches it on in the
// meantime, frames later, it gets its first frame in the next one.
TEST_F(LifecycleTest, WaitingFirstFrameComesWhicheverWayTheComponentIsSwitchedOn) {
    // Each hide and show pair works on the same switch: the component, its object or the parent.
    struct Case {
        const char* how;
        void (*hide)(eng::GameObject&, Probe&);
        void (*show)(eng::GameObject&, Probe&);
    } cases[] = {
        {"enabled", [](eng::GameObject&, Probe& p) { p.SetEnabled(false); },
         [](eng::GameObject&, Probe& p) { p.SetEnabled(true); }},
        {"activated", [](eng::GameObject& o, Probe&) { o.SetActive(false); },
         [](eng::GameObject& o, Probe&) { o.SetActive(true); }},
        {"parent activated", [](eng::GameObject& o, Probe&) { o.Parent()->SetActive(false); },
         [](eng::GameObject& o, Probe&) { o.Parent()->SetActive(true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Each case needs a fresh start, because SetUp runs once for the whole test.
        eng::ResetProcessState();
        eng::Engine e;
        auto& parent = e.CreateObject("Parent");
        auto& o = parent.AddChild("O");
        o.AddComponent<Probe>("first");
        e.Step(kFrame);  // first is awake; the second waits for its first frame
        // Added after the Step and hidden before the next one, so its Start is still due when it
        // is switched on.
        auto& second = o.AddComponent<Probe>("second");
        c.hide(o, second);
        e.RunFrames(3, kFrame);
        EXPECT_EQ(second.updates, 0);
        c.show(o, second);
        g_calls.clear();
        second.log_updates = true;
        e.Step(kFrame);
        EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "second.Start"), 1);
        EXPECT_EQ(second.updates, 1);
    }
}

// A scene of many components loses a few, or most, in one frame: whichever way the engine
// tidies its lists, the survivors keep their frames in execution order, a component that died
// waiting never gets its first frame, and one destroyed alone leaves the rest of its object.
TEST_F(LifecycleTest, WhatDiesLeavesEveryListAndTheSurvivorsKeepTheirOrder) {
    constexpr int kObjects = 200;
    // 40 removes objects 0, 40, 80, 120 and 160, so 5 of 200; 1 removes all but the last, which is
    // spared so that a survivor remains.
    struct Case {
        const char* what;
        int every;  // every `every`-th object dies
    } cases[] = {{"a few", 40}, {"most", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        eng::ResetProcessState();
        eng::Engine e;
        // Plain pointers to the engine's components. Once the second Step has run, those of a row
        // that died are dangling and must not be read, nor lone where loneDies is set.
        struct Row {
            Probe* runs;   // on, with frames
            Probe* waits;  // off: waits for its first frame
            Probe* lone;   // destroyed alone in some rows
            bool dies = false;
            bool loneDies = false;
        };
        std::vector<Row> rows;
        for (int i = 0; i < kObjects; ++i) {
            auto& o = e.CreateObject(std::to_string(i));
            // (i * 7) % 5 runs 0, 2, 4, 1, 3, so execution order differs from creation order and
            // each order is shared by 40 objects.
            Row row{&o.AddComponent<Probe>("p" + std::to_string(i), (i * 7) % 5),
                    &o.AddComponent<Probe>("w" + std::to_string(i)),
                    &o.AddComponent<Probe>("l" + std::to_string(i))};
            row.waits->SetEnabled(false);
            row.dies = i % c.every == 0 && i != kObjects - 1;
            // Picks objects 1, 51, 101 and 151 in the first case; in the second they all die
            // whole, so no component is destroyed alone.
            row.loneDies = !row.dies && i % 50 == 1;
            rows.push_back(row);
        }
        e.Step(kFrame);
        for (Row& row : rows) {
            if (row.dies) e.Destroy(row.runs->gameObject());
            if (row.loneDies) e.Destroy(*row.lone);
        }
        e.Step(kFrame);

        g_calls.clear();
        std::vector<const Row*> alive;
        for (const Row& row : rows) {
            if (row.dies) continue;
            // Pointers into rows hold because rows no longer grows.
            alive.push_back(&row);
            EXPECT_EQ(row.runs->gameObject().Components().size(), row.loneDies ? 2u : 3u);
            row.runs->log_updates = true;
            // Enabled only now, so its Start falls in the next Step; a Start left over from a dead
            // object would raise the count.
            row.waits->SetEnabled(true);
        }
        e.Step(kFrame);
        std::vector<std::string> updates, starts;
        for (const std::string& call : g_calls) {
            if (call[0] == 'p' && call.ends_with(".Update")) updates.push_back(call);
            if (call[0] == 'w' && call.ends_with(".Start")) starts.push_back(call);
        }
        // Components of equal order update in creation order, so the expected list needs a sort
        // that keeps ties in place.
        std::stable_sort(alive.begin(), alive.end(), [](const Row* a, const Row* b) {
            return a->runs->ExecutionOrder() < b->runs->ExecutionOrder();
        });
        std::vector<std::string> expected;
        for (const Row* row : alive)
            expected.push_back("p" + row->runs->gameObject().name() + ".Update");
        EXPECT_EQ(updates, expected);
        EXPECT_EQ(starts.size(), alive.size());
        EXPECT_EQ(e.ObjectCount(), alive.size());
    }
}

TEST_F(LifecycleTest, LookupsSkipInactiveObjects) {
    auto& a = engine.CreateObject("Racer");
    a.SetTag("Player");
    // Hides the object from lookups by tag and by name; FindIncludingInactive still reaches it.
    a.SetActive(false);
    EXPECT_EQ(engine.FindWithTag("Player"), nullptr);
    EXPECT_EQ(engine.Find("Racer"), nullptr);
    EXPECT_EQ(engine.FindIncludingInactive("Racer"), &a);
    a.SetActive(true);
    EXPECT_EQ(engine.FindWithTag("Player"), &a);
    EXPECT_EQ(engine.FindWithTag("player"), nullptr);  // tags are exact
}

}  // namespace
