#pragma once
// A speed pad. Stands in until the pads are built: it keeps the bots standing on it.
#include <algorithm>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

class BotScript;

class BoostScript : public eng::Component {
    ENG_COMPONENT(BoostScript)
public:
    std::vector<eng::Ref<BotScript>> bots;
    void AddBot(BotScript* bot) { bots.emplace_back(bot); }
    void RemoveBot(BotScript* bot) {
        std::erase_if(bots, [bot](const eng::Ref<BotScript>& r) { return r.get() == bot; });
    }
    eng::Json Describe() const override { return {{"bots", bots.size()}}; }
};
