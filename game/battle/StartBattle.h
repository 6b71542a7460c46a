#pragma once
// The battle start's shared colour list: the rivals' colours of the current match.
#include <memory>
#include <vector>

#include "engine/core/component.h"

class StartBattle : public eng::Component {
    ENG_COMPONENT(StartBattle)
public:
    // Shared, not copied: the level start deals exactly this list to the bots.
    static inline std::shared_ptr<std::vector<int>> BattleColor =
        std::make_shared<std::vector<int>>();
    // The match's hats: entry 0 the player's, 1 to 3 the bots'.
    static inline std::vector<int> BattleHat;

    static void ResetStatics() {
        BattleColor = std::make_shared<std::vector<int>>();
        BattleHat.clear();
    }
    static eng::Json DescribeStatics() {
        return {{"BattleColor", *BattleColor}, {"BattleHat", BattleHat}};
    }
};
