// The follow camera: smoothing at any frame rate, the zoom, the end framings, the fall guard,
// and its wiring to the player in the real game scene.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "content/camera_rig.h"
#include "content/scenes.h"
#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/render/blur.h"
#include "engine/render/camera.h"
#include "game/camera/CamFollow.h"
#include "game/flow/GameManager.h"
#include "game/racers/PlayerMovement.h"
#include "scene_fixture.h"

namespace {

constexpr float kFrame = 1.0f / 30.0f;

// How far apart two orientations are, in degrees.
float AngleBetween(const glm::quat& a, const glm::quat& b) {
    // A quaternion and its negative are the same rotation, hence the abs. Rounding can push the
    // dot product just over 1, where acos gives NaN, hence the min. The dot product is the cosine
    // of half the angle: for 90 degrees apart it is 0.7071, acos gives 45 and the factor of 2
    // brings back 90.
    const float d = std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
    return glm::degrees(2.0f * std::acos(d));
}

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A bare scene: the player (root tagged "Player" with its body as child 0, whose racer
// component only lends its flags) and the main camera set up as the game scene sets it up.
class CameraFollowTest : public ::testing::Test {
protected:
    static constexpr int kRigScene = 40;

    void SetUp() override {
        eng::ResetProcessState();
        content::SetUpEngine(engine);
        engine.RegisterScene(kRigScene, "CameraRig", [](eng::Engine& e) {
            auto& root = e.CreateObject("Player");
            root.SetTag("Player");
            root.transform().SetPosition({2.5f, 0.8f, 0.0f});
            root.transform().SetLocalScale(glm::vec3(0.6f));
            root.AddChild("Body");
            // Disabled, so that its own updates do not run and the racer stays where a test puts
            // it.
            root.AddComponent<PlayerMovement>().SetEnabled(false);
            GameManager::Player = &root;
            auto& camera = e.CreateObject("Main Camera");
            camera.SetTag("MainCamera");
            content::SetUpMainCamera(e, camera);
        });
        engine.LoadSceneNow(kRigScene);
        // The scene builder keeps no pointers for the fixture, so the objects are looked up once
        // the scene is loaded.
        root = engine.Find("Player");
        body = &root->Child(0)->transform();
        pm = root->GetComponent<PlayerMovement>();
        camera = engine.FindWithTag("MainCamera");
        follow = camera->GetComponent<CamFollow>();
        lens = camera->GetComponent<eng::Camera>();
        // Switched on by hand, because no level is started here; in the game scene the component
        // stays off until StartLevel.
        follow->SetEnabled(true);
    }
    void Frames(int n, float dt = kFrame) { engine.RunFrames(n, dt); }
    glm::vec3 CameraAt() const { return camera->transform().Position(); }

    eng::Engine engine;
    eng::GameObject* root = nullptr;
    eng::Transform* body = nullptr;
    PlayerMovement* pm = nullptr;
    eng::GameObject* camera = nullptr;
    CamFollow* follow = nullptr;
    eng::Camera* lens = nullptr;
};

TEST_F(CameraFollowTest, StartsOnTheRaceStartPose) {
    ExpectNear(CameraAt(), body->Position() + glm::vec3(0.0f, 10.5f, -18.0f), 1e-4f);
    EXPECT_LT(AngleBetween(camera->transform().Rotation(), eng::QuatFromEuler({30.0f, 0.0f, 0.0f})),
              0.01f);
    EXPECT_NEAR(follow->_angle, 30.0f, 1e-3f);  // the end framings start from the initial pitch
    // Already the goal for the root's scale of 0.6, so the view does not zoom while the player
    // keeps that size.
    EXPECT_NEAR(lens->fieldOfView, 27.8f, 1e-4f);
    ASSERT_NE(follow->_mb.get(), nullptr);
    EXPECT_FALSE(follow->_mb->enabled());
    EXPECT_EQ(follow->_pmPlayer.get(), pm);
}

// The share of the gap kept per 1/30 s is the sharpness, whatever the frame rate.
TEST_F(CameraFollowTest, ClosesTheSameShareOfTheGapAtAnyFrameRate) {
    struct Case {
        int fps;
    };
    // A tenth of a second is three steps of 1/30 s, so 0.75 cubed, about 0.42 of the gap, is left.
    // At 20 frames a second that is two frames, each keeping 0.75 to the power 1.5, about 0.65,
    // and 0.65 squared is again 0.42.
    for (const Case c : std::vector<Case>{{30}, {60}, {120}, {20}}) {
        SCOPED_TRACE(c.fps);
        // Taken before the player moves: the camera is put back on its settled pose, and the 30
        // units added below become the whole gap.
        const glm::vec3 start = body->Position() + glm::vec3(0.0f, 10.5f, -18.0f);
        camera->transform().SetPosition(start);
        root->transform().SetPosition(root->transform().Position() + glm::vec3(0.0f, 0.0f, 30.0f));
        const glm::vec3 aim = body->Position() + glm::vec3(0.0f, 10.5f, -18.0f);
        const float gap = glm::distance(start, aim);
        Frames(c.fps / 10, 1.0f / static_cast<float>(c.fps));  // a tenth of a second
        EXPECT_NEAR(glm::distance(CameraAt(), aim) / gap, std::pow(0.75f, 3.0f), 1e-3f);
        // After two more seconds about 30 * 0.75^63 of the gap is left, far below the tolerance.
        Frames(c.fps * 2, 1.0f / static_cast<float>(c.fps));
        ExpectNear(CameraAt(), aim, 1e-3f);
    }
}

TEST_F(CameraFollowTest, ZoomsWithThePlayerSizeAtMostAStepAFrame) {
    struct Case {
        float scale;
        float goal;
    };
    // The goals fit 26 + 3 * scale: 26 + 3 * 2.15 = 32.45, and 26 + 3 * 0.6 = 27.8. The first two
    // cases zoom out and the last one zooms back in, so the step limit is checked both ways.
    for (const Case c : std::vector<Case>{{1.0f, 29.0f}, {2.15f, 32.45f}, {0.6f, 27.8f}}) {
        SCOPED_TRACE(c.scale);
        root->transform().SetLocalScale(glm::vec3(c.scale));
        float last = lens->fieldOfView;
        for (int i = 0; i < 300; ++i) {
            Frames(1);
            EXPECT_LE(std::abs(lens->fieldOfView - last), CamFollow::kZoomStep + 1e-4f);
            last = lens->fieldOfView;
        }
        // The zoom moves in steps and may come to rest up to one step away from its goal, so the
        // tolerance is a step and not a rounding error.
        EXPECT_NEAR(lens->fieldOfView, c.goal, CamFollow::kZoomStep + 1e-4f);
        EXPECT_FLOAT_EQ(follow->_mFieldOfView, lens->fieldOfView);
    }
}

// The framing values whatever came before: the podium framing wins over the door and the win.
TEST_F(CameraFollowTest, EndFramingValuesByOutcome) {
    struct Case {
        bool won, gate, podium;
        float angle, posY, posZ, sharpness, sharpness2;
    };
    // Without the podium, the two flags mix. The door sets the angle and posY, and the win sets
    // posZ and the first sharpness, so the fourth row takes 42 and 1 from the door and 2 and 0.75
    // from the win. With the podium, all four rows are the same.
    const std::vector<Case> cases{
        {false, false, false, 16.0f, -5.0f, -2.0f, 0.97f, 0.97f},
        {true, false, false, 26.0f, -1.0f, 2.0f, 0.75f, 0.9f},
        {false, true, false, 42.0f, 1.0f, -2.0f, 0.97f, 0.96f},
        {true, true, false, 42.0f, 1.0f, 2.0f, 0.75f, 0.96f},
        {false, false, true, 0.0f, -8.6f, -3.0f, 0.94f, 0.94f},
        {true, false, true, 0.0f, -8.6f, -3.0f, 0.94f, 0.94f},
        {false, true, true, 0.0f, -8.6f, -3.0f, 0.94f, 0.94f},
        {true, true, true, 0.0f, -8.6f, -3.0f, 0.94f, 0.94f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "won " << c.won << " gate " << c.gate << " podium " << c.podium);
        pm->win = c.won;
        follow->gate = c.gate;
        // A win without the podium leaves -6 here. It is cleared for each case so that the 0
        // expected from the others is not spoiled by an earlier row.
        follow->_angle2 = 0.0f;
        follow->Over(c.podium);
        EXPECT_TRUE(follow->_finish);
        EXPECT_EQ(follow->pod, c.podium);
        EXPECT_FLOAT_EQ(follow->_angle, c.angle);
        EXPECT_FLOAT_EQ(follow->_posY, c.posY);
        EXPECT_FLOAT_EQ(follow->_posZ, c.posZ);
        EXPECT_FLOAT_EQ(follow->_followSharpness, c.sharpness);
        EXPECT_FLOAT_EQ(follow->_followSharpness2, c.sharpness2);
        EXPECT_FLOAT_EQ(follow->_angle2, c.won && !c.podium ? -6.0f : 0.0f);
    }
}

// Where each end framing settles: offsets from the followed body, pitch and yaw.
TEST_F(CameraFollowTest, EndFramingsSettleOnTheirPose) {
    struct Case {
        const char* name;
        bool won, gate, podium;
        // These are the race offset (0, 10.5, -18) plus posY and posZ of the framing. Lost: 10.5 -
        // 5 = 5.5 and -18 - 2 = -20. Podium: 10.5 - 8.6 = 1.9 and -18 - 3 = -21.
        glm::vec3 fromBody;  // x is absolute for the podium
        float pitch, yaw;
    };
    const std::vector<Case> cases{
        {"lost", false, false, false, {0.0f, 5.5f, -20.0f}, 16.0f, 0.0f},
        {"won", true, false, false, {0.8f, 9.5f, -16.0f}, 26.0f, -6.0f},
        {"lost at the door", false, true, false, {0.0f, 11.5f, -20.0f}, 42.0f, 0.0f},
        {"podium", false, false, true, {0.0f, 1.9f, -21.0f}, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends the framing of the case before, so that each one starts from the race camera's
        // settings.
        follow->RestartAllcam();
        follow->_angle2 = 0.0f;
        pm->win = c.won;
        follow->gate = c.gate;
        follow->Over(c.podium);
        // Fifteen seconds, because the slowest framing keeps 0.97 of the gap per frame: after 450
        // frames about a millionth of it is left.
        Frames(450);
        const glm::vec3 b = body->Position();
        const glm::vec3 expected{c.podium ? 0.0f : b.x + c.fromBody.x, b.y + c.fromBody.y,
                                 b.z + c.fromBody.z};
        ExpectNear(CameraAt(), expected, 1e-2f);
        // Pitch and yaw: the framing keeps whatever roll the turn picked up on the way.
        const glm::vec3 look =
            eng::QuatFromEuler({c.pitch, c.yaw, 0.0f}) * glm::vec3(0.0f, 0.0f, 1.0f);
        // Only the viewing directions are compared, since a full comparison of the rotations would
        // also count the roll. The two must lie within 0.05 degrees of each other.
        EXPECT_GT(glm::dot(camera->transform().Forward(), look), std::cos(glm::radians(0.05f)));
    }
}

TEST_F(CameraFollowTest, StoppedEndFramingHoldsStillExceptOnThePodium) {
    follow->Over(false);
    follow->StopBall();
    // Moved only after StopBall, so a camera that still followed would be drawn along by the 40
    // units.
    root->transform().SetPosition({0.0f, 0.8f, 40.0f});
    const glm::vec3 held = CameraAt();
    const glm::quat turned = camera->transform().Rotation();
    Frames(60);
    ExpectNear(CameraAt(), held, 1e-5f);
    EXPECT_LT(AngleBetween(camera->transform().Rotation(), turned), 1e-3f);

    follow->Over(true);  // the podium framing always moves
    // Eight seconds at 0.94 a frame close the gap to well within the tolerance. The podium framing
    // has to clear _stopPos too, or the camera would stay held.
    Frames(240);
    EXPECT_FALSE(follow->_stopPos);
    ExpectNear(CameraAt(), {0.0f, body->Position().y + 1.9f, body->Position().z - 21.0f}, 1e-2f);
}

TEST_F(CameraFollowTest, PreFinishFramingLowersAndTiltsWhileFollowing) {
    follow->beforeEnd = true;
    root->transform().SetPosition({-1.0f, 3.0f, 50.0f});
    Frames(240);
    EXPECT_FALSE(follow->_finish);
    // The same offset and pitch as the lost framing, but reached with _finish still false, so this
    // remains part of the normal following.
    ExpectNear(CameraAt(), body->Position() + glm::vec3(0.0f, 5.5f, -20.0f), 1e-2f);
    EXPECT_LT(AngleBetween(camera->transform().Rotation(), eng::QuatFromEuler({16.0f, 0.0f, 0.0f})),
              0.1f);
}

TEST_F(CameraFollowTest, SelfSpaceRidesWithTheTargetAndTurnsWithIt) {
    follow->offsetPositionSpace = CamFollow::Space::Self;
    follow->lookAt = true;
    root->transform().SetEulerAngles({0.0f, 90.0f, 0.0f});
    // A single frame has to be enough: in this space the camera is put on its place at once, not
    // eased towards it. Scaled by 0.6 the offset (0, 10.5, -18) becomes (0, 6.3, -10.8), and the
    // turn of 90 degrees carries -z to -x, which gives (-10.8, 6.3, 0).
    Frames(1);
    // The offset in the root's axes at its scale 0.6: 10.5 up, 18 behind a racer facing +x.
    ExpectNear(CameraAt(), body->Position() + glm::vec3(-10.8f, 6.3f, 0.0f), 1e-3f);
    EXPECT_LT(
        AngleBetween(camera->transform().Rotation(), eng::QuatFromEuler({30.0f, 90.0f, 0.0f})),
        0.01f);
}

// StopAll(racer) freezes the view and, a second later, puts the fallen racer back on its
// respawn point; a landing within that second gives the camera back and cancels it.
TEST_F(CameraFollowTest, FallGuardRespawnsUnlessTheRacerLands) {
    auto& spawn = engine.CreateObject("Respawn");
    spawn.transform().SetPosition({0.0f, 1.0f, 10.0f});
    pm->_spawn = &spawn.transform();
    struct Case {
        const char* name;
        // Fifteen frames are half a second, so the landing comes well inside the one-second delay.
        int landAfterFrames;  // -1: no landing
        bool respawned;
    };
    for (const Case c : std::vector<Case>{{"falls", -1, true}, {"lands", 15, false}}) {
        SCOPED_TRACE(c.name);
        follow->RestartAllcam();
        root->transform().SetPosition({2.5f, -6.0f, 4.0f});
        // A size other than 0.6, so that the respawn's return to the starting scale can be seen.
        root->transform().SetLocalScale(glm::vec3(1.4f));
        follow->StopAll(pm);
        EXPECT_TRUE(follow->_finish);
        EXPECT_TRUE(follow->_stopPos);
        EXPECT_FLOAT_EQ(follow->_followSharpness, 0.95f);
        const glm::vec3 held = CameraAt();
        if (c.landAfterFrames >= 0) {
            Frames(c.landAfterFrames);
            follow->RestartAll();
            EXPECT_FALSE(follow->_finish);
            EXPECT_FALSE(follow->_stopPos);
            EXPECT_FLOAT_EQ(follow->_followSharpness, 0.75f);
            // The guard has let go of the racer, so nothing is left for the delayed respawn to
            // move.
            EXPECT_EQ(follow->_pm.get(), nullptr);
        } else {
            // 28 frames are about 0.93 s, just short of the delay: neither the racer nor the
            // camera may have moved yet.
            Frames(28);
            ExpectNear(root->transform().Position(), {2.5f, -6.0f, 4.0f}, 1e-5f);
            ExpectNear(CameraAt(), held, 1e-5f);
        }
        // Takes both cases past the second: 73 frames in all for the fall and 60 for the landing.
        // A respawn that had not been cancelled would have happened by now.
        Frames(45);
        if (c.respawned) {
            ExpectNear(root->transform().Position(), {0.0f, 1.0f, 10.0f}, 1e-5f);
            EXPECT_FLOAT_EQ(root->transform().LocalScale().x, 0.6f);
        } else {
            ExpectNear(root->transform().Position(), {2.5f, -6.0f, 4.0f}, 1e-5f);
        }
    }
}

TEST_F(CameraFollowTest, RestartAllOnlyEndsAnEndFraming) {
    // A value that differs from the 0.75 RestartAll restores after a framing, so any write by it
    // would show.
    follow->_followSharpness = 0.5f;
    follow->RestartAll();
    EXPECT_FLOAT_EQ(follow->_followSharpness, 0.5f);  // nothing to end: the landing changes nothing
}

TEST_F(CameraFollowTest, ReviveGivesTheRaceCameraBackWithoutBlur) {
    follow->Over(false);
    follow->_mb->SetEnabled(true);  // the loss screen's blur
    follow->RestartAllcam();
    EXPECT_FALSE(follow->_finish);
    EXPECT_FALSE(follow->_mb->enabled());
    root->transform().SetPosition({0.0f, 0.8f, 30.0f});
    const float before = CameraAt().z;
    // At the race sharpness five frames leave 0.75^5, about 0.24 of the 30 units, so the camera
    // moves on by about 23. Still at the lost framing's 0.97 it would cover only about 4, so the
    // limit of 10 tells the two apart.
    Frames(5);
    EXPECT_GT(CameraAt().z, before + 10.0f);
}

TEST_F(CameraFollowTest, NothingToFrameLeavesTheCameraWhereItIs) {
    follow->target = nullptr;
    const glm::vec3 at = CameraAt();
    Frames(10);
    ExpectNear(CameraAt(), at, 1e-6f);

    // An end framing whose racer goes away keeps turning towards its pitch, in place.
    follow->SwitchTarget(body);
    follow->Over(true);
    // Destroys the body along with the root, so `root`, `body` and `pm` must not be used after
    // this.
    engine.DestroyImmediate(*root);
    Frames(120);
    ExpectNear(CameraAt(), at, 1e-6f);
    EXPECT_LT(AngleBetween(camera->transform().Rotation(), eng::QuatFromEuler({0.0f, 0.0f, 0.0f})),
              0.1f);
}

// The real game scene with its main camera set up: the camera waits for the level start,
// then follows the player.
class CameraInGameTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        // Registered before Boot, so that the scene it loads has the main camera set up.
        engine.RegisterScene(content::kGameScene, "Game", [](eng::Engine& e) {
            content::BuildGameScene(e);
            content::SetUpMainCamera(e, *e.FindWithTag("MainCamera"));
        });
        Boot();
        // The component is still disabled at this point, so the search is asked to include such
        // objects.
        follow = engine.FindObjectOfType<CamFollow>(true);
    }
    CamFollow* follow = nullptr;
};

TEST_F(CameraInGameTest, FollowsThePlayerFromTheLevelStart) {
    ASSERT_NE(follow, nullptr);
    EXPECT_FALSE(follow->enabled());
    const glm::vec3 menuPose = follow->transform().Position();
    Frames(10);
    ExpectNear(follow->transform().Position(), menuPose, 1e-6f);

    engine.FindObjectOfType<GameManager>()->StartLevel();
    EXPECT_TRUE(follow->enabled());
    eng::GameObject* player = GameManager::Player.get();
    ASSERT_NE(player, nullptr);
    // The camera follows the body, child 0, while target2 holds the root that carries the racer's
    // scale.
    EXPECT_EQ(follow->target.get(), &player->Child(0)->transform());
    EXPECT_EQ(follow->target2.get(), &player->transform());
    player->transform().SetPosition(player->transform().Position() + glm::vec3(0.0f, 0.0f, 6.0f));
    Frames(60);
    // Read after the frames have run, because the racer may move on its own once the level has
    // started; the offset has to hold from where it is now.
    const glm::vec3 bodyAt = player->Child(0)->transform().Position();
    ExpectNear(follow->transform().Position(), bodyAt + content::kFollowOffset, 0.05f);
    const float goal = CamFollow::FieldOfViewGoal(player->transform().LocalScale().x);
    EXPECT_NEAR(follow->GetComponent<eng::Camera>()->fieldOfView, goal,
                CamFollow::kZoomStep + 1e-4f);
}

TEST_F(CameraInGameTest, RevivedPlayerGetsTheRaceCameraBack) {
    engine.FindObjectOfType<GameManager>()->StartLevel();
    Frames(5);
    follow->Over(false);
    follow->_mb->SetEnabled(true);
    // Called on the racer and not on the camera: reviving has to end the framing and switch off
    // the blur by itself.
    GameManager::Player->GetComponent<PlayerMovement>()->Revive();
    EXPECT_FALSE(follow->_finish);
    EXPECT_FALSE(follow->_mb->enabled());
}

}  // namespace
