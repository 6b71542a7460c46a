// The lists the renderer draws from: components join when they are switched on and leave when
// they are switched off, deactivated with their object or destroyed, and keep their places.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_generators.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/outline.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_registry.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/canvas.h"

namespace {

// Checks the per-engine lists of switched-on components that drawing and lookups such as
// Camera::Main read. The tests switch components or their objects on and off, destroy them or load
// another scene, and query the lists again after each change. Membership is compared by address,
// and where order matters the whole list is compared. Components are listed as soon as they are
// added to an active object, so no step is needed before the first query.
class RenderRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { eng::ResetProcessState(); }

    // Compares addresses only and never reads the component, so it also works for one that has
    // been destroyed.
    template <class T>
    static bool Listed(const std::vector<T*>& list, const T& c) {
        return std::find(list.begin(), list.end(), &c) != list.end();
    }

    eng::Engine engine;
};

// Every listed kind follows the same switches; a table of the lists keeps them in step.
TEST_F(RenderRegistryTest, EachKindIsListedExactlyWhileSwitchedOn) {
    // The components sit on a child, so that switching the parent off tests deactivation from
    // above and not only on their own object.
    auto& parent = engine.CreateObject("Parent");
    auto& o = parent.AddChild("Thing");
    o.AddComponent<eng::MeshFilter>(eng::meshes::Box({1, 1, 1}));
    // Holds the component through its base type, so one loop can switch every kind. The listed
    // function fetches the list anew at each call, so it reports the present state and not the one
    // at set-up.
    struct Case {
        const char* kind;
        eng::Component* component;
        std::function<bool()> listed;
    };
    auto& camera = o.AddComponent<eng::Camera>();
    auto& light = o.AddComponent<eng::Light>();
    auto& renderer = o.AddComponent<eng::MeshRenderer>();
    auto& outline = o.AddComponent<eng::Outline>();
    auto& text = o.AddComponent<eng::TextMesh>();
    auto& particles = o.AddComponent<eng::ParticleSystem>();
    auto& canvas = o.AddComponent<eng::ui::Canvas>();
    const std::vector<Case> cases = {
        {"camera", &camera, [&] { return Listed(eng::EnabledCameras(engine), camera); }},
        {"light", &light, [&] { return Listed(eng::EnabledLights(engine), light); }},
        {"renderer", &renderer, [&] { return Listed(eng::EnabledRenderers(engine), renderer); }},
        {"outline", &outline, [&] { return Listed(eng::EnabledOutlines(engine), outline); }},
        {"text", &text, [&] { return Listed(eng::EnabledTexts(engine), text); }},
        {"particles", &particles, [&] { return Listed(eng::EnabledParticles(engine), particles); }},
        {"canvas", &canvas, [&] { return Listed(eng::ui::Canvas::Enabled(engine), canvas); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_TRUE(c.listed());
        // Switched off and on one kind at a time, with the trace naming the kind if a check fails.
        c.component->SetEnabled(false);
        EXPECT_FALSE(c.listed());
        c.component->SetEnabled(true);
        EXPECT_TRUE(c.listed());
    }
    // A parent switched off takes every one of them out; switched on, back in.
    parent.SetActive(false);
    for (const Case& c : cases) EXPECT_FALSE(c.listed()) << c.kind;
    // Switched on while the object is inactive: listed only once the object is back.
    for (const Case& c : cases) c.component->SetEnabled(false);
    for (const Case& c : cases) c.component->SetEnabled(true);
    // Being enabled is not enough: the parent is still inactive, so the components must stay out
    // until it returns.
    for (const Case& c : cases) EXPECT_FALSE(c.listed()) << c.kind;
    parent.SetActive(true);
    for (const Case& c : cases) EXPECT_TRUE(c.listed()) << c.kind;
    // Destroyed, at once or at the end of the frame.
    engine.Destroy(camera);
    engine.Destroy(text);
    // Destroy takes effect by the end of a frame, so a step has to pass before the lists are
    // checked.
    engine.Step(1.0f / 30.0f);
    // The camera is gone by now. The call still works because the lambda only compares its old
    // address with the list's entries.
    EXPECT_FALSE(cases[0].listed());
    EXPECT_FALSE(cases[4].listed());
    engine.DestroyImmediate(parent);
    // No step is needed after DestroyImmediate. The lists must be wholly empty, as this object
    // held the only components of each kind.
    EXPECT_TRUE(eng::EnabledCameras(engine).empty());
    EXPECT_TRUE(eng::EnabledLights(engine).empty());
    EXPECT_TRUE(eng::EnabledRenderers(engine).empty());
    EXPECT_TRUE(eng::EnabledOutlines(engine).empty());
    EXPECT_TRUE(eng::EnabledTexts(engine).empty());
    EXPECT_TRUE(eng::EnabledParticles(engine).empty());
    EXPECT_TRUE(eng::ui::Canvas::Enabled(engine).empty());
}

TEST_F(RenderRegistryTest, AMemberSwitchedOffAndOnKeepsItsPlace) {
    std::vector<eng::Camera*> cameras;
    for (const char* name : {"A", "B", "C"})
        cameras.push_back(&engine.CreateObject(name).AddComponent<eng::Camera>());
    // The switches are ordered so that a list which simply appended would end as C, B, A: A
    // leaves, B leaves and rejoins behind C, then A joins last. Keeping places gives A, B, C.
    cameras[0]->SetEnabled(false);
    cameras[1]->gameObject().SetActive(false);
    cameras[1]->gameObject().SetActive(true);
    cameras[0]->SetEnabled(true);
    EXPECT_EQ(eng::EnabledCameras(engine), cameras);
    // Equal depths draw in that order; a lower depth first.
    cameras[2]->depth = -1.0f;
    // C comes first with its depth of -1; A and B have equal depths and keep the order of the
    // list.
    EXPECT_EQ(eng::Camera::AllCameras(engine),
              (std::vector<eng::Camera*>{cameras[2], cameras[0], cameras[1]}));
    // One made on an inactive object takes its place when it first comes on.
    auto& late = engine.CreateObject("Late");
    late.SetActive(false);
    auto& d = late.AddComponent<eng::Camera>();
    // The camera on the inactive object is not counted yet, so the three earlier ones remain.
    EXPECT_EQ(eng::EnabledCameras(engine).size(), 3u);
    late.SetActive(true);
    EXPECT_EQ(eng::EnabledCameras(engine).back(), &d);
}

TEST_F(RenderRegistryTest, LookupsReadTheListsAndAnEngineWithoutThemAnswersNothing) {
    // Asked before any component exists, the lookups answer with null or an empty list.
    EXPECT_EQ(eng::Camera::Main(engine), nullptr);
    EXPECT_TRUE(eng::Camera::AllCameras(engine).empty());
    EXPECT_EQ(eng::Light::Sun(engine), nullptr);
    EXPECT_TRUE(eng::ui::Canvas::Enabled(engine).empty());

    // Made before the tagged camera, so Main returning the other one shows that the tag decides
    // and not the order.
    auto& untagged = engine.CreateObject("Shop Camera").AddComponent<eng::Camera>();
    auto& mainObject = engine.CreateObject("Main Camera");
    mainObject.SetTag("MainCamera");
    auto& main = mainObject.AddComponent<eng::Camera>();
    EXPECT_EQ(eng::Camera::Main(engine), &main);
    EXPECT_EQ(eng::Camera::AllCameras(engine).front(), &untagged);
    auto& first = engine.CreateObject("Sun").AddComponent<eng::Light>();
    auto& second = engine.CreateObject("Moon").AddComponent<eng::Light>();
    EXPECT_EQ(eng::Light::Sun(engine), &first);
    first.gameObject().SetActive(false);
    // With the first light's object inactive, the lookup moves on to the next one still listed.
    EXPECT_EQ(eng::Light::Sun(engine), &second);
}

TEST_F(RenderRegistryTest, AnUnloadedSceneEmptiesTheListsButKeepsWhatPersists) {
    engine.RegisterScene(0, "One", [](eng::Engine& e) {
        e.CreateObject("Box").AddComponent<eng::MeshRenderer>();
        e.CreateObject("Canvas").AddComponent<eng::ui::Canvas>();
    });
    // Builds nothing, so whatever is listed after loading it must have survived from before.
    engine.RegisterScene(1, "Two", [](eng::Engine&) {});
    auto& kept = engine.CreateObject("Kept Camera");
    // Marks the object, and the camera added to it afterwards persists along with it.
    engine.DontDestroyOnLoad(kept);
    auto& camera = kept.AddComponent<eng::Camera>();
    engine.LoadSceneNow(0);
    EXPECT_EQ(eng::EnabledRenderers(engine).size(), 1u);
    EXPECT_EQ(eng::ui::Canvas::Enabled(engine).size(), 1u);
    engine.LoadSceneNow(1);
    EXPECT_TRUE(eng::EnabledRenderers(engine).empty());
    EXPECT_TRUE(eng::ui::Canvas::Enabled(engine).empty());
    // The same camera at the same address after two loads, listed once and not joined a second
    // time.
    EXPECT_EQ(eng::EnabledCameras(engine), (std::vector<eng::Camera*>{&camera}));
}

}  // namespace
