// The OpenGL renderer's pictures, read back pixel by pixel. These need a display: run without
// one, each test runs itself again under a virtual display (xvfb-run) and passes or fails with
// that run (each body starts with `if (Delegated()) return;`).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/render/blur.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/window.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_generators.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/outline.h"
#include "engine/render/render_world.h"
#include "engine/render/static_batches.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace {

constexpr const char* kChild = "TORUS_GL_PIXELS_CHILD";

class GlPixelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv(kChild)) {
            delegated_ = true;
            RunUnderVirtualDisplay();
            return;
        }
        eng::ResetProcessState();
        std::string why;
        window = eng::gl::Window::Open({}, &why);
        ASSERT_TRUE(window) << why;
        engine = std::make_unique<eng::Engine>();
        engine->screen().SetResolution(200, 400);
        renderer = &engine->AddSystem<eng::gl::GlRenderer>(*engine, *window);
        ASSERT_TRUE(renderer->Ready()) << renderer->Error();
        auto& cam = engine->CreateObject("Main Camera");
        cam.SetTag("MainCamera");
        camera = &cam.AddComponent<eng::Camera>();
        camera->clearFlags = eng::CameraClear::SolidColor;
        camera->backgroundColor = {0, 0, 0, 1};
        cam.transform().SetPosition({0, 0, -10});
    }
    void TearDown() override {
        engine.reset();  // the renderer goes before its window
        window.reset();
    }

    void RunUnderVirtualDisplay() {
        if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "no display and no xvfb-run (scripts/setup.sh installs it)";
        }
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string self = std::string(TORUS_BIN_DIR) + "/test_engine_render";
        // Tests run side by side: each looks for a free display number from its own start.
        // The display's own libraries (D-Bus, the software rasteriser's generated code) keep a
        // few allocations past exit, which the leak checker of sanitized builds would report.
        const std::string cmd =
            std::string(kChild) + "=1 ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 " +
            "xvfb-run -a -n " + std::to_string(100 + ::getpid() % 20000) +
            " -s '-screen 0 1024x768x24' " + self + " --gtest_filter=" + info->test_suite_name() +
            "." + info->name() + " > /dev/null";
        const int raw = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0)
            << "the run under a virtual display failed: " << cmd << " (run it to see why)";
    }

    bool Delegated() const { return delegated_; }

    void Frame() {
        engine->Step(1.0f / 30.0f);
        pixels = renderer->ReadFrame(w, h);
    }
    // Pixels from the bottom-left corner.
    glm::ivec4 At(int x, int y) const {
        const std::size_t o = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                               static_cast<std::size_t>(x)) *
                              4;
        return {pixels[o], pixels[o + 1], pixels[o + 2], pixels[o + 3]};
    }
    eng::MeshRenderer& Box(glm::vec3 at, glm::vec4 color,
                           eng::ShaderKind shader = eng::ShaderKind::Unlit) {
        auto& o = engine->CreateObject("Box");
        o.transform().SetPosition(at);
        o.AddComponent<eng::MeshFilter>(eng::meshes::Box({2, 2, 2}));
        return o.AddComponent<eng::MeshRenderer>(eng::MakeMaterial("Box", color, shader));
    }
    eng::GameObject& Canvas() {
        auto& c = engine->CreateObject("Canvas");
        c.AddComponent<eng::ui::Canvas>().referenceResolution = {0, 0};  // a unit is a pixel
        c.AddComponent<eng::ui::RectTransform>();
        return c;
    }
    eng::ui::RectTransform& Place(eng::GameObject& o, glm::vec2 pos, glm::vec2 size) {
        auto& rt = o.AddComponent<eng::ui::RectTransform>();
        rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
        rt.anchoredPosition = pos;
        rt.sizeDelta = size;
        return rt;
    }

    std::unique_ptr<eng::gl::Window> window;
    std::unique_ptr<eng::Engine> engine;
    eng::gl::GlRenderer* renderer = nullptr;
    eng::Camera* camera = nullptr;
    std::vector<std::uint8_t> pixels;
    int w = 0, h = 0;

