// The currency store and what it drives on screen.
#include "content/game_ui.h"
#include "content/ui_builder.h"
#include "engine/core/engine.h"
#include "game/economy/Collectables.h"
#include "game/economy/Offline.h"
#include "game/economy/Shop.h"
#include "game/flow/GameManager.h"

namespace content {

void BuildEconomyUi(GameSceneUi& ui) {
    auto& hub = *ui.hub.GetComponent<GameManager>();
    auto& collectables = ui.engine.CreateObject("Collectables");
    collectables.AddComponent<Collectables>();
    auto& shop = ui.engine.CreateObject("Shop");
    shop.AddComponent<Shop>();
    auto& popup = ui.engine.CreateObject("Popup");
    popup.AddComponent<Offline>();

    auto& gemUi = MakePanel(ui.topCanvas, "GemUI", {{1, 1}, {1, 1}, {-160, -70}, {280, 90}});
    MakeText(gemUi, "Gems", Stretch(), "50", 48);
    auto& keyUi = MakePanel(ui.topCanvas, "KeyManagerUI", {{0, 1}, {0, 1}, {160, -70}, {280, 90}});
    MakeText(keyUi, "Keys", Stretch(), "0/3", 48);

    hub.collectables = &collectables;
    hub.shop = &shop;
    hub.popup = &popup;
    hub.gemUitr = &gemUi;
    hub.keyManagerUI = &keyUi;
}

}  // namespace content
