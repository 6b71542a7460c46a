// The screen and render helpers: panels fitted to the safe area of a notched screen, the
// cameras that render the view again into published textures, the depth texture flags, and
// scenery bobbing on the water.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/visuals.h"
#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/platform/prefs.h"
#include "engine/render/camera.h"
#include "engine/render/render_world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/safe_area.h"
#include "game/screen/CameraDepthTextureMode.h"
#include "game/screen/FixMobileDepth.h"
#include "game/screen/NormalsReplacementShader.h"
#include "game/screen/RenderReplacementShaderToTexture.h"
#include "game/screen/WaterBob.h"
#include "tests/game/scene_fixture.h"

namespace {

// Adds each helper component to an object in a bare engine and reads back the state it leaves:
// anchors, cameras, published textures, flags or positions. The screen's size and safe area are
// set before a panel is made, because the fit is read back without a frame in between. The camera
// copies are read after one Step, so their helpers can be configured between being added and that
// Step. The last test boots the whole game scene instead and checks the same fitting after the
// resolution has changed.
constexpr float kFrame = 1.0f / 30.0f;

// A notched phone at the game's window size: a 97-pixel notch band, a 75-pixel home bar.
constexpr eng::ScreenRect kNotched{0, 75, 828, 1792 - 97 - 75};

// Works without a loaded scene, so the objects a test makes are the ones it reasons about.
// GoogleTest builds a new fixture, and with it a new engine, for each test and each parameter row,
// while process-wide state has to be reset in SetUp.
class ScreenUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::ResetProcessState();
        // Matches the size kNotched is written for: 75 + 1620 + 97 = 1792. With another height the
        // expected anchor fractions would no longer hold.
        engine.screen().SetResolution(828, 1792);
    }
    eng::GameObject& Canvas() {
        auto& c = engine.CreateObject("Canvas");
        c.AddComponent<eng::ui::Canvas>();
        c.AddComponent<eng::ui::RectTransform>();
        return c;
    }
    // A panel laid out as the scene builders make their panel roots: stretched over its parent.
    eng::ui::RectTransform& Panel(eng::GameObject& parent) {
        auto& o = parent.AddChild("Panel");
        auto& rt = o.AddComponent<eng::ui::RectTransform>();
        rt.anchorMin = {0, 0};
        rt.anchorMax = {1, 1};
        // Added after the anchors are set. The component writes its anchors as soon as it is
        // added, so assigning 0 and 1 afterwards would undo the fit.
        o.AddComponent<eng::ui::SafeArea>();
        return rt;
    }
    // The render tests compare the copy against these exact numbers, so a change here has to be
    // carried over to them: half of 828 x 1792 gives the 414 x 896 texture, and depth 2 gives the
    // copy's depth of 1.
    eng::Camera& MainCamera() {
        auto& o = engine.CreateObject("Main Camera");
        o.SetTag("MainCamera");
        o.SetLayer(3);
        o.transform().SetPosition({1, 2, 3});
        auto& c = o.AddComponent<eng::Camera>();
        c.fieldOfView = 48.0f;
        c.farClipPlane = 250.0f;
        c.depth = 2.0f;
        c.cullingMask = 0x0Fu;
        c.rect = {0.0f, 0.25f, 0.5f, 0.5f};  // 414 x 896 pixels
        return c;
    }

    eng::Engine engine;
};

// Allows half a pixel of rounding on every edge. The checks don't stop at the first failure, so
// one run reports each edge that sticks out, labelled with the element's name.
void ExpectInside(const eng::ScreenRect& r, const eng::ScreenRect& area, const std::string& what) {
    constexpr float kPixel = 0.5f;
    EXPECT_GE(r.x, area.x - kPixel) << what;
    EXPECT_GE(r.y, area.y - kPixel) << what;
    EXPECT_LE(r.x + r.width, area.x + area.width + kPixel) << what;
    EXPECT_LE(r.y + r.height, area.y + area.height + kPixel) << what;
}