private:
    bool delegated_ = false;
};

// Frames without a camera (a loading screen's) prepare the scene's drawing while the driver
// draws them; the first scene after them looks exactly as it does drawn straight away.
TEST_F(GlPixelsTest, FramesBeforeTheFirstSceneChangeNothingOfItsPicture) {
    if (Delegated()) return;
    // Every pass: the sky, lit and unlit meshes, an outline, a blended mesh, the interface.
    const auto scene = [](eng::Engine& e, eng::Camera& cam) {
        auto& settings = eng::RenderWorld::Of(e).settings;
        settings.skybox = eng::MakeSkyMaterial("Sky", {0, 0, 1, 1}, {1, 1, 1, 1}, {0, 1, 0, 1});
        cam.clearFlags = eng::CameraClear::Skybox;
        const auto box = [&](glm::vec3 at, eng::SharedMaterial material) -> eng::GameObject& {
            auto& o = e.CreateObject("Box");
            o.transform().SetPosition(at);
            o.AddComponent<eng::MeshFilter>(eng::meshes::Box({2, 2, 2}));
            o.AddComponent<eng::MeshRenderer>(std::move(material));
            return o;
        };
        box({-1.5f, 1.5f, 0}, eng::MakeMaterial("Lit", {1, 0, 0, 1}));
        box({1.5f, 1.5f, 0}, eng::MakeMaterial("Unlit", {0, 1, 0, 1}, eng::ShaderKind::Unlit));
        box({-1.5f, -1.5f, 0}, eng::MakeOutlinedMaterial("Ring", {1, 1, 1, 1}, {1, 0, 1, 1}, 40));
        box({1.5f, -1.5f, -1}, eng::MakeMaterial("Glass", {0, 0, 1, 0.5f}));
    };
    const auto canvas = [](eng::Engine& e) {
        auto& c = e.CreateObject("Canvas");
        c.AddComponent<eng::ui::Canvas>().referenceResolution = {0, 0};
        c.AddComponent<eng::ui::RectTransform>();
        auto& image = e.CreateObject("Image");
        image.transform().SetParent(&c.transform());
        auto& rt = image.AddComponent<eng::ui::RectTransform>();
        rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
        rt.sizeDelta = {40, 40};
        image.AddComponent<eng::ui::Image>().color = {1, 1, 0, 1};
    };
    canvas(*engine);
    camera->SetEnabled(false);
    // Enough frames for every step, at one a frame at least.
    for (int i = 0; i < 12; ++i) Frame();
    EXPECT_EQ(At(20, 20), glm::ivec4(255, 255, 0, 255));
    camera->SetEnabled(true);
    scene(*engine, *camera);
    Frame();
    const std::vector<std::uint8_t> prepared = pixels;

    // The same scene in an engine whose first frame shows it.
    eng::Engine straight;
    straight.screen().SetResolution(200, 400);
    auto& other = straight.AddSystem<eng::gl::GlRenderer>(straight, *window);
    ASSERT_TRUE(other.Ready()) << other.Error();
    auto& eye = straight.CreateObject("Main Camera");
    eye.transform().SetPosition({0, 0, -10});
    scene(straight, eye.AddComponent<eng::Camera>());
    canvas(straight);
    straight.Step(1.0f / 30.0f);
    int ow = 0, oh = 0;
    const std::vector<std::uint8_t> direct = other.ReadFrame(ow, oh);
    ASSERT_EQ(ow, w);
    ASSERT_EQ(oh, h);
    EXPECT_TRUE(prepared == direct);
    // Each pass drew something.
    EXPECT_EQ(At(20, 20), glm::ivec4(255, 255, 0, 255));
    EXPECT_NE(At(100, 395), At(100, 5));  // the sky's top and bottom
}

