#include "game/economy/LootKeysManager.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/platform/prefs.h"
#include "engine/render/mesh_renderer.h"
#include "game/economy/Collectables.h"
#include "game/flow/GameManager.h"

void LootKeysManager::Awake() {
    _collect = GameManager::CollectablesScr;
    // Without a store in the scene the saved count stands in for it.
    const int keys = _collect ? _collect->GetKeys() : eng::Prefs::GetInt(Collectables::kKeysKey, 0);
    const bool offered = (order == 0 && keys <= 2) || (order == 1 && keys < 2);
    if (!offered || spawnPosition.empty()) {
        engine().Destroy(gameObject());
        return;
    }
    _chekced = true;
    // One candidate needs no draw, and leaves the race's random draws as they were.
    const int at =
        spawnPosition.size() > 1 ? random().Range(0, static_cast<int>(spawnPosition.size())) : 0;
    for (const auto& place : spawnPosition) {
        if (place) place->SetEnabled(false);
    }
    if (!key) return;
    if (const auto& place = spawnPosition[static_cast<std::size_t>(at)])
        key->transform().SetPosition(place->transform().Position());
    if (eng::GameObject* shown = key->Child(0)) shown->SetActive(true);
}

eng::Json LootKeysManager::Describe() const { return {{"order", order}, {"placed", _chekced}}; }
