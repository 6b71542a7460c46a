// Outlines, fog and the scene's render settings, 3D texts and the world's sprites.
#include <gtest/gtest.h>

#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_generators.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/outline.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_world.h"
#include "engine/render/text_mesh.h"
#include "engine/render/world_sprites.h"
#include "font_fixture.h"
#include "test_sprites.h"

namespace {

// Covers effects that lie on top of plain meshes: outlines that gather renderers, fog as a
// function of distance, settings that belong to a scene, and texts and particles turned into
// quads. The outline fixture builds bodies out of child parts and checks which of them an outline
// has gathered. The sprite fixture sets up a camera, a glyph atlas and a batch, and its tests read
// the vertices that BuildWorldSprites writes there.
class OutlineTest : public ::testing::Test {
protected:
    void SetUp() override { eng::ResetProcessState(); }
    eng::MeshRenderer& Part(eng::GameObject& parent, const char* name) {
        auto& o = parent.AddChild(name);
        o.AddComponent<eng::MeshFilter>(eng::meshes::Sphere());
        return o.AddComponent<eng::MeshRenderer>(eng::MakeMaterial(name, glm::vec4(1.0f)));
    }
    eng::Engine engine;
};

TEST_F(OutlineTest, CoversTheMeshesBelowItAndANewPartAfterARebuild) {
    auto& body = engine.CreateObject("Body");
    Part(body, "BodyMesh");
    Part(body, "HeadMesh");
    auto& outline = body.AddComponent<eng::Outline>();
    // The renderers are gathered when the outline is added, so the two parts had to exist before
    // it.
    EXPECT_EQ(outline.Renderers().size(), 2u);
    // A new hat shows in the outline once it is rebuilt: at the end of the frame when flagged.
    Part(body, "Hat");
    EXPECT_EQ(outline.Renderers().size(), 2u);
    // The flag only asks for a rebuild; the engine step carries it out and clears the flag.
    outline.needsRefresh = true;
    engine.Step(0.02f);
    EXPECT_EQ(outline.Renderers().size(), 3u);
    EXPECT_FALSE(outline.needsRefresh);
    // Rebuilding keeps it switched off when it was.
    outline.SetEnabled(false);
    Part(body, "Hat2");
    // A direct call rebuilds at once, with no step, and also while the outline is disabled: the
    // fourth part is counted right away.
    outline.Rebuild();
    EXPECT_FALSE(outline.enabled());
    EXPECT_EQ(outline.Renderers().size(), 4u);
}

TEST(RenderSettingsTest, FogCoversSurfacesByDistanceAsItsModeSays) {
    eng::RenderSettings s;
    EXPECT_EQ(s.FogAmount(500.0f), 0.0f);  // off
    s.fog = true;
    s.fogStartDistance = 65.0f;
    s.fogEndDistance = 150.0f;
    EXPECT_EQ(s.FogAmount(10.0f), 0.0f);
    // Linear fog grows from start to end: (107.5 - 65) / (150 - 65) = 42.5 / 85 = 0.5. Before the
    // start it stays at 0 and past the end at 1.
    EXPECT_NEAR(s.FogAmount(107.5f), 0.5f, 1e-5f);
    EXPECT_EQ(s.FogAmount(400.0f), 1.0f);
    s.fogMode = eng::FogMode::Exponential;
    s.fogDensity = 0.02f;
    // Density times distance is 0.02 * 50 = 1, so the amount is 1 - 1/e, about 0.632.
    EXPECT_NEAR(s.FogAmount(50.0f), 1.0f - std::exp(-1.0f), 1e-5f);
    s.fogMode = eng::FogMode::ExponentialSquared;
    // The same value as above only because 1 squared is 1. At distance 25 the product is 0.5 and
    // the two modes part: about 0.393 without the square and 0.221 with it.
    EXPECT_NEAR(s.FogAmount(50.0f), 1.0f - std::exp(-1.0f), 1e-5f);
}

TEST(RenderSettingsTest, ASceneLoadPutsTheScenesSettingsBack) {
    // There is no fixture here, so the test resets the process state itself, before the engine is
    // made.
    eng::ResetProcessState();
    eng::Engine engine;
    engine.RegisterScene(0, "A", [](eng::Engine& e) {
        auto& world = eng::RenderWorld::Of(e);
        world.settings.fog = true;
        world.SetGlobalTexture("_RenderTexture", std::make_shared<eng::RenderTexture>(64, 64));
    });
    engine.RegisterScene(1, "B", [](eng::Engine&) {});
    engine.LoadSceneNow(0);
    // Kept across the second load, so the world must stay the same object while its settings and
    // global textures are put back.
    auto& world = eng::RenderWorld::Of(engine);
    EXPECT_TRUE(world.settings.fog);
    EXPECT_TRUE(world.GetGlobalTexture("_RenderTexture"));
    engine.LoadSceneNow(1);
    EXPECT_FALSE(world.settings.fog);
    EXPECT_FALSE(world.GetGlobalTexture("_RenderTexture"));
}

class WorldSpritesTest : public FontAndSpritesTest {
protected:
    void SetUp() override {
        FontAndSpritesTest::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the
        // set-up here would carry on regardless.
        if (IsSkipped()) return;
        engine.screen().SetResolution(828, 1792);
        camera = &engine.CreateObject("Camera").AddComponent<eng::Camera>();
        // The camera looks along +Z, so from z = -10 the objects at z = 0 and beyond lie in front
        // of it.
        camera->transform().SetPosition({0, 0, -10});
    }
    eng::Engine engine;
    eng::Camera* camera = nullptr;
    eng::GlyphAtlas atlas{1024};
    eng::FontLibrary fonts;
    eng::SpriteBatch batch;
};

TEST_F(WorldSpritesTest, ABannerIsCentredOnItsObjectInWorldUnits) {
    auto& banner = engine.CreateObject("Banner");
    banner.transform().SetPosition({2, 3, 0});
    auto& text = banner.AddComponent<eng::TextMesh>();
    text.text = "<sprite=1>YOU";
    text.fontSize = 10;  // one world unit to the em
    eng::BuildWorldSprites(engine, *camera, atlas, fonts, batch);
    // A sprite and three letters, a quad each.
    EXPECT_EQ(batch.Vertices().size(), 4u * 4u);
    // Starts as an inside-out box, so the first vertex sets both corners.
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const auto& v : batch.Vertices()) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    EXPECT_NEAR((lo.x + hi.x) / 2.0f, 2.0f, 0.15f);
    EXPECT_NEAR((lo.y + hi.y) / 2.0f, 3.0f, 0.25f);
    EXPECT_NEAR(hi.y - lo.y, 1.0f, 0.3f);
    EXPECT_NEAR(lo.z, 0.0f, 1e-5f);
    // Leaving the camera's layers out hides it; so does switching it off.
    banner.SetLayer(3);
    // Clears bit 3 alone, which is the banner's layer; the other layers stay visible.
    camera->cullingMask = ~(1u << 3);
    eng::BuildWorldSprites(engine, *camera, atlas, fonts, batch);
    // The batch held 16 vertices from the first build, so an empty one also shows that each build
    // starts over and does not append.
    EXPECT_TRUE(batch.Empty());
    // The full mask is restored first, so that only the disabled text can explain the empty batch
    // that follows.
    camera->cullingMask = ~0u;
    text.SetEnabled(false);
    eng::BuildWorldSprites(engine, *camera, atlas, fonts, batch);
    EXPECT_TRUE(batch.Empty());
}

