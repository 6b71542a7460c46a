// The game scene: the hub and its managers, the four racers, the camera and the menus.
#include "content/camera_rig.h"
#include "content/course_lists.h"
#include "content/game_ui.h"
#include "content/prefabs.h"
#include "content/scenes.h"
#include "content/ui_builder.h"
#include "content/visuals.h"
#include "engine/core/engine.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/physics/box_collider.h"
#include "game/GameTags.h"
#include "game/ads/GorskAds.h"
#include "game/camera/CamFollow.h"
#include "game/economy/Collectables.h"
#include "game/economy/Offline.h"
#include "game/economy/Shop.h"
#include "game/flow/FPSCounter.h"
#include "game/flow/FadeScene.h"
#include "game/flow/GameManager.h"
#include "game/flow/Level.h"
#include "game/flow/LevelPattern.h"
#include "game/outcome/BonusManager.h"
#include "game/outcome/EndManager.h"
#include "game/outcome/Score.h"
#include "game/outcome/WinOrDead.h"
#include "game/rings/ColorManager.h"

namespace content {

void BuildPlayground(eng::Engine& engine) {
    // The start platform with its rings, a second platform ahead, and the death volume below.
    auto& start = MakePlatform(engine, "StartPlatform", {0.0f, 0.0f, 6.0f}, {16.0f, 1.0f, 24.0f});
    MakeRingGroup(engine, start, "Rings_Start", {0.0f, 0.0f, 4.0f}, 10, 3, true);
    auto& second = MakePlatform(engine, "Platform2", {0.0f, 0.0f, 30.0f}, {14.0f, 1.0f, 12.0f});
    MakeRingGroup(engine, second, "Rings_2", {0.0f, 0.0f, 27.0f}, 8, 4, false);
    engine.Instantiate(RainbowRingPrefab(), {5.0f, 0.0f, 12.0f}, glm::quat(1, 0, 0, 0));
    MakeDeathVolume(engine, {0.0f, -12.0f, 30.0f}, {200.0f, 2.0f, 200.0f});
}

namespace {

// The hub, its managers, the racers, the camera and the menus: everything but the course.
void BuildSceneAroundTheCourse(eng::Engine& engine, bool courses) {
    auto& camera = engine.CreateObject("Main Camera");
    camera.SetTag(std::string(tags::kMainCamera));
    camera.transform().SetPosition({0.0f, 10.5f, -18.0f});
    camera.AddComponent<CamFollow>().SetEnabled(false);  // the level start switches it on

    auto& hubObject = engine.CreateObject("GameManager");
    auto& hub = hubObject.AddComponent<GameManager>();
    hubObject.AddComponent<Level>();
    hubObject.AddComponent<LevelPattern>();
    hubObject.AddComponent<Score>();
    hubObject.AddComponent<WinOrDead>();
    hubObject.AddComponent<BonusManager>();
    hubObject.AddComponent<EndManager>();
    hubObject.AddComponent<ColorManager>();
    hubObject.AddComponent<GorskAds>();
    auto& junk = engine.CreateObject("Junk");

    auto& player =
        engine.Instantiate(PlayerRacerPrefab(), {2.5f, 0.8f, 0.0f}, glm::quat(1, 0, 0, 0));
    MakeNameBanner(engine, player, "Player");
    // The bots' container stays at the origin; the colour manager hides it until the start.
    auto& bots = engine.CreateObject("Bots");
    for (int i = 0; i < 3; ++i) {
        auto& bot = engine.Instantiate(BotRacerPrefab(i), &bots.transform());
        MakeNameBanner(engine, bot, bot.name());
    }
    if (courses) {
        // The level patterns create this level's course; the placeholder floor holds the racers
        // until then (it is not a platform, so nobody binds to it).
        auto& firstPlat = engine.CreateObject("FirstPlat");
        firstPlat.transform().SetPosition({0.0f, 0.0f, 6.0f});
        auto& floor = firstPlat.AddComponent<eng::BoxCollider>();
        floor.center = {0.0f, -0.5f, 0.0f};
        floor.size = {16.0f, 1.0f, 24.0f};
        auto& nav = engine.CreateObject("NavMeshSurface").AddComponent<eng::NavMeshSurface>();
        nav.include = [](const eng::GameObject& o) { return o.CompareTag(tags::kSol); };
        // The bots need the mesh only once the race starts: the home screen shows meanwhile.
        nav.buildOnWorker = true;
        auto* pattern = hubObject.GetComponent<LevelPattern>();
        pattern->levels2 = CourseLists().levels2;
        pattern->levels3 = CourseLists().levels3;
        pattern->navmeshSurf = &nav;
        pattern->firstPlat = &firstPlat;
    } else {
        BuildPlayground(engine);
    }

    // The canvases, from the home screen at the bottom to the fades at the top; the race's
    // HUD canvas catches fingers only once the level start switches its raycaster on.
    auto& menuCanvas = MakeCanvas(engine, "MenuCanvas", 0);
    auto& gameCanvas = MakeCanvas(engine, "GameCanvas", 1);
    auto* raycaster = gameCanvas.GetComponent<eng::ui::GraphicRaycaster>();
    raycaster->SetEnabled(false);
    hub.mRaycaster = raycaster;
    hub.junky = &junk;
    hub.bots = &bots;
    auto& endCanvas = MakeCanvas(engine, "EndCanvas", 2);
    auto& topCanvas = MakeCanvas(engine, "TopCanvas", 3);
    auto& fadeCanvas = MakeCanvas(engine, "FadeCanvas", 10);

    GameSceneUi ui{engine,    hubObject, menuCanvas, gameCanvas,
                   endCanvas, topCanvas, fadeCanvas, courses};
    BuildHomeScreen(ui);
    BuildEconomyUi(ui);
    BuildFlowUi(ui);
    BuildWorlds(ui);
    BuildLeaderboardUi(ui);
    BuildOutcomeUi(ui);
    BuildBattleUi(ui);
    BuildLootboxUi(ui);
    BuildOfflineUi(ui);
    BuildAdsUi(ui);
    BuildShopUi(ui);

    // The scene's surroundings, the racers' name banners and the joystick.
    AddEnvironment(engine);
    AddJoystick(engine);
    SetUpMainCamera(engine, camera);  // after the environment, which aims the camera too
}

}  // namespace

void BuildGameScene(eng::Engine& engine) { BuildSceneAroundTheCourse(engine, true); }

void BuildPlaygroundScene(eng::Engine& engine) { BuildSceneAroundTheCourse(engine, false); }

}  // namespace content
