/*
 * Shows a reward of 50 coins per unit and pays it into the saved total at most once per component.
 */
#include "game/economy/CoinsManager.h"

#include "engine/core/game_object.h"
#include "engine/platform/prefs.h"

void CoinsManager::HowmanyCoins(int i) {
    const int amount = i * 50;
    if (i == 1) {
        if (retry) retry->SetActive(true);
        if (retry2) retry2->SetActive(false);
        if (coin) coin->SetActive(false);
    }
    const std::string label = "GET         " + std::to_string(amount);
    if (get1) get1->text = label;
    if (get2) get2->text = label;
    // A count of 1 is shown but not paid, and leaves `_once` set for a later, larger reward.
    if (!_once || amount == 50) return;
    _once = false;
    _coins = eng::Prefs::GetInt("Coins", 0);
    eng::Prefs::SetInt("Coins", _coins);
    if (coinsTxt) coinsTxt->text = std::to_string(_coins);
    _coins += amount;
    eng::Prefs::SetInt("Coins", _coins);
}

eng::Json CoinsManager::Describe() const { return {{"coins", _coins}, {"once", _once}}; }