TEST_F(WorldSpritesTest, EveryLivingParticleIsASquareFacingTheCameraFarthestSystemFirst) {
    // Makes a silent system whose particles stay at its own position, coloured by distance: red
    // beyond z = 10, blue nearer.
    auto make = [&](const char* name, float z) -> eng::ParticleSystem& {
        auto& ps = engine.CreateObject(name).AddComponent<eng::ParticleSystem>();
        ps.transform().SetPosition({0, 0, z});
        ps.main.startSpeed = 0.0f;
        ps.main.startSize = 2.0f;
        ps.shape.radius = 0.0f;
        ps.emission.rateOverTime = 0.0f;
        ps.main.startColor = z > 10 ? glm::vec4(1, 0, 0, 1) : glm::vec4(0, 0, 1, 1);
        return ps;
    };
    // The near system is made first, so finding red at the front shows sorting by distance and not
    // by creation.
    make("Near", 5).Emit(2);
    make("Far", 30).Emit(3);
    eng::BuildWorldSprites(engine, *camera, atlas, fonts, batch);
    ASSERT_EQ(batch.Vertices().size(), 5u * 4u);
    EXPECT_EQ(batch.Vertices().front().color, glm::vec4(1, 0, 0, 1));  // the far one first
    const auto& v = batch.Vertices();
    // The first two vertices share an edge of the square, which is as long as the start size of 2.
    EXPECT_NEAR(glm::distance(v[0].position, v[1].position), 2.0f, 1e-4f);
    EXPECT_NEAR(v[0].position.z, v[2].position.z, 1e-5f);  // square to a camera looking along +Z
}

}  // namespace