TEST_F(GlPixelsTest, MeshesShowInTheirMaterialsColourFacingTheCamera) {
    if (Delegated()) return;
    Box({0, 0, 0}, {1, 0, 0, 1});
    Frame();
    ASSERT_EQ(w, 200);
    ASSERT_EQ(h, 400);
    EXPECT_EQ(At(100, 200), glm::ivec4(255, 0, 0, 255));  // the face towards the camera
    EXPECT_EQ(At(5, 5), glm::ivec4(0, 0, 0, 255));        // the background
    // Another box behind it is hidden; one in front covers it.
    Box({0, 0, 5}, {0, 1, 0, 1});
    Box({0, 0, -3}, {0, 0, 1, 1}).transform().SetLocalScale(glm::vec3(0.3f));
    Frame();
    EXPECT_EQ(At(100, 200), glm::ivec4(0, 0, 255, 255));
}

// The window shows the picture scaled to fit, centred, with black bars on the other sides.
TEST_F(GlPixelsTest, TheWindowShowsThePictureLetterboxed) {
    if (Delegated()) return;
    camera->backgroundColor = {1, 0, 0, 1};
    Frame();
    const eng::gl::Api& gl = window->gl();
    const glm::ivec2 size = window->DrawableSize();
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.ReadBuffer(GL_BACK);  // what the last swap put on screen
    auto pixel = [&](int x, int y) {
        std::uint8_t p[4] = {};
        gl.ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return glm::ivec4(p[0], p[1], p[2], 255);
    };
    // The portrait window is narrower than the 1:2 picture: it fills the width, bars above
    // and below.
    ASSERT_LT(size.x * 2, size.y);
    const int bar = (size.y - size.x * 2) / 2;
    ASSERT_GT(bar, 4);
    for (const glm::ivec2 at :
         {size / 2, glm::ivec2(1, size.y / 2), glm::ivec2(size.x - 2, bar + 2),
          glm::ivec2(size.x / 2, size.y - bar - 3)}) {
        EXPECT_EQ(pixel(at.x, at.y), glm::ivec4(255, 0, 0, 255)) << at.x << ", " << at.y;
    }
    for (const glm::ivec2 at : {glm::ivec2(size.x / 2, 1), glm::ivec2(1, size.y - 2)}) {
        EXPECT_EQ(pixel(at.x, at.y), glm::ivec4(0, 0, 0, 255)) << at.x << ", " << at.y;
    }
}

TEST_F(GlPixelsTest, OutlinesRimTheMeshInTheirColour) {
    if (Delegated()) return;
    auto& box = Box({0, 0, 0}, {1, 1, 1, 1});
    auto& outline = box.gameObject().AddComponent<eng::Outline>();
    outline.outlineColor = {0, 1, 0, 1};
    outline.outlineWidth = 40.0f;  // at the reference height: 40 * 400 / 1792, about 9 pixels here
    Frame();
    // Walk right from the middle: white, then the green rim, then the background.
    int white = 0, green = 0;
    for (int x = 100; x < 200; ++x) {
        const glm::ivec4 p = At(x, 200);
        white += p == glm::ivec4(255, 255, 255, 255) ? 1 : 0;
        green += p == glm::ivec4(0, 255, 0, 255) ? 1 : 0;
    }
    EXPECT_GT(white, 10);
    EXPECT_NEAR(green, 9, 3);
    // An outlined material draws its own rim, in its "_OutlineColor".
    outline.SetEnabled(false);
    box.SetSharedMaterial(eng::MakeOutlinedMaterial("Ring", {1, 1, 1, 1}, {1, 0, 0, 1}, 40.0f));
    Frame();
    int red = 0;
    for (int x = 100; x < 200; ++x) red += At(x, 200) == glm::ivec4(255, 0, 0, 255) ? 1 : 0;
    EXPECT_NEAR(red, 9, 3);
    EXPECT_EQ(At(140, 200), glm::ivec4(0, 0, 0, 255));
}

