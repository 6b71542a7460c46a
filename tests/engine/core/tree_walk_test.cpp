// The engine's walks over objects and components while the callbacks they run change the
// tree: adding components, creating, moving and destroying objects, starting walks of their
// own. Each case here read freed memory once; run them under the sanitizer build.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/process_state.h"
#include "engine/core/engine.h"

namespace {

std::vector<std::string> g_calls;

class Probe : public eng::Component {
    ENG_COMPONENT(Probe)
public:
    explicit Probe(std::string id, int order = 0) : id_(std::move(id)), order_(order) {}
    int ExecutionOrder() const override { return order_; }
    void Awake() override { Hear("Awake"); }
    void OnEnable() override { Hear("OnEnable"); }
    void Update() override {
        ++updates;
        if (on_update) on_update(*this);
    }
    void OnDisable() override {
        Hear("OnDisable");
        if (on_disable) on_disable(*this);
    }
    void OnDestroy() override {
        Hear("OnDestroy");
        if (on_destroy) on_destroy(*this);
    }

    std::function<void(Probe&)> on_update, on_disable, on_destroy;
    int updates = 0;

private:
    void Hear(const char* hook) { g_calls.push_back(id_ + "." + hook); }
    std::string id_;
    int order_;
};

std::vector<std::string> CallsOf(const std::string& id) {
    std::vector<std::string> out;
    for (const std::string& c : g_calls) {
        if (c.rfind(id + ".", 0) == 0) out.push_back(c.substr(id.size() + 1));
    }
    return out;
}

const std::vector<std::string> kWholeLife{"Awake", "OnEnable", "OnDisable", "OnDestroy"};

class TreeWalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::ResetProcessState();
        g_calls.clear();
    }
    std::unique_ptr<eng::Engine> engine = std::make_unique<eng::Engine>();
    static constexpr float kFrame = 1.0f / 30.0f;
};

// How a tree comes to be destroyed.
enum class Ending { EndOfFrame, Immediate, SceneReload, EngineGone };

struct EndingCase {
    const char* name;
    Ending ending;
};

void End(std::unique_ptr<eng::Engine>& engine, eng::GameObject& root, Ending ending) {
    switch (ending) {
        case Ending::EndOfFrame:
            engine->Destroy(root);
            engine->Step(1.0f / 30.0f);
            break;
        case Ending::Immediate: engine->DestroyImmediate(root); break;
        case Ending::SceneReload: engine->LoadSceneNow(1); break;
        case Ending::EngineGone: engine.reset(); break;
    }
}

class GrowingWhileDestroyedTest : public TreeWalkTest,
                                  public ::testing::WithParamInterface<EndingCase> {};

