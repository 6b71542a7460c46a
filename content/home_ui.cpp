// The home screen: what a player sees before the level starts.
#include "content/game_ui.h"
#include "content/ui_builder.h"
#include "engine/core/engine.h"
#include "game/flow/FPSCounter.h"
#include "game/flow/GameManager.h"

namespace content {

void BuildHomeScreen(GameSceneUi& ui) {
    auto& hub = *ui.hub.GetComponent<GameManager>();
    auto& background = MakeImage(ui.menuCanvas, "BackgroundUI", Stretch(), {0.42f, 0.75f, 0.95f, 1.0f});
    background.raycastTarget = false;
    auto& startUI = MakePanel(ui.menuCanvas, "StartUI", Stretch());
    MakeText(startUI, "TapToPlay", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {700, 120}}, "TAP TO PLAY", 72);
    auto& menuUi = MakePanel(ui.menuCanvas, "MenuUI", Stretch());
    auto& battle = MakeButton(menuUi, "BtnBattle", {{0.5f, 0.2f}, {0.5f, 0.2f}, {0, 0}, {360, 140}},
                              "BATTLE", {1.0f, 0.55f, 0.1f, 1.0f});
    auto& notif = MakeImage(battle.gameObject(), "Notif",
                            {{1, 1}, {1, 1}, {-10, -10}, {50, 50}}, {1, 0.2f, 0.2f, 1});
    notif.raycastTarget = false;
    auto& txt = MakeText(ui.menuCanvas, "Txt", {{0, 0}, {0, 0}, {170, 60}, {320, 50}}, "", 28);
    auto& loseTxt = MakeText(ui.menuCanvas, "LoseStrikeTxt", {{0, 0}, {0, 0}, {170, 110}, {320, 50}}, "", 28);
    auto& fpsText = MakeText(ui.menuCanvas, "FpsText", {{1, 0}, {1, 0}, {-120, 60}, {200, 50}}, "", 28);

    auto& fps = ui.engine.CreateObject("Fps");
    auto& counter = fps.AddComponent<FPSCounter>();
    counter.refresh = 0.5f;
    counter.mText = &fpsText;

    hub.fps = &fps;
    hub.notif = &notif.gameObject();
    hub.btnBattle = &battle;
    hub.menuUi = &menuUi;
    hub.startUI = &startUI;
    hub.backgroundUI = &background.gameObject();
    hub.txt = &txt;
    hub.losestriketxt = &loseTxt;
}

}  // namespace content