TEST_F(GlPixelsTest, FogAndTheSkyColourTheDistance) {
    if (Delegated()) return;
    auto& settings = eng::RenderWorld::Of(*engine).settings;
    settings.fog = true;
    settings.fogColor = {0, 0, 1, 1};
    settings.fogStartDistance = 0.0f;
    settings.fogEndDistance = 20.0f;
    Box({0, 0, 0}, {1, 0, 0, 1});
    Frame();
    const glm::ivec4 p = At(100, 200);
    // The near face is 9 units away: 45% fog.
    EXPECT_NEAR(p.r, 140, 6);
    EXPECT_NEAR(p.b, 115, 6);
    settings.skybox = eng::MakeSkyMaterial("Sky", {0, 1, 0, 1}, {1, 1, 0, 1}, {1, 0, 1, 1});
    camera->clearFlags = eng::CameraClear::Skybox;
    Frame();
    EXPECT_GT(At(100, 395).g, 200);  // up: towards the top colour
    EXPECT_GT(At(100, 5).b, 150);    // down: towards the bottom colour
}

TEST_F(GlPixelsTest, ASecondCameraDrawsIntoATextureTheInterfaceShows) {
    if (Delegated()) return;
    auto texture = std::make_shared<eng::RenderTexture>(64, 64);
    auto& shop = engine->CreateObject("Shop Camera").AddComponent<eng::Camera>();
    shop.targetTexture = texture;
    shop.clearFlags = eng::CameraClear::SolidColor;
    shop.backgroundColor = {0, 1, 0, 1};
    shop.cullingMask = 1u << 7;
    shop.transform().SetPosition({50, 0, -10});
    Box({50, 0, 0}, {1, 0, 1, 1}).gameObject().SetLayer(7);
    camera->cullingMask = ~(1u << 7);
    auto& canvas = Canvas();
    auto& view = canvas.AddChild("Display");
    Place(view, {10, 10}, {60, 60});
    view.AddComponent<eng::ui::RawImage>().texture = texture;
    Frame();
    EXPECT_EQ(At(12, 12), glm::ivec4(0, 255, 0, 255));    // the shop camera's background
    EXPECT_EQ(At(40, 40), glm::ivec4(255, 0, 255, 255));  // its model, in the middle
    EXPECT_EQ(At(150, 300), glm::ivec4(0, 0, 0, 255));    // the main camera does not see it
}

TEST_F(GlPixelsTest, AReplacementCameraDrawsNormalsOrDepthOfTheSurfacesOfItsRenderType) {
    if (Delegated()) return;
    camera->farClipPlane = 40.0f;
    Box({0, 0, 0}, {1, 0, 0, 1}, eng::ShaderKind::Lit);  // its face 9 units ahead
    Box({5, 0, 20}, {0, 1, 0, 0.5f});                    // 29 units ahead, half seen-through
    auto& sky = Box({-5, 0, 10}, {1, 1, 1, 1});
    sky.sharedMaterials()[0]->renderType = "Background";  // no sub-shader of that type: left out
    auto& canvas = Canvas();
    auto& view = canvas.AddChild("Display");
    Place(view, {0, 0}, {200, 400});
    auto& shown = view.AddComponent<eng::ui::RawImage>();
    auto& copy = engine->CreateObject("Replacement").AddComponent<eng::Camera>();
    copy.CopyFrom(*camera);
    copy.transform().SetPosition(camera->transform().Position());
    copy.depth = camera->depth - 1.0f;

    struct Case {
        eng::ShaderKind shader;
        eng::TextureFormat format;
        int depthBits;
        glm::ivec3 nearFace, farFace;
    };
    const Case cases[] = {
        // Faces turned to the camera: z towards the viewer, blue.
        {eng::ShaderKind::Normals, eng::TextureFormat::RGBA8, 24, {128, 128, 255}, {128, 128, 255}},
        // The distance over the far plane as a grey: 9 / 40 and 29 / 40.
        {eng::ShaderKind::Depth, eng::TextureFormat::RGBAHalf, 16, {57, 57, 57}, {185, 185, 185}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(eng::ShaderName(c.shader)));
        auto texture = std::make_shared<eng::RenderTexture>(200, 400, c.depthBits, c.format);
        copy.targetTexture = texture;
        copy.SetReplacementShader(c.shader, "Opaque");
        shown.texture = texture;
        Frame();
        const auto near = glm::ivec3(At(100, 200));
        const auto far = glm::ivec3(At(130, 200));
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(near[k], c.nearFace[k], 3) << k;
            EXPECT_NEAR(far[k], c.farFace[k], 3) << k;
        }
        EXPECT_EQ(At(54, 200), glm::ivec4(0, 0, 0, 255));  // the left-out surface: the clear
        EXPECT_EQ(At(5, 5), glm::ivec4(0, 0, 0, 255));
    }
}

