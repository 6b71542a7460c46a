// The small camera helpers: texts facing the screen, bobbing pickups that turn from the eye,
// bonus icons turned as the camera is, and scenery travelling with the player.
#include <algorithm>

#include <gtest/gtest.h>

#include "content/scenes.h"
#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "game/camera/BonusCam.h"
#include "game/camera/FollowPlayer.h"
#include "game/camera/LookAtCam.h"
#include "game/camera/TextFaceCam.h"

namespace {

constexpr float kFrame = 1.0f / 30.0f;

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class CameraFacingTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::ResetProcessState();
        content::SetUpEngine(engine);
        camera = &engine.CreateObject("Main Camera");
        camera->SetTag("MainCamera");
        camera->transform().SetPosition({1.0f, 10.0f, -15.0f});
        camera->transform().SetEulerAngles({28.0f, -15.0f, 0.0f});
    }
    void Frames(int n) { engine.RunFrames(n, kFrame); }
    eng::Transform& Cam() { return camera->transform(); }

    eng::Engine engine;
    eng::GameObject* camera = nullptr;
};

TEST_F(CameraFacingTest, TextAndBonusIconsTurnWithTheCamera) {
    auto& text = engine.CreateObject("Label");
    text.transform().SetPosition({4.0f, 1.0f, 12.0f});
    text.AddComponent<TextFaceCam>();
    auto& icon = engine.CreateObject("Icon");
    icon.transform().SetPosition({-3.0f, 2.0f, 8.0f});
    icon.AddComponent<BonusCam>();
    for (const glm::vec3 euler : {glm::vec3(28.0f, -15.0f, 0.0f), glm::vec3(10.0f, 170.0f, 8.0f)}) {
        SCOPED_TRACE(euler.y);
        Cam().SetEulerAngles(euler);
        Frames(1);
        ExpectNear(text.transform().Forward(), Cam().Forward(), 1e-4f);
        ExpectNear(text.transform().Up(), Cam().Up(), 1e-4f);
        ExpectNear(icon.transform().Forward(), Cam().Forward(), 1e-4f);
        ExpectNear(icon.transform().Up(), Cam().Up(), 1e-4f);
        ExpectNear(text.transform().Position(), {4.0f, 1.0f, 12.0f}, 1e-6f);
    }
}

TEST_F(CameraFacingTest, PickupBobsForEverAndTurnsAwayFromTheEye) {
    auto& gem = engine.CreateObject("Gem");
    gem.transform().SetPosition({2.0f, 1.0f, 20.0f});
    gem.AddComponent<LookAtCam>();
    float low = 1.0f, high = 1.0f;
    for (int i = 0; i < 150; ++i) {  // five seconds: more than four trips up and down
        Frames(1);
        const glm::vec3 p = gem.transform().Position();
        low = std::min(low, p.y);
        high = std::max(high, p.y);
        EXPECT_FLOAT_EQ(p.x, 2.0f);
        ExpectNear(gem.transform().Forward(), glm::normalize(p - Cam().Position()), 1e-4f);
    }
    EXPECT_GE(low, 1.0f - 1e-4f);
    EXPECT_NEAR(high, 1.3f, 5e-3f);
}

// The offset is where the object stands on its first frame, taken as it is, not from the
// player's position: content places such objects relative to the origin.
TEST_F(CameraFacingTest, FollowerKeepsItsFirstFramePositionAsOffset) {
    auto& player = engine.CreateObject("Player");
    player.transform().SetPosition({2.5f, 0.8f, 0.0f});
    auto& cloud = engine.CreateObject("Cloud");
    cloud.transform().SetPosition({0.0f, 6.0f, 30.0f});
    cloud.AddComponent<FollowPlayer>().player = &player.transform();
    Frames(1);
    ExpectNear(cloud.transform().Position(), {2.5f, 6.8f, 30.0f}, 1e-5f);
    player.transform().SetPosition({-1.0f, 3.0f, 40.0f});
    Frames(1);
    ExpectNear(cloud.transform().Position(), {-1.0f, 9.0f, 70.0f}, 1e-5f);
    engine.DestroyImmediate(player);
    Frames(1);  // the player gone: the cloud stays where it was
    ExpectNear(cloud.transform().Position(), {-1.0f, 9.0f, 70.0f}, 1e-5f);
}

}  // namespace
