// A racer on a slide, at the finish and over the void: the rail events, landings and the
// finish pose, through the frame loop.
#include "content/prefabs.h"
#include "engine/anim/spline.h"
#include "engine/anim/spline_follower.h"
#include "engine/anim/spline_mesh_generator.h"
#include "engine/physics/rigidbody.h"
#include "game/flow/GameManager.h"
#include "game/outcome/EndGame.h"
#include "game/outcome/WinOrDead.h"
#include "game/racers/PlayerJoystickController.h"
#include "game/racers/PlayerMovement.h"
#include "game/rings/VertexPainter.h"
#include "game/track/SlidingScript.h"
#include "scene_fixture.h"

namespace {

class RailTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        Boot();
        engine.FindObjectOfType<GameManager>()->StartLevel();
        Frames(10);
    }
    // A slide from the start platform's end to the second platform: slide root with its
    // script, the jump trigger two levels below it, a ramp, the spline and a landing point.
    SlidingScript& MakeSlide() {
        auto& root = engine.CreateObject("Slide");
        auto& script = root.AddComponent<SlidingScript>();
        auto& holder = root.AddChild("Entrance");
        auto& jump = holder.AddChild("Jump");
        jump.SetTag("Jump");
        jump.transform().SetPosition({0.0f, 0.0f, 17.0f});
        auto& ramp = root.AddChild("Ramp");
        ramp.SetTag("Ramp");
        script.ramp = &ramp.transform();
        auto& path = engine.CreateObject("SlidePath");
        path.transform().SetPosition({0.0f, 1.0f, 19.0f});
        std::vector<glm::vec3> points{
            {0, 1.0f, 0}, {0, 1.5f, 2}, {0, 1.0f, 4}};  // ends short of the platform
        script.spline = &path.AddComponent<eng::Spline>(points);
        path.AddComponent<eng::SplineMeshGenerator>(eng::SplineStrip{2.0f, 0.0f});
        auto& landing = engine.CreateObject("Landing");
        landing.transform().SetPosition({0.0f, 1.0f, 30.0f});
        script.dest = &landing.transform();
        return script;
    }
    PlayerMovement& Player() { return *GameManager::Player->GetComponent<PlayerMovement>(); }
};

TEST_F(RailTest, JumpRampSlideAndLandOnTheNextPlatform) {
    SlidingScript& slide = MakeSlide();
    PlayerMovement& pm = Player();
    pm.transform().SetLocalScale(glm::vec3(1.5f));  // enough rings to paint the whole slide
    pm.ProcessCollision(*engine.Find("Slide/Entrance/Jump"), true, false);
    EXPECT_TRUE(pm.jump);
    EXPECT_EQ(slide.chosenBy, "Player");
    EXPECT_TRUE(GameManager::Player->GetComponent<PlayerJoystickController>()->stop);
    EXPECT_EQ(GameManager::Player->GetComponent<VertexPainter>()->mesh,
              slide.spline->gameObject().GetComponent<eng::SplineMeshGenerator>()->mesh());
    Frames(36);  // the 1.1 s jump onto the slide's start
    pm.ProcessCollision(*engine.Find("Slide/Ramp"), true, false);
    EXPECT_TRUE(pm.sliding);
    EXPECT_FALSE(pm.jump);
    EXPECT_FALSE(GameManager::Player->GetComponent<eng::Rigidbody>()->useGravity());
    auto* follower = GameManager::Player->GetComponent<eng::SplineFollower>();
    EXPECT_TRUE(follower->follow);
    EXPECT_FLOAT_EQ(follower->followSpeed, 18.0f);

    // The follower reaches the end of the rail: the racer flies to the landing point.
    for (int i = 0; i < 60 && !pm._endrail; ++i) Frames(1);
    EXPECT_LT(pm.transform().LocalScale().x, 1.5f);  // the fresh paint cost size
    ASSERT_TRUE(pm._endrail);
    EXPECT_FALSE(follower->follow);
    EXPECT_EQ(follower->spline(), nullptr);
    EXPECT_TRUE(GameManager::Player->GetComponent<eng::Rigidbody>()->useGravity());
    for (int i = 0; i < 90 && pm._endrail; ++i) Frames(1);
    EXPECT_FALSE(pm._endrail);  // landed
    EXPECT_EQ(pm.lastPlat.get(), &engine.Find("Platform2")->transform());
    EXPECT_EQ(pm._spawn.get(), engine.Find("Platform2")->transform().Child(0));
    EXPECT_FALSE(GameManager::Player->GetComponent<PlayerJoystickController>()->stop);
}

