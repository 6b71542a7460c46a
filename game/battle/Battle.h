#pragma once
// Battle mode's shared flags; the matches themselves come with battle mode.
#include "engine/core/component.h"

class Battle : public eng::Component {
    ENG_COMPONENT(Battle)
public:
    static inline bool BattleOn = false;

    static void ResetStatics() { BattleOn = false; }
    static eng::Json DescribeStatics() { return {{"BattleOn", BattleOn}}; }
};
