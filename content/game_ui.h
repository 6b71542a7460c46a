#pragma once
// The game scene's screens and managers' scene content, each built by its room's builder.
// The scene builder creates the hub, the racers and the canvases, then calls the builders in
// this order: home screen, economy, flow, worlds, outcome, offline popup, ads. A builder wires the
// hub's (and its managers') references to what it builds, and finds what earlier builders made by
// name.
namespace eng {
class Engine;
class GameObject;
}  // namespace eng

namespace content {

struct GameSceneUi {
    eng::Engine& engine;
    eng::GameObject& hub;         // "GameManager": the hub and the managers on its object
    eng::GameObject& menuCanvas;  // "MenuCanvas" (order 0): the home screen, always reachable
    eng::GameObject& gameCanvas;  // "GameCanvas" (order 1): the race's HUD; its raycaster is
                                  // the hub's mRaycaster, switched on by the level start
    eng::GameObject& endCanvas;   // "EndCanvas" (order 2): win and lose screens
    eng::GameObject& topCanvas;   // "TopCanvas" (order 3): gem counter, keys, payout bursts
    eng::GameObject& fadeCanvas;  // "FadeCanvas" (order 10): the fades, above everything
    bool courses;                 // false on the hand-made playground
};

// Home screen: backdrop, start hint, level banner, battle button, the debug panel.
void BuildHomeScreen(GameSceneUi& ui);
// The settings menu of the home screen with the sound and vibration switches (called by the
// home screen's builder).
void BuildSettingsUi(GameSceneUi& ui);
// The currency store: gem counter, key panel, payout burst, upgrade panel and offers.
void BuildEconomyUi(GameSceneUi& ui);
// Scene fade with its tips, menu fade, screen set-up, the racers' names.
void BuildFlowUi(GameSceneUi& ui);
// The worlds (scenery, sky and fog by world) and the progress panel.
void BuildWorlds(GameSceneUi& ui);
// The weekly leaderboard (found by name by the outcome) and the name's on-screen keyboard.
void BuildLeaderboardUi(GameSceneUi& ui);
// Win and lose screens, the home bar, the count-up text, bonuses, the progress bar.
void BuildOutcomeUi(GameSceneUi& ui);
// Battle mode: the match board and round result, the battle start screen with its opponent
// search, the round screen before later races (after the outcome's panels).
void BuildBattleUi(GameSceneUi& ui);
// The lootbox room shown after a won level with three keys (after the outcome's panels).
void BuildLootboxUi(GameSceneUi& ui);
// The "WELCOME BACK!" popup of the gems earned while away, above the end screens.
void BuildOfflineUi(GameSceneUi& ui);
// The ad pacing's countdown badge and the connectivity check with its offline overlay.
void BuildAdsUi(GameSceneUi& ui);
// The colour and hat shops with their display model, opened from the home screen.
void BuildShopUi(GameSceneUi& ui);

}  // namespace content