TEST_F(RailTest, ShrinkingToTheBaseSizeSlidesBackAndTheRailStartThrowsTheRacerBack) {
    MakeSlide();
    PlayerMovement& pm = Player();
    pm.transform().SetLocalScale(glm::vec3(0.7f));  // a few rings: not enough for the slide
    pm.ProcessCollision(*engine.Find("Slide/Entrance/Jump"), true, false);
    Frames(36);
    pm.ProcessCollision(*engine.Find("Slide/Ramp"), true, false);
    auto* follower = GameManager::Player->GetComponent<eng::SplineFollower>();
    for (int i = 0; i < 30 && !pm.backSlide; ++i) Frames(1);
    ASSERT_TRUE(pm.backSlide);
    EXPECT_FALSE(pm.sliding);
    EXPECT_EQ(follower->direction, eng::SplineDirection::Backward);
    EXPECT_FLOAT_EQ(follower->followSpeed, 20.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(pm.transform().LocalScale().x, pm._baseSize);
    for (int i = 0; i < 60 && follower->spline(); ++i) Frames(1);
    EXPECT_EQ(follower->spline(), nullptr);  // the rail start
    Frames(2);
    EXPECT_EQ(GameManager::Player->layer(), engine.layers().IndexOf("GoBackToPlat"));
    EXPECT_TRUE(pm._stopslide);
    EXPECT_FALSE(pm.backSlide);
    EXPECT_LT(GameManager::Player->GetComponent<eng::Rigidbody>()->velocity().z,
              -1.0f);  // thrown back
}

TEST_F(RailTest, ABotFirstAcrossTheLineWithThePlayerLastIsALoss) {
    auto& finish = engine.CreateObject("Finish");
    finish.transform().SetPosition({0.0f, 0.0f, 100.0f});
    auto& end = finish.AddComponent<EndGame>();
    auto& line = finish.AddChild("Line");
    line.SetTag("Finish");
    auto& landing = engine.CreateObject("Podium");
    landing.transform().SetPosition({0.0f, 1.0f, 101.0f});
    // The bot is at the line, the player far behind it.
    GameManager::Ennemy->transform().SetPosition({0.0f, 0.8f, 100.0f});
    GameManager::Player->transform().SetPosition({0.0f, 0.8f, -50.0f});
    auto& bot = *GameManager::Ennemy->GetComponent<PlayerMovement>();
    bot.dest = &landing.transform();
    bot.ProcessCollision(line, true, false);
    auto* wod = GameManager::Wod.get();
    ASSERT_EQ(wod->outcomes.size(), 1u);
    EXPECT_EQ(wod->outcomes[0], "lose:Body");
    EXPECT_EQ(end.heLose, 1);
    EXPECT_FALSE(bot.enabled());
    EXPECT_EQ(bot.transform().Position(), landing.transform().Position());
    // A second finish contact of the same racer does nothing.
    bot.ProcessCollision(line, false, false);
    bot.ProcessCollision(line, true, false);
    EXPECT_EQ(end.heLose, 1);
    EXPECT_EQ(wod->outcomes.size(), 1u);
}

TEST_F(RailTest, LeavingTheFloorStartsThePlayersVoidCheckAndTheDeathVolumeRespawnsABot) {
    PlayerMovement& pm = Player();
    GameManager::Player->transform().SetPosition({20.0f, 5.0f, 40.0f});  // off every floor
    for (int i = 0; i < 30 && !pm._backIt; ++i) Frames(1);
    EXPECT_TRUE(pm._backIt);
    EXPECT_TRUE(pm.touched);
    Frames(100);  // the check runs out: the player's body is never hidden by it
    EXPECT_TRUE(GameManager::Player->Child(0)->ActiveSelf());

    auto& bot = *GameManager::Ennemy->GetComponent<PlayerMovement>();
    GameManager::Ennemy->transform().SetPosition({0.0f, 0.8f, 26.0f});
    Frames(10);  // lands on the second platform: its respawn point is known
    ASSERT_EQ(bot._spawn.get(), engine.Find("Platform2")->transform().Child(0));
    bot.transform().SetLocalScale(glm::vec3(1.3f));
    GameManager::Ennemy->transform().SetPosition({20.0f, 0.8f, 40.0f});
    const glm::vec3 spawn = bot._spawn->Position();
    bool respawned = false;
    for (int i = 0; i < 150 && !respawned; ++i) {
        Frames(1);
        respawned = glm::distance(GameManager::Ennemy->transform().Position(), spawn) < 0.5f;
    }
    EXPECT_TRUE(respawned);
    EXPECT_FLOAT_EQ(bot.transform().LocalScale().x, 0.6f);
}

}  // namespace
