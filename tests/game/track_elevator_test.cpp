// The elevator between two platforms: one rider at a time lifted 8 units between its doors,
// a second racer waiting at the bottom for the next trip, the cabin in each rider's colour.
#include "engine/core/engine.h"
#include "engine/physics/box_collider.h"
#include "engine/render/mesh_renderer.h"
#include "game/bots/BotScript.h"
#include "game/flow/GameManager.h"
#include "game/racers/PlayerMovement.h"
#include "game/rings/PlayerColor.h"
#include "game/track/Elevator.h"
#include "game/track/PlatScript.h"
#include "track_fixture.h"

namespace {

class ElevatorTest : public TrackRaceTest {
protected:
    void SetUp() override {
        TrackRaceTest::SetUp();
        PlacePlatform("Lower", BareFloor(), {kX, 0.0f, 0.0f});
        elevator = Place("Lift", content::ElevatorPrefab().build, {kX, 0.0f, 8.0f})
                       .GetComponent<Elevator>();
        PlacePlatform("Upper", BareFloor(),
                      {kX, content::kElevatorRise, 8.0f + content::kElevatorExitZ + 8.0f});
        Frames(1);
    }

    // A racer standing at the lower platform's edge, facing the elevator, then stepping onto
    // the plate.
    PlayerMovement& Arrive(eng::GameObject& racer, float x) {
        FaceForward(racer);
        racer.transform().SetPosition({kX + x, 0.85f, 7.6f});
        return Movement(racer);
    }
    float CabinHeight() const { return elevator->elevate->LocalPosition().y; }
    eng::Color32 TrailOf(eng::GameObject& racer) {
        auto* c = racer.Child(0)->GetComponent<PlayerColor>();
        return PlayerColor::TrailColor(c->color, c->newcolors);
    }
    eng::Color32 CabinColour() const {
        return eng::Color32::FromFloat(elevator->colorize.front()->material().color());
    }