TEST_F(ScreenUtilsTest, APanelTakesTheSafeAreaAsItsAnchors) {
    struct Case {
        const char* screen;
        eng::ScreenRect safe;
        glm::vec2 min, max;
    };
    // Anchors are the safe rectangle's edges divided by the screen size, with y counted from the
    // bottom. For the notch, the lower edge is 75 / 1792, about 0.042, and the upper is (75 +
    // 1620) / 1792, about 0.946. Sideways, 88 + 740 reaches the full 828, so only the left anchor
    // moves, to about 0.106.
    const Case cases[] = {
        {"whole screen", {0, 0, 828, 1792}, {0, 0}, {1, 1}},
        {"notch and home bar", kNotched, {0, 75.0f / 1792}, {1, (1792.0f - 97) / 1792}},
        {"notch on the left, sideways", {88, 0, 740, 1792}, {88.0f / 828, 0}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        // Has to come before the panel is made, since no frame runs between here and the checks.
        // Each case gets its own canvas and panel.
        engine.screen().SetSafeArea(c.safe);
        const auto& rt = Panel(Canvas());
        EXPECT_EQ(rt.anchorMin, c.min);
        EXPECT_EQ(rt.anchorMax, c.max);
        const eng::ScreenRect px = rt.ScreenRectPixels();
        EXPECT_NEAR(px.y, c.safe.y, 1e-3f);
        EXPECT_NEAR(px.height, c.safe.height, 1e-3f);
    }
}

TEST_F(ScreenUtilsTest, ASafeAreaOnAnObjectWithoutARectangleChangesNothing) {
    engine.screen().SetSafeArea(kNotched);
    auto& o = engine.CreateObject("Scenery");
    o.transform().SetPosition({1, 2, 3});
    o.transform().SetLocalScale({2, 2, 2});
    o.AddComponent<eng::ui::SafeArea>();
    engine.Step(kFrame);
    EXPECT_EQ(o.GetComponent<eng::ui::RectTransform>(), nullptr);
    EXPECT_EQ(o.transform().Position(), glm::vec3(1, 2, 3));
    EXPECT_EQ(o.transform().LocalScale(), glm::vec3(2, 2, 2));
}

// The render helpers, each on a camera with things placed under it in the scene.
struct RenderHelperCase {
    // Selects the set-up branch in the test body and also becomes the test's name suffix, so it
    // must be unique among the rows and hold only characters GoogleTest accepts in a name.
    const char* component;
    const char* texture;
    const char* camera;
    int depthBits;
    eng::TextureFormat format;
    // Whether the helper removes what was already under the camera before adding its copy.
    bool clearsChildren;
};

class RenderHelperTest : public ScreenUtilsTest,
                         public ::testing::WithParamInterface<RenderHelperCase> {};

TEST_P(RenderHelperTest, TheCopyOfTheCameraDrawsIntoTheTexturePublishedUnderItsName) {
    const RenderHelperCase& c = GetParam();
    eng::Camera& own = MainCamera();
    // Two direct children, one with a child of its own, so the test can see that clearing takes a
    // whole subtree and not just the top level.
    own.gameObject().AddChild("Placed").AddChild("Under it");
    own.gameObject().AddChild("Placed too");
    eng::ReplacementShader shader;
    // Wrapped in a string so that the text is compared, not the two pointers.
    if (std::string(c.component) == "NormalsReplacementShader") {
        own.gameObject().AddComponent<NormalsReplacementShader>().normalsShader =
            content::NormalsShader();
        shader = content::NormalsShader();
    } else {
        // These values are set after the component is added and still take effect, because the
        // helper builds its camera and texture during the Step below. The depth, format and
        // texture name must agree with this helper's row in the parameter list.
        auto& r = own.gameObject().AddComponent<RenderReplacementShaderToTexture>();
        r.replacementShader = shader = content::DepthShader();
        r.renderTextureDepth = 16;
        r.renderTextureFormat = eng::TextureFormat::RGBAHalf;
        r.filterMode = eng::FilterMode::Point;
        r.targetTexture = "_DepthTexture";
        r.background = {0.2f, 0.0f, 0.0f, 1.0f};
    }
    engine.Step(kFrame);

    const auto& children = own.transform().Children();
    // Two children were placed: with clearing only the copy is left, without it the copy makes
    // three.
    ASSERT_EQ(children.size(), c.clearsChildren ? 1u : 3u);
    EXPECT_EQ(engine.FindIncludingInactive("Under it") == nullptr, c.clearsChildren);
    // The copy is added after the placed children, so it is the last one in either case.
    eng::GameObject& made = children.back()->gameObject();
    EXPECT_EQ(made.name(), c.camera);
    auto* copy = made.GetComponent<eng::Camera>();
    ASSERT_NE(copy, nullptr);
    // A copy that kept the tag could be found in place of the real camera by a lookup for the main
    // one.
    EXPECT_FALSE(made.CompareTag("MainCamera"));
    EXPECT_EQ(made.transform().Position(), own.transform().Position());
    EXPECT_EQ(copy->fieldOfView, 48.0f);
    EXPECT_EQ(copy->farClipPlane, 250.0f);
    EXPECT_EQ(copy->cullingMask, 0x0Fu);
    EXPECT_EQ(copy->depth, 1.0f);  // one below: it draws first
    EXPECT_TRUE(copy->HasReplacementShader());
    EXPECT_EQ(copy->ReplacementShader(), shader.shading);
    EXPECT_EQ(copy->ReplacementTag(), "Opaque");

    auto texture = eng::RenderWorld::Of(engine).GetGlobalTexture(c.texture);
    ASSERT_NE(texture, nullptr);
    // The published texture and the copy's target must be the same object, not merely two of equal
    // size, or readers of the global name would not see what the copy draws.
    EXPECT_EQ(texture, copy->targetTexture);
    EXPECT_EQ(texture->Width(), 414);
    EXPECT_EQ(texture->Height(), 896);
    EXPECT_EQ(copy->targetTexture->depth, c.depthBits);
    EXPECT_EQ(copy->targetTexture->format, c.format);
    // The texture is the viewport's size, so the copy fills it.
    EXPECT_EQ(copy->PixelWidth(), 414);
    // Keeping the camera's half-size rectangle inside this texture would leave a viewport of only
    // 207 x 448 pixels.
    EXPECT_EQ(copy->PixelHeight(), 896);
    // The camera itself is unchanged.
    EXPECT_EQ(own.targetTexture, nullptr);
    EXPECT_FALSE(own.HasReplacementShader());
    EXPECT_EQ(own.depth, 2.0f);
}

// The first row repeats settings made in the test body, and its camera name is "Camera" followed
// by the texture name. The second row's names, 24 bits and RGBA8 come from the helper itself, as
// the body gives it nothing but a shader.
INSTANTIATE_TEST_SUITE_P(
    Helpers, RenderHelperTest,
    ::testing::Values(RenderHelperCase{"RenderReplacementShaderToTexture", "_DepthTexture",
                                       "Camera_DepthTexture", 16, eng::TextureFormat::RGBAHalf,
                                       true},
                      RenderHelperCase{"NormalsReplacementShader", "_CameraNormalsTexture",
                                       "Normals camera", 24, eng::TextureFormat::RGBA8, false}),
    [](const auto& param) { return std::string(param.param.component); });

// Leaves the texture name, depth bits and background unset, so the checks pin their defaults:
// "_RenderTexture", 24 and opaque black. The camera clears to a skybox while its copy must clear
// to a solid colour.
TEST_F(ScreenUtilsTest, TheReplacementCopyClearsAsAskedAndFiltersItsTexture) {
    eng::Camera& own = MainCamera();
    own.clearFlags = eng::CameraClear::Skybox;
    auto& r = own.gameObject().AddComponent<RenderReplacementShaderToTexture>();
    r.replacementShader = content::DepthShader();
    r.filterMode = eng::FilterMode::Point;
    engine.Step(kFrame);
    ASSERT_TRUE(r.camera);
    EXPECT_EQ(r.camera->gameObject().name(), "Camera_RenderTexture");
    EXPECT_EQ(r.camera->clearFlags, eng::CameraClear::SolidColor);
    EXPECT_EQ(r.camera->backgroundColor, glm::vec4(0, 0, 0, 1));
    EXPECT_EQ(r.renderTexture->filterMode, eng::FilterMode::Point);
    EXPECT_EQ(r.renderTexture->depth, 24);
    EXPECT_EQ(eng::RenderWorld::Of(engine).GetGlobalTexture("_RenderTexture"), r.renderTexture);
}

TEST_F(ScreenUtilsTest, BothRenderHelpersOnOneCameraKeepBothCopies) {
    // The helper that starts second clears what was placed under the camera, not the copy the
    // first one made.
    eng::Camera& own = MainCamera();
    own.gameObject().AddChild("Placed");
    own.gameObject().AddComponent<NormalsReplacementShader>().normalsShader =
        content::NormalsShader();
    own.gameObject().AddComponent<RenderReplacementShaderToTexture>().replacementShader =
        content::DepthShader();
    engine.Step(kFrame);
    std::vector<std::string> names;
    for (const auto* child : own.transform().Children())
        names.push_back(child->gameObject().name());
    // Sorted so that the comparison doesn't depend on which helper added its copy first.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Camera_RenderTexture", "Normals camera"}));
    // The camera itself and its two copies. A helper that also copied the other's copy would raise
    // this number.
    EXPECT_EQ(eng::Camera::AllCameras(engine).size(), 3u);
}

TEST_F(ScreenUtilsTest, DepthTextureFlagsAreSetOrAddedTo) {
    using M = std::uint32_t;
    // Covers no flags, an unrelated flag that must survive, and a set that already holds the depth
    // flag and so must come out unchanged.
    const M kept[] = {eng::kDepthTextureNone, eng::kDepthTextureDepthNormals,
                      eng::kDepthTextureMotionVectors | eng::kDepthTextureDepth};
    for (const M before : kept) {
        SCOPED_TRACE(before);
        eng::Camera& own = MainCamera();
        own.depthTextureMode = before;
        own.gameObject().AddComponent<FixMobileDepth>();
        // Checked without a Step: the flag is added as soon as the component is.
        EXPECT_EQ(own.depthTextureMode, before | eng::kDepthTextureDepth);

        // Adding this one replaces the whole mask, including the depth flag just added above, so
        // the order of the two components matters on a shared camera.
        auto& mode = own.gameObject().AddComponent<CameraDepthTextureMode>();
        EXPECT_EQ(own.depthTextureMode, eng::kDepthTextureNone);  // its own value, whole
        mode.SetDepthTextureMode(eng::kDepthTextureDepthNormals);
        EXPECT_EQ(own.depthTextureMode, eng::kDepthTextureDepthNormals);
    }
}

TEST_F(ScreenUtilsTest, BobbersStayWithinTheirHeightAndMoveOutOfStep) {
    std::vector<WaterBob*> bobbers;
    for (const float x : {0.0f, 5.0f}) {
        auto& o = engine.CreateObject("Buoy");
        // Placed before the component is added, because the bobbing is measured around this
        // starting position.
        o.transform().SetPosition({x, -16.0f, 40.0f});
        bobbers.push_back(&o.AddComponent<WaterBob>());
    }
    EXPECT_NE(bobbers[0]->offset, bobbers[1]->offset);
    // Heights are tracked relative to the resting height of -16. The start values lie outside what
    // the checks accept, so the loop itself has to move them.
    float low = 0.0f, high = -100.0f, apart = 0.0f;
    for (int f = 0; f < 300; ++f) {  // ten seconds: a few bobs at 1.5 radians a second
        engine.Step(kFrame);
        for (const WaterBob* b : bobbers) {
            const glm::vec3 p = b->transform().Position();
            // The small extra allows for float rounding at heights around -16.
            EXPECT_NEAR(p.y, -16.0f, 0.3f + 1e-4f);
            EXPECT_EQ(p.x, b->initialPosition.x);
            EXPECT_EQ(p.z, 40.0f);
            low = std::min(low, p.y + 16.0f);
            high = std::max(high, p.y + 16.0f);
        }
        // Both heights come from the same frame, so a gap can only come from the buoys being at
        // different points of their bob. In step, it would stay at zero.
        const float a = bobbers[0]->transform().Position().y;
        const float b = bobbers[1]->transform().Position().y;
        apart = std::max(apart, std::abs(a - b));
    }
    // At 1.5 radians a second a frame advances 0.05 radians, so some frame falls within 0.025 of a
    // peak and a sine of height 0.3 gets well past 0.29. Both buoys feed the same two extremes.
    EXPECT_LT(low, -0.29f);  // it reaches both ends of its band
    EXPECT_GT(high, 0.29f);
    EXPECT_GT(apart, 0.05f);
    for (const WaterBob* b : bobbers) {
        EXPECT_GE(b->offset, -1.0f);
        EXPECT_LE(b->offset, 1.0f);
    }
}

// The game scene on a notched phone: after the game has scaled its render resolution down, every
// panel root still fits the safe area, and what sits at the screen's edges stays inside it.
TEST_F(GameSceneTest, TheSafeAreaOfANotchedScreenKeepsPanelsInsideIt) {
    // Must be stored before Boot, as the scaling happens while the scene starts.
    eng::Prefs::SetInt("_last_scene_", 0);  // a fresh entry: the resolution is scaled down
    engine.screen().SetSafeArea(kNotched);
    Boot();
    Frames(5);
    const eng::Screen& screen = engine.screen();
    ASSERT_EQ(screen.Width(), 552);
    // 552 is two thirds of 828, but two thirds of 1792 is not a whole number, so the factor is
    // taken from the height actually set. The safe area then starts near 50 pixels and is about
    // 1080 high.
    const float scale = static_cast<float>(screen.Height()) / 1792.0f;
    const eng::ScreenRect safe = screen.SafeArea();
    EXPECT_NEAR(safe.y, kNotched.y * scale, 1e-3f);
    EXPECT_NEAR(safe.height, kNotched.height * scale, 1e-2f);

    // The panels shown later (the end screens) fit themselves when first shown, at the new
    // resolution.
    const auto panels = engine.FindObjectsOfType<eng::ui::SafeArea>(true);
    std::vector<std::string> names;
    for (auto* p : panels) {
        names.push_back(p->gameObject().name());
        // Shows the hidden panels too, so that they fit themselves before being measured.
        p->gameObject().SetActive(true);
    }
    // Without this check the loop below would pass even if a panel root had lost its safe-area
    // component and dropped out of the list.
    for (const char* root : {"StartUI", "MenuUI", "Collectables", "WinPanel", "LosePanel"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), root), names.end()) << root;
    }
    for (const auto* p : panels) {
        const auto* rt = p->GetComponent<eng::ui::RectTransform>();
        ASSERT_NE(rt, nullptr);
        const eng::ScreenRect r = rt->ScreenRectPixels();
        EXPECT_NEAR(r.y, safe.y, 0.5f) << p->gameObject().name();
        EXPECT_NEAR(r.height, safe.height, 0.5f) << p->gameObject().name();
    }
    // The gem counter and the key panel at the top corners, the level banner at the top.
    for (const char* edge : {"GemUI", "KeyManagerUI", "LevelBanner"}) {
        // Gives null both when the object is missing and when it has no rectangle, so the
        // assertion guards the dereference in either case.
        const auto* rt = Find<eng::ui::RectTransform>(edge);
        ASSERT_NE(rt, nullptr) << edge;
        ExpectInside(rt->ScreenRectPixels(), safe, edge);
    }
}

}  // namespace
