#pragma once
// Battle mode's shared flags; the matches themselves come with battle mode.
#include <vector>

#include "engine/core/component.h"

class Battle : public eng::Component {
    ENG_COMPONENT(Battle)
public:
    static inline bool BattleOn = false;
    // Battle ranks by racer number (0 the player, 1 to 3 the bots); empty outside a match.
    static inline std::vector<int> BattleRank;

    static void ResetStatics() {
        BattleOn = false;
        BattleRank.clear();
    }
    static eng::Json DescribeStatics() { return {{"BattleOn", BattleOn}, {"BattleRank", BattleRank}}; }
};