    Elevator* elevator = nullptr;
};

TEST_F(ElevatorTest, CreatedFreeAndDownWithTheEntryOpenAndTheExitShut) {
    EXPECT_TRUE(elevator->_checkWho.empty());
    EXPECT_FALSE(elevator->_wait);
    EXPECT_EQ(CabinHeight(), 0.0f);
    EXPECT_FLOAT_EQ(elevator->doorFront->LocalScale().x, 0.0f);
    EXPECT_FLOAT_EQ(elevator->doorBack->LocalScale().x, Elevator::kDoorClosed);
    EXPECT_EQ(elevator->doorBack->LocalScale().y, elevator->doorFront->LocalScale().y);
    EXPECT_TRUE(elevator->block->ActiveSelf());
    EXPECT_FALSE(elevator->destination->ActiveSelf());
    ASSERT_TRUE(elevator->_box);
    EXPECT_EQ(&elevator->_box->gameObject(), elevator->gameObject().Child(0));
}

TEST_F(ElevatorTest, ABotRidesUpWalksOutOntoTheUpperPlatformAndTheCabinComesBack) {
    eng::GameObject& bot = Bot(0);
    PlayerMovement& pm = Arrive(bot, 0.0f);
    ASSERT_TRUE(RunUntil([&] { return elevator->_checkWho == "Ennemy"; }, 30));
    EXPECT_EQ(elevator->_pm.get(), &pm);

    // Boarding: it walks to the stop point, which starts the trip.
    ASSERT_TRUE(RunUntil([&] { return CabinHeight() > 0.0f; }, 90));
    EXPECT_FALSE(pm.moveElevator);
    EXPECT_GE(bot.transform().Position().z, elevator->stop->Position().z);
    EXPECT_FALSE(elevator->block->ActiveSelf());  // open while a racer is inside
    EXPECT_EQ(pm.constrain.get(), elevator->constrain.get());
    Frames(15);
    EXPECT_NEAR(elevator->doorFront->LocalScale().x, Elevator::kDoorClosed, 1e-4f);

    // Up in three seconds, carrying the rider; the exit opens and the rider walks out.
    ASSERT_TRUE(RunUntil([&] { return CabinHeight() == Elevator::kRise; }, 100));
    EXPECT_GT(bot.transform().Position().y, content::kElevatorRise);
    ASSERT_TRUE(RunUntil([&] { return LastOn(pm, "Upper"); }, 120));
    EXPECT_FALSE(pm.constrain);
    EXPECT_TRUE(elevator->_checkWho.empty());  // it left the cabin: free again
    EXPECT_TRUE(elevator->block->ActiveSelf());
    EXPECT_FALSE(elevator->_box->enabled());

    ASSERT_TRUE(RunUntil([&] { return CabinHeight() == 0.0f; }, 100));
    Frames(13);
    EXPECT_TRUE(elevator->_box->enabled());
    EXPECT_NEAR(elevator->doorFront->LocalScale().x, 0.0f, 1e-4f);
    EXPECT_NEAR(elevator->doorBack->LocalScale().x, Elevator::kDoorClosed, 1e-4f);
}

TEST_F(ElevatorTest, TwoBotsArrivingTogetherRideOneAfterTheOtherEachInItsColour) {
    eng::GameObject& first = Bot(0);
    eng::GameObject& second = Bot(1);
    ASSERT_NE(TrailOf(first), TrailOf(second));
    PlayerMovement& pmFirst = Arrive(first, -0.8f);
    PlayerMovement& pmSecond = Arrive(second, 0.8f);
    ASSERT_TRUE(RunUntil([&] { return !elevator->_checkWho.empty() && elevator->_nextman; }, 30));
    const std::string rider = elevator->_checkWho;
    PlayerMovement& riding = rider == "Ennemy" ? pmFirst : pmSecond;
    PlayerMovement& waiting = rider == "Ennemy" ? pmSecond : pmFirst;
    eng::GameObject& waiter = waiting.gameObject();

    ASSERT_TRUE(RunUntil([&] { return CabinHeight() > 0.0f; }, 90));
    EXPECT_EQ(elevator->_checkWho, rider);
    EXPECT_FALSE(waiting.moveElevator);  // it idles at the bottom
    const glm::vec3 waitingAt = waiter.transform().Position();
    Frames(30);
    EXPECT_EQ(CabinColour(), TrailOf(riding.gameObject()));
    EXPECT_LT(glm::distance(waiter.transform().Position(), waitingAt), 0.3f);

    // The first rider is up and out, the cabin back down: the second boards.
    ASSERT_TRUE(RunUntil([&] { return LastOn(riding, "Upper"); }, 200));
    ASSERT_TRUE(RunUntil([&] { return elevator->_checkWho == waiter.tag(); }, 120));
    EXPECT_FALSE(elevator->_nextman);
    EXPECT_TRUE(waiting.moveElevator);
    ASSERT_TRUE(RunUntil([&] { return LastOn(waiting, "Upper"); }, 300));
    EXPECT_EQ(CabinColour(), TrailOf(waiter));
}

TEST_F(ElevatorTest, ThePlayerRidesUpAndStepsOffOnItsOwn) {
    eng::GameObject& player = Player();
    PlayerMovement& pm = Arrive(player, 0.0f);
    ASSERT_TRUE(RunUntil([&] { return CabinHeight() == Elevator::kRise; }, 200));
    EXPECT_EQ(elevator->_checkWho, "Player");
    EXPECT_EQ(CabinColour(), TrailOf(player));
    // The player steers out itself: here it is carried forward off the cabin.
    for (int i = 0; i < 60 && !elevator->_checkWho.empty(); ++i) {
        player.transform().Translate({0.0f, 0.0f, 0.1f});
        Frames(1);
    }
    ASSERT_TRUE(pm.lastPlat);
    EXPECT_EQ(pm.lastPlat->gameObject().name(), "Upper");
    EXPECT_TRUE(elevator->_checkWho.empty());
    EXPECT_GT(player.transform().Position().y, content::kElevatorRise);
}

}  // namespace
