#pragma once
// Battle mode's shared flags; the matches themselves come with battle mode.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

class Battle : public eng::Component {
    ENG_COMPONENT(Battle)
public:
    static inline bool BattleOn = false;
    // Battle ranks by racer number (0 the player, 1 to 3 the bots); empty outside a match.
    static inline std::vector<int> BattleRank;

    // The standings handed over after a race, by racer name; stands in until rounds are built.
    std::vector<std::vector<std::string>> rounds;
    void NextRound(const std::vector<eng::Ref<eng::GameObject>>& players) {
        std::vector<std::string> names;
        for (const auto& p : players) names.push_back(p ? p->name() : std::string());
        rounds.push_back(std::move(names));
    }
    eng::Json Describe() const override { return {{"rounds", rounds}}; }

    static void ResetStatics() {
        BattleOn = false;
        BattleRank.clear();
    }
    static eng::Json DescribeStatics() {
        return {{"BattleOn", BattleOn}, {"BattleRank", BattleRank}};
    }
};
