// The scene fade, the menu fade, the screen set-up and the racers' names.
#include "content/game_ui.h"
#include "engine/core/engine.h"
#include "game/flow/FadeScene.h"
#include "game/flow/GameManager.h"

namespace content {

void BuildFlowUi(GameSceneUi& ui) {
    auto& hub = *ui.hub.GetComponent<GameManager>();
    auto& fade = ui.engine.CreateObject("FadeScene").AddComponent<FadeScene>();
    hub.fadeScene = &fade;
}

}  // namespace content
