// Cameras: the lens across the narrow side, viewports, and points between the screen and the
// world, without a display.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"

namespace {

void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::ResetProcessState();
        engine.screen().SetResolution(828, 1792);
        auto& o = engine.CreateObject("Main Camera");
        o.SetTag("MainCamera");
        camera = &o.AddComponent<eng::Camera>();
        // The follow camera's worked offset: behind and above, looking along +Z.
        o.transform().SetPosition({0.0f, 10.5f, -18.0f});
    }
    eng::Engine engine;
    eng::Camera* camera = nullptr;
};

TEST_F(CameraTest, TheFieldOfViewSpansTheNarrowSideOfThePicture) {
    camera->fieldOfView = 60.0f;
    // Portrait: the value is the horizontal angle; the vertical one is wider.
    EXPECT_NEAR(camera->HorizontalFieldOfView(), 60.0f, 1e-4f);
    const float aspect = 828.0f / 1792.0f;
    const float vertical = glm::degrees(2.0f * std::atan(std::tan(glm::radians(30.0f)) / aspect));
    EXPECT_NEAR(camera->VerticalFieldOfView(), vertical, 1e-3f);
    // A point on the edge of the horizontal angle lands on the picture's side.
    const float d = 20.0f;
    const glm::vec3 edge =
        camera->transform().Position() + glm::vec3(std::tan(glm::radians(30.0f)) * d, 0.0f, d);
    EXPECT_NEAR(camera->WorldToScreenPoint(edge).x, 828.0f, 1e-2f);

    // Landscape: the value is the vertical angle.
    engine.screen().SetResolution(1792, 828);
    EXPECT_NEAR(camera->VerticalFieldOfView(), 60.0f, 1e-4f);
    EXPECT_GT(camera->HorizontalFieldOfView(), 60.0f);
}

TEST_F(CameraTest, ScreenAxesFollowTheCamerasRightAndUp) {
    const glm::vec3 ahead = camera->transform().Position() + glm::vec3(0, 0, 10);
    const glm::vec3 centre = camera->WorldToScreenPoint(ahead);
    ExpectNear(centre, {414.0f, 896.0f, 10.0f});
    EXPECT_GT(camera->WorldToScreenPoint(ahead + glm::vec3(1, 0, 0)).x, 414.0f);
    EXPECT_GT(camera->WorldToScreenPoint(ahead + glm::vec3(0, 1, 0)).y, 896.0f);
    // Turned to look back along -Z, world +X is on the left of the picture.
    camera->transform().SetEulerAngles({0.0f, 180.0f, 0.0f});
    const glm::vec3 behind = camera->transform().Position() + glm::vec3(0, 0, -10);
    EXPECT_LT(camera->WorldToScreenPoint(behind + glm::vec3(1, 0, 0)).x, 414.0f);
}

TEST_F(CameraTest, AScreenPointAtADistanceLiesThatFarInFrontOfTheCamera) {
    // The centre of the screen, five units in front of the camera.
    ExpectNear(camera->ScreenToWorldPoint({414.0f, 896.0f, 5.0f}), {0.0f, 10.5f, -13.0f});
    camera->transform().LookAt({0.0f, 0.0f, 8.0f});
    const glm::vec3 p = camera->ScreenToWorldPoint({414.0f, 896.0f, 5.0f});
    ExpectNear(p, camera->transform().Position() + camera->transform().Forward() * 5.0f);
}

struct RoundTrip {
    const char* name;
    bool orthographic;
    eng::ScreenRect viewport;
    glm::vec3 euler;
};

