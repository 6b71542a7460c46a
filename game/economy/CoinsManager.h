/*
 * HowmanyCoins fills the texts and makes the payout; `_coins` is loaded only then, so Coins()
 * gives 0 beforehand.
 */
#pragma once
// The coin reward panel with its own saved coin total ("Coins").
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/text.h"

class CoinsManager : public eng::Component {
    ENG_COMPONENT(CoinsManager)
public:
    eng::Ref<eng::ui::Text> get1;
    eng::Ref<eng::ui::Text> get2;
    eng::Ref<eng::ui::Text> coinsTxt;
    eng::Ref<eng::GameObject> retry;
    eng::Ref<eng::GameObject> retry2;
    eng::Ref<eng::GameObject> coin;

    void HowmanyCoins(int i);
    int Coins() const { return _coins; }
    eng::Json Describe() const override;

private:
    int _coins = 0;
    // The payout is still due; paying clears it.
    bool _once = true;
};