TEST_F(GlPixelsTest, TheBlurSoftensTheCamerasPictureButNotTheInterface) {
    if (Delegated()) return;
    auto& half = engine->CreateObject("Half");
    half.transform().SetPosition({-50, 0, 0});
    half.AddComponent<eng::MeshFilter>(eng::meshes::Box({100, 100, 1}));
    half.AddComponent<eng::MeshRenderer>(
        eng::MakeMaterial("White", {1, 1, 1, 1}, eng::ShaderKind::Unlit));
    auto& canvas = Canvas();
    auto& mark = canvas.AddChild("Mark");
    Place(mark, {0, 380}, {200, 20});
    mark.AddComponent<eng::ui::Image>().color = {1, 0, 0, 1};
    Frame();
    EXPECT_EQ(At(95, 200), glm::ivec4(255, 255, 255, 255));
    EXPECT_EQ(At(105, 200), glm::ivec4(0, 0, 0, 255));
    camera->gameObject().AddComponent<eng::Blur>().radius = 60.0f;
    Frame();
    const glm::ivec4 left = At(97, 200), right = At(103, 200);
    EXPECT_LT(left.r, 250);
    EXPECT_GT(right.r, 5);
    EXPECT_EQ(At(100, 390), glm::ivec4(255, 0, 0, 255));  // the interface on top stays sharp
    camera->GetComponent<eng::Blur>()->SetEnabled(false);
    Frame();
    EXPECT_EQ(At(105, 200), glm::ivec4(0, 0, 0, 255));
}

TEST_F(GlPixelsTest, InterfaceTextAndTheWorldsTextDrawTheirLetters) {
    if (Delegated()) return;
    auto& canvas = Canvas();
    auto& label = canvas.AddChild("Label");
    Place(label, {0, 300}, {200, 100});
    auto& text = label.AddComponent<eng::ui::Text>();
    text.text = "IIII";
    text.fontSize = 60;
    text.color = {1, 1, 0, 1};
    auto& banner = engine->CreateObject("Banner");
    banner.transform().SetPosition({0, -3, 0});
    auto& world = banner.AddComponent<eng::TextMesh>();
    world.text = "<color=#00FFFF>HH</color>";
    world.fontSize = 30;
    Frame();
    int yellow = 0, cyan = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const glm::ivec4 p = At(x, y);
            yellow += p.r > 200 && p.g > 200 && p.b < 50 ? 1 : 0;
            cyan += p.r < 50 && p.g > 200 && p.b > 200 ? 1 : 0;
        }
    }
    EXPECT_GT(yellow, 300);
    EXPECT_GT(cyan, 300);
}