class CameraRoundTripTest : public CameraTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(CameraRoundTripTest, WorldToScreenAndBackReturnsThePoint) {
    const RoundTrip& c = GetParam();
    camera->orthographic = c.orthographic;
    camera->rect = c.viewport;
    camera->transform().SetEulerAngles(c.euler);
    const glm::vec3 points[] = {{0, 0, 0}, {3, 1, 4}, {-6, 2.5f, 12}, {1, -3, 30}};
    for (const glm::vec3& p : points) {
        const glm::vec3 s = camera->WorldToScreenPoint(p);
        ASSERT_GT(s.z, 0.0f) << c.name;
        ExpectNear(camera->ScreenToWorldPoint(s), p, 2e-3f);
    }
    // Screen points are within the viewport's pixels when the point is in view.
    const glm::vec3 ahead = camera->transform().Position() + camera->transform().Forward() * 10.0f;
    const glm::vec3 s = camera->WorldToScreenPoint(ahead);
    const eng::ScreenRect r = camera->PixelRect();
    EXPECT_NEAR(s.x, r.x + r.width / 2, 1e-2f) << c.name;
    EXPECT_NEAR(s.y, r.y + r.height / 2, 1e-2f) << c.name;
}

// The screen set-up's viewports: full, letterboxed (a/b = 0.8) and pillarboxed (b/a = 0.8).
INSTANTIATE_TEST_SUITE_P(
    Viewports, CameraRoundTripTest,
    ::testing::Values(RoundTrip{"full", false, {0, 0, 1, 1}, {20, 0, 0}},
                      RoundTrip{"letterbox", false, {0, 0.1f, 1, 0.8f}, {25, 10, 0}},
                      RoundTrip{"pillarbox", false, {0.1f, 0, 0.8f, 1}, {10, -15, 0}},
                      RoundTrip{"orthographic", true, {0, 0, 1, 1}, {30, 0, 0}}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(CameraTest, PixelSizeComesFromTheViewportOfTheScreenOrOfTheTargetTexture) {
    camera->rect = {0.0f, 0.25f, 1.0f, 0.5f};
    EXPECT_EQ(camera->PixelWidth(), 828);
    EXPECT_EQ(camera->PixelHeight(), 896);
    EXPECT_NEAR(camera->PixelRect().y, 448.0f, 1e-3f);
    camera->targetTexture = std::make_shared<eng::RenderTexture>(256, 512);
    EXPECT_EQ(camera->PixelWidth(), 256);
    EXPECT_EQ(camera->PixelHeight(), 256);
    // A viewport reaching past the picture is cut to it.
    camera->targetTexture.reset();
    camera->rect = {0.5f, 0.0f, 1.0f, 1.0f};
    EXPECT_EQ(camera->PixelWidth(), 414);
}

TEST_F(CameraTest, TheMainCameraIsTheFirstEnabledTaggedOneAndOthersDrawByDepth) {
    auto& second = engine.CreateObject("Shop Camera").AddComponent<eng::Camera>();
    second.depth = -1.0f;
    EXPECT_EQ(eng::Camera::Main(engine), camera);
    const auto all = eng::Camera::AllCameras(engine);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], &second);  // depth - 1 draws first
    camera->SetEnabled(false);
    EXPECT_EQ(eng::Camera::Main(engine), nullptr);
    EXPECT_EQ(eng::Camera::AllCameras(engine).size(), 1u);
}

TEST_F(CameraTest, ACopyTakesEverySettingButNotTheTransform) {
    camera->fieldOfView = 42.0f;
    camera->clearFlags = eng::CameraClear::SolidColor;
    camera->backgroundColor = {0, 0, 0, 1};
    camera->depthTextureMode = eng::kDepthTextureDepth;
    camera->SetReplacementShader(eng::ShaderKind::Normals, "Opaque");
    auto& copyObject = engine.CreateObject("Copy");
    auto& copy = copyObject.AddComponent<eng::Camera>();
    copy.CopyFrom(*camera);
    EXPECT_EQ(copy.fieldOfView, 42.0f);
    EXPECT_EQ(copy.clearFlags, eng::CameraClear::SolidColor);
    EXPECT_EQ(copy.depthTextureMode, eng::kDepthTextureDepth);
    EXPECT_TRUE(copy.HasReplacementShader());
    EXPECT_EQ(copy.ReplacementTag(), "Opaque");
    EXPECT_EQ(copyObject.transform().Position(), glm::vec3(0.0f));
    // Adding the depth flag keeps the others.
    copy.depthTextureMode |= eng::kDepthTextureDepthNormals;
    EXPECT_EQ(copy.depthTextureMode, eng::kDepthTextureDepth | eng::kDepthTextureDepthNormals);
}

}  // namespace
