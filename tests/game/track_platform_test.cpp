// Platforms, their arrival triggers and the swing doors: what a racer takes from a platform it
// lands on, who deals a platform's rings and whose rings grow in, and doors only the player
// opens.
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/platform/haptics.h"
#include "engine/render/mesh_renderer.h"
#include "game/flow/GameManager.h"
#include "game/racers/PlayerMovement.h"
#include "game/rings/TorusManager.h"
#include "game/rings/TorusScript.h"
#include "game/track/ActivatePlat.h"
#include "game/track/Door.h"
#include "game/track/Gate.h"
#include "game/track/PlatScript.h"
#include "game/track/SlidingManager.h"
#include "track_fixture.h"

namespace {

// Checks what platforms hand to the racers that land on them, how their rings are dealt and
// opened, and how doors respond and are painted. A racer is dropped with Land, which also runs the
// frames the landing needs, and its PlayerMovement pointers are then compared with the platform's
// own parts. A ring carries its owner's name in `_wich` and whether it has opened in `_here`, and
// the two change at different moments. Doors are given colliders directly, so no racer has to run
// through them.
class PlatformTest : public TrackRaceTest {
protected:
    // Drops the racer onto the platform's arrival area.
    void Land(eng::GameObject& racer, const PlatScript& plat, float x) {
        // The racer starts 1.2 above the platform's origin and 5 back along z, and falls from
        // there. `x` shifts it sideways, which keeps two racers on one platform apart.
        const glm::vec3 p = plat.transform().Position();
        racer.transform().SetPosition({p.x + x, p.y + 1.2f, p.z - 5.0f});
        Frames(20);
    }
    std::vector<TorusScript*> Rings(const PlatScript& plat) {
        return plat.torus->gameObject().GetComponentsInChildren<TorusScript>(true);
    }
};

TEST_F(PlatformTest, ARacerLandingTakesThePlatformsRingsSlidesAndRespawnPoint) {
    content::PlatformLayout layout;
    layout.exit = content::EvenSlides(3);
    auto hidden = eng::MakeMaterial("Hidden", glm::vec4(1.0f));
    // The edit runs before the platform sets itself up, so the extra renderer is already listed
    // when the platform hides its entries.
    PlatScript& plat = PlacePlatform("Plat", layout, {kX, 0.0f, 0.0f}, [&](PlatScript& p) {
        auto& extra = p.gameObject().AddChild("Extra");
        p.activateSomething.emplace_back(&extra.AddComponent<eng::MeshRenderer>(hidden));
    });
    Frames(1);
    EXPECT_FALSE(plat.activateSomething[0]->enabled());  // hidden at creation
    eng::GameObject& respawn = *plat.gameObject().Child(0);
    // 0.8 is also the height at which PutOnFloor stands a racer of scale 0.6.
    EXPECT_NEAR(respawn.transform().Position().y, 0.8f, 1e-5f);

    eng::GameObject& bot = Bot(1);
    Land(bot, plat, 2.0f);
    PlayerMovement& pm = Movement(bot);
    EXPECT_EQ(pm.platScr.get(), &plat);
    EXPECT_EQ(pm.lastPlat.get(), &plat.transform());
    EXPECT_EQ(pm._spawn.get(), &respawn.transform());
    EXPECT_EQ(pm._torusDaron.get(), plat.torus.get());
    EXPECT_EQ(pm.currentSlide.get(), plat.slidMan.get());
    // The comparison above would also hold with both pointers null, so the manager's existence is
    // checked separately before it is used.
    ASSERT_TRUE(plat.slidMan);
    EXPECT_EQ(plat.slidMan->_ss.size(), 3u);
    EXPECT_EQ(plat.torus->gameObject().GetComponent<TorusManager>()->_allnb, 16);
}

TEST_F(PlatformTest, TheFirstRacerToArriveDealsTheRingsAndEachArrivalOpensItsOwn) {
    PlatScript& plat = PlacePlatform("Plat", {}, {kX, 0.0f, 0.0f});
    Frames(1);
    // The arrival trigger is found by position, so reordering the platform's children breaks this
    // lookup.
    auto* activator = plat.gameObject().Child(2)->GetComponent<ActivatePlat>();
    ASSERT_NE(activator, nullptr);
    EXPECT_TRUE(plat.gameObject().Child(2)->CompareTag("ActivatePlat2"));
    EXPECT_EQ(activator->tm->gameObject().transform().Parent(), &plat.transform());
    const std::vector<TorusScript*> rings = Rings(plat);
    ASSERT_EQ(rings.size(), 16u);
    for (TorusScript* r : rings) EXPECT_TRUE(r->_wich.empty());  // not dealt before anyone arrives

    Land(Bot(0), plat, -3.0f);
    // Here true means that someone has arrived, the reverse of a gate's `_once`, which turns false
    // on use.
    EXPECT_TRUE(activator->_once);
    std::vector<std::string> dealt;
    for (TorusScript* r : rings) {
        dealt.push_back(r->_wich);
        // Dealing names an owner for the rings, but only those of the racer that arrived open. The
        // others wait for their own racer.
        EXPECT_EQ(r->_here, r->_wich == "Ennemy") << r->_wich;
    }
    // An even deal of 16 rings among four racers gives 4 each.
    EXPECT_EQ(std::count(dealt.begin(), dealt.end(), "Ennemy"), 4);

    // One of the player's rings is switched off: it is not told.
    TorusScript* off = nullptr;
    for (TorusScript* r : rings) {
        if (r->_wich == "Player" && !off) off = r;
    }
    ASSERT_NE(off, nullptr);
    // The ring is switched off after the deal and before its owner lands, so it has an owner but
    // must not open.
    off->gameObject().SetActive(false);
    Land(Player(), plat, 3.0f);
    for (std::size_t i = 0; i < rings.size(); ++i) {
        EXPECT_EQ(rings[i]->_wich, dealt[i]);  // dealt once
        // The bot's rings stay open from its own landing, and the player's landing adds the
        // player's rings except the inactive one.
        const bool open =
            rings[i]->_wich == "Ennemy" || (rings[i]->_wich == "Player" && rings[i] != off);
        EXPECT_EQ(rings[i]->_here, open) << i;
    }
}

TEST_F(PlatformTest, ThePlayerSwingsTheDoorsOpenOnceAndABotLeavesThemShut) {
    auto& o = Place("Doors", content::SwingDoorPrefab().build, {0.0f, 0.0f, 10.0f});
    Door& door = *o.GetComponent<Door>();
    EXPECT_TRUE(o.CompareTag("Door"));
    const glm::quat shutL = door.doorL->LocalRotation();

    door.OnTriggerEnter(ColliderOf(Bot(0)));
    Frames(12);
    // The bot has not used up the door, so the player can still open it afterwards.
    EXPECT_TRUE(door._once);
    EXPECT_EQ(door.doorL->LocalRotation(), shutL);

    const int taps = eng::Haptics::MediumCount();
    // Two entries with no frame between them must give a single tap, so the door has to mark
    // itself used within the first call.
    door.OnTriggerEnter(ColliderOf(Player()));
    door.OnTriggerEnter(ColliderOf(Player()));
    EXPECT_EQ(eng::Haptics::MediumCount(), taps + 1);
    Frames(12);
    for (eng::Transform* leaf : {door.doorL.get(), door.doorR.get()}) {
        const glm::vec3 e = leaf->LocalEulerAngles();
        EXPECT_NEAR(e.y, 90.0f, 1e-2f);
        // The same turn can read back with x as 0 or as 180. Adding 180 and taking the remainder
        // by 180 gives 0 for both.
        EXPECT_NEAR(std::fmod(e.x + 180.0f, 180.0f), 0.0f, 1e-2f);
    }
    // Both leaves swing away from the runner (towards +z).
    for (eng::MeshRenderer* leaf : {door.paintL.get(), door.paintR.get()}) {
        // The angles alone do not tell which way a leaf moved, so its position is checked as well.
        EXPECT_GT(leaf->transform().Position().z, o.transform().Position().z + 0.5f);
    }
}

TEST_F(PlatformTest, TheFinishDoorIsPaintedOnItsOwnMaterialsAndCarriesTheMultiplierDisplay) {
    auto& o = Place("FinishDoor", content::FinishDoorPrefab().build);
    Door& door = *o.GetComponent<Door>();
    // Read before painting, as the colour that a second door must still come up with.
    const glm::vec4 shared = door.paintL->sharedMaterials().front()->color();
    door.PaintIt({10, 200, 30, 255});
    for (eng::MeshRenderer* r : {door.paintL.get(), door.paintR.get()}) {
        EXPECT_TRUE(r->HasOwnCopy());
        EXPECT_EQ(eng::Color32::FromFloat(r->material().color()), (eng::Color32{10, 200, 30, 255}));
    }
    // Another door's leaves keep their colour.
    auto& other = Place("Other", content::FinishDoorPrefab().build);
    EXPECT_EQ(other.GetComponent<Door>()->paintL->material().color(), shared);
    // The display is looked for after one frame, once the door has had its first update.
    Frames(1);
    EXPECT_NE(o.GetComponentInChildren<Gate>(), nullptr);
}

}  // namespace
