#pragma once
// The battle start's shared colour list: the rivals' colours of the current match.
#include <memory>
#include <vector>

#include "engine/core/component.h"

class StartBattle : public eng::Component {
    ENG_COMPONENT(StartBattle)
public:
    // Shared, not copied: the level start deals exactly this list to the bots.
    static inline std::shared_ptr<std::vector<int>> BattleColor = std::make_shared<std::vector<int>>();

    static void ResetStatics() { BattleColor = std::make_shared<std::vector<int>>(); }
    static eng::Json DescribeStatics() { return {{"BattleColor", *BattleColor}}; }
};
