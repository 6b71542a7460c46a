#pragma once
// The race outcome. Stands in until standings and outcomes are built: the standings are the
// first finisher, then the others by distance to it; wins and losses are recorded.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

class WinOrDead : public eng::Component {
    ENG_COMPONENT(WinOrDead)
public:
    std::vector<eng::Ref<eng::GameObject>> players;  // the racers in finishing order
    int place = 0;                                    // the player's place, 1 to 4
    eng::Ref<eng::GameObject> dead;                   // the loss screen
    bool once = false;
    bool EndLevelAB = false;  // the end-of-level variant flag
    std::vector<std::string> outcomes;

    void RankePod(eng::Transform& finisher);
    void YouWin(int score, eng::Transform& who, int mult, bool chest, bool podium);
    void YouLose(int score, eng::Transform& who, bool water, bool podium);

    eng::Json Describe() const override;
};