TEST_F(GlPixelsTest, StillMeshesDrawMergedWithTheSamePictureAndMovedOnesMoveAtOnce) {
    if (Delegated()) return;
    // A row of lit boxes in one material, a lone one in another, and a see-through pane.
    auto stone = eng::MakeMaterial("Stone", {0.8f, 0.6f, 0.4f, 1.0f});
    std::vector<eng::MeshRenderer*> row;
    for (int i = 0; i < 8; ++i) {
        row.push_back(&Box({-3.5f + static_cast<float>(i), -3.0f, 0.0f}, {1, 1, 1, 1}));
        row.back()->SetSharedMaterial(stone);
        row.back()->transform().SetLocalScale(glm::vec3(0.4f));
        row.back()->transform().SetEulerAngles({20.0f, 30.0f * static_cast<float>(i), 0.0f});
    }
    Box({0, 2, 0}, {0, 1, 0, 1}, eng::ShaderKind::Lit);
    Box({0, 0, -1}, {0, 0, 1, 0.5f}).transform().SetLocalScale({0.5f, 4.0f, 0.1f});
    Frame();
    const std::vector<std::uint8_t> alone = pixels;
    const int aloneDraws = renderer->Stats().meshes;
    EXPECT_EQ(renderer->Stats().staticBatches, 0);
    for (int i = 0; i < eng::StaticBatcher::kSettleFrames; ++i) Frame();
    // The row and the green box are merged into one draw, the pane is still drawn alone.
    EXPECT_EQ(renderer->Stats().staticBatches, 1);
    EXPECT_EQ(renderer->Stats().batchedRenderers, 9);
    EXPECT_EQ(renderer->Stats().meshes, 2);
    EXPECT_LT(renderer->Stats().meshes, aloneDraws);
    int differing = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) differing += pixels[i] != alone[i] ? 1 : 0;
    EXPECT_EQ(differing, 0) << "merged meshes drew a different picture";

    // A new colour of a merged material shows at once.
    stone->SetColor({1, 0, 0, 1});
    Frame();
    const glm::ivec4 lit = At(91, 148);  // the fourth box of the row, behind the pane
    EXPECT_GT(lit.r, 60);
    EXPECT_EQ(lit.g, 0);
    // A moved box shows where it went the same frame; a switched-off one is gone.
    row[0]->transform().SetPosition({0, 0, -5});
    row[0]->transform().SetLocalScale(glm::vec3(1.0f));
    row[7]->SetEnabled(false);
    Frame();
    EXPECT_GT(At(100, 200).r, 60);
    int rightEnd = 0;  // where the last box of the row was
    for (int x = 157; x < 176; ++x)
        for (int y = 136; y < 161; ++y) rightEnd += At(x, y) != glm::ivec4(0, 0, 0, 255) ? 1 : 0;
    EXPECT_EQ(rightEnd, 0);
    // Still again, the row is merged in its new colour with the same picture.
    const std::vector<std::uint8_t> moved = pixels;
    for (int i = 0; i < eng::StaticBatcher::kSettleFrames; ++i) Frame();
    EXPECT_EQ(renderer->Stats().batchedRenderers, 8);
    differing = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) differing += pixels[i] != moved[i] ? 1 : 0;
    EXPECT_EQ(differing, 0) << "merged meshes drew a different picture";
}

TEST_F(GlPixelsTest, StillOutlinedMeshesDrawTheirRimsMerged) {
    if (Delegated()) return;
    auto ring = eng::MakeOutlinedMaterial("Ring", {1, 1, 1, 1}, {0, 1, 0, 1}, 30.0f);
    for (int i = 0; i < 3; ++i) {
        auto& box = Box({-3.0f + 3.0f * static_cast<float>(i), 0, 0}, {1, 1, 1, 1});
        box.SetSharedMaterial(ring);
        box.transform().SetLocalScale({0.6f, 1.0f + 0.3f * static_cast<float>(i), 0.6f});
        box.transform().SetEulerAngles({0.0f, 25.0f * static_cast<float>(i), 10.0f});
    }
    Frame();
    const std::vector<std::uint8_t> alone = pixels;
    EXPECT_EQ(renderer->Stats().outlines, 3);
    for (int i = 0; i < eng::StaticBatcher::kSettleFrames; ++i) Frame();
    EXPECT_EQ(renderer->Stats().staticBatches, 1);
    EXPECT_EQ(renderer->Stats().outlines, 1);
    int differing = 0, green = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) differing += pixels[i] != alone[i] ? 1 : 0;
    for (int x = 0; x < w; ++x) green += At(x, 200) == glm::ivec4(0, 255, 0, 255) ? 1 : 0;
    EXPECT_EQ(differing, 0) << "merged outlines drew a different picture";
    EXPECT_GE(green, 12);  // the rims are there at all
}

}  // namespace
