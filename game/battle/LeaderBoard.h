#pragma once
// The weekly leaderboard's panel. Stands in until the leaderboard is built: it records that
// its roll was asked for.
#include "engine/core/component.h"

class LeaderBoard : public eng::Component {
    ENG_COMPONENT(LeaderBoard)
public:
    int rolls = 0;
    void StartRoll();
    eng::Json Describe() const override { return {{"rolls", rolls}}; }
};