TEST_P(GrowingWhileDestroyedTest, WhatTheGoodbyesAddIsDestroyedWithTheTreeAndHearsItsOwn) {
    // Scene 1 holds two roots; the first one's goodbyes add a component to themselves, a child
    // under themselves and a new root object, each with a listener of its own.
    eng::Ref<Probe> added, child, debris;
    bool built = false;
    engine->RegisterScene(1, "Game", [&](eng::Engine& e) {
        if (built) return;  // the reload builds nothing new
        built = true;
        auto& host = e.CreateObject("Host");
        auto& p = host.AddComponent<Probe>("host");
        p.on_disable = [&](Probe& self) { added = self.gameObject().AddComponent<Probe>("added"); };
        p.on_destroy = [&](Probe& self) {
            child = self.gameObject().AddChild("Spark").AddComponent<Probe>("child");
            debris = self.engine().CreateObject("Debris").AddComponent<Probe>("debris");
        };
        host.AddComponent<Probe>("host2");  // walked after the list has grown
        e.CreateObject("Other").AddComponent<Probe>("other");
    });
    engine->LoadSceneNow(1);
    engine->Step(kFrame);
    eng::GameObject* host = engine->Find("Host");
    ASSERT_NE(host, nullptr);
    g_calls.clear();

    const Ending ending = GetParam().ending;
    End(engine, *host, ending);

    EXPECT_EQ(CallsOf("host2"), (std::vector<std::string>{"OnDisable", "OnDestroy"}));
    EXPECT_EQ(CallsOf("added"), kWholeLife);
    EXPECT_EQ(CallsOf("child"), kWholeLife);
    EXPECT_FALSE(added);
    EXPECT_FALSE(child);
    if (ending == Ending::SceneReload || ending == Ending::EngineGone) {
        // A new root made while the scene goes belongs to that scene and goes with it.
        EXPECT_EQ(CallsOf("debris"), kWholeLife);
        EXPECT_FALSE(debris);
        EXPECT_EQ(CallsOf("other"), (std::vector<std::string>{"OnDisable", "OnDestroy"}));
    } else {
        // Outside an unload a new root is an ordinary object of the scene.
        EXPECT_EQ(CallsOf("debris"), (std::vector<std::string>{"Awake", "OnEnable"}));
        EXPECT_TRUE(debris);
        EXPECT_TRUE(CallsOf("other").empty());
    }
    if (engine) {
        engine->Step(kFrame);
        EXPECT_EQ(engine->Find("Host"), nullptr);
        EXPECT_EQ(engine->Find("Spark"), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Endings, GrowingWhileDestroyedTest,
                         ::testing::Values(EndingCase{"EndOfFrame", Ending::EndOfFrame},
                                           EndingCase{"Immediate", Ending::Immediate},
                                           EndingCase{"SceneReload", Ending::SceneReload},
                                           EndingCase{"EngineGone", Ending::EngineGone}),
                         [](const auto& param) { return std::string(param.param.name); });

// Every goodbye breeds another listener: on its own object, or as a new root of the scene.
class Breeder : public eng::Component {
    ENG_COMPONENT(Breeder)
public:
    explicit Breeder(bool asRoot) : as_root_(asRoot) {}
    void OnDestroy() override {
        ++g_bred;
        if (as_root_) {
            engine().CreateObject("Brood").AddComponent<Breeder>(true);
        } else {
            gameObject().AddComponent<Breeder>(false);
        }
    }
    static inline int g_bred = 0;

private:
    bool as_root_;
};

TEST_F(TreeWalkTest, GoodbyesThatNeverStopBreedingEndWithAnError) {
    struct Case {
        bool asRoot;
        const char* error;
    };
    for (const Case& c :
         {Case{false, "'Nest' kept growing while it was destroyed; the last additions go unheard"},
          Case{true,
               "Objects kept being created while the scene was unloaded; the last ones stay"}}) {
        SCOPED_TRACE(c.error);
        eng::ResetProcessState();
        Breeder::g_bred = 0;
        auto engineHere = std::make_unique<eng::Engine>();
        engineHere->RegisterScene(1, "Game", [](eng::Engine&) {});
        engineHere->LoadSceneNow(1);
        engineHere->CreateObject("Nest").AddComponent<Breeder>(c.asRoot);
        engineHere->LoadSceneNow(1);
        EXPECT_TRUE(eng::Log::Contains(c.error, eng::LogLevel::Error));
        EXPECT_GT(Breeder::g_bred, 1);
        EXPECT_LT(Breeder::g_bred, 1000);
        EXPECT_EQ(engineHere->Find("Nest"), nullptr);
    }
}

TEST_F(TreeWalkTest, ADestroyedTreeCannotLoseAnObjectOrGainAComponentOrAChild) {
    auto& root = engine->CreateObject("Crate");
    auto& lid = root.AddChild("Lid");
    lid.AddComponent<Probe>("lid");
    auto& outside = engine->CreateObject("Shelf");
    auto& p = root.AddComponent<Probe>("crate");
    p.on_destroy = [&](Probe&) { lid.transform().SetParent(&outside.transform()); };
    eng::Ref<eng::GameObject> lidRef(lid);

    engine->DestroyImmediate(root);

    // Moving a part out of a tree being destroyed would leave it half destroyed: refused.
    EXPECT_TRUE(
        eng::Log::Contains("Cannot move 'Lid' while it is being destroyed", eng::LogLevel::Error));
    EXPECT_FALSE(lidRef);
    EXPECT_EQ(outside.transform().ChildCount(), 0);
    EXPECT_EQ(CallsOf("lid"), kWholeLife);

    // Its memory lasts until the end of the frame; nothing may be hung on it until then.
    auto& late = root.AddComponent<Probe>("late");
    eng::Ref<Probe> lateRef(late);
    EXPECT_FALSE(lateRef);
    EXPECT_TRUE(CallsOf("late").empty());
    EXPECT_TRUE(eng::Log::Contains("Cannot add Probe to 'Crate': the object is destroyed",
                                   eng::LogLevel::Error));
    auto& stray = engine->CreateObject("Stray", &root.transform());
    EXPECT_EQ(stray.Parent(), nullptr);
    EXPECT_TRUE(eng::Log::Contains("Cannot move 'Stray' under 'Crate': 'Crate' is destroyed",
                                   eng::LogLevel::Error));
    engine->Step(kFrame);
    EXPECT_EQ(engine->Find("Stray"), &stray);
}

TEST_F(TreeWalkTest, HidingATreeWhoseCallbacksReshapeItHidesWhatStaysAndOnlyThat) {
    auto& panel = engine->CreateObject("Panel");
    auto& keeper = panel.AddChild("Keeper");
    auto& doomed = panel.AddChild("Doomed");
    auto& moved = panel.AddChild("Moved");
    doomed.AddComponent<Probe>("doomed");
    moved.AddComponent<Probe>("moved");
    auto& k = keeper.AddComponent<Probe>("keeper");
    k.on_disable = [&](Probe& self) {
        for (int i = 0; i < 8; ++i) panel.AddChild("Extra" + std::to_string(i));
        self.engine().DestroyImmediate(doomed);
        moved.transform().SetParent(nullptr);
    };
    g_calls.clear();

    panel.SetActive(false);

    EXPECT_EQ(CallsOf("doomed"), (std::vector<std::string>{"OnDisable", "OnDestroy"}));
    // Taken out while the panel was being hidden, it is on show and was never switched off.
    EXPECT_TRUE(CallsOf("moved").empty());
    EXPECT_TRUE(moved.ActiveInHierarchy());
    EXPECT_EQ(panel.transform().ChildCount(), 9);
    panel.SetActive(true);
    EXPECT_EQ(CallsOf("keeper"), (std::vector<std::string>{"OnDisable", "OnEnable"}));
}

TEST_F(TreeWalkTest, ACallbackMayStartAWalkOfItsOwnOrReloadTheScene) {
    // The first to update grows the component list and quits (a walk of its own over every
    // component), then reloads the scene under the frame's own walk.
    engine->RegisterScene(1, "Game", [](eng::Engine& e) {
        auto& first = e.CreateObject("First").AddComponent<Probe>("first", -1);
        first.on_update = [](Probe& self) {
            if (self.engine().QuitRequested()) return;
            for (int i = 0; i < 16; ++i)
                self.gameObject().AddChild("Grown").AddComponent<Probe>("grown");
            self.engine().Quit();
            self.engine().LoadSceneNow(1);
        };
        e.CreateObject("Second").AddComponent<Probe>("second", 1);
    });
    engine->LoadSceneNow(1);
    ASSERT_NE(engine->Find("Second"), nullptr);
    eng::Ref<Probe> second(engine->Find("Second")->GetComponent<Probe>());
    engine->Step(kFrame);
    EXPECT_TRUE(engine->QuitRequested());
    EXPECT_FALSE(second);  // unloaded before its turn came
    engine->Step(kFrame);
    eng::GameObject* fresh = engine->Find("Second");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetComponent<Probe>()->updates, 1);
}

TEST_F(TreeWalkTest, DestroysStillQueuedWhenTheSceneGoesGoWithIt) {
    engine->RegisterScene(1, "Game", [](eng::Engine& e) {
        auto& crate = e.CreateObject("Crate");
        crate.AddComponent<Probe>("crate");
        crate.AddComponent<Probe>("lid");
    });
    engine->LoadSceneNow(1);
    eng::GameObject* crate = engine->Find("Crate");
    ASSERT_NE(crate, nullptr);
    engine->Destroy(*crate->Components().back());
    engine->Destroy(*crate);
    engine->LoadSceneNow(1);  // the old crate's memory is gone before the frame ends
    g_calls.clear();
    engine->Step(kFrame);
    EXPECT_TRUE(g_calls.empty());
    ASSERT_NE(engine->Find("Crate"), nullptr);
    EXPECT_EQ(engine->Find("Crate")->Components().size(), 2u);
}

}  // namespace
