#pragma once
// Stands in until its own behaviour is built; the game hub and the scene already wire it.
#include "engine/core/component.h"

class Score : public eng::Component {
    ENG_COMPONENT(Score)
public:
    void RankOver();
    int RankOverCount() const { return rank_over_calls_; }

    eng::Json Describe() const override { return {{"rankOverCalls", rank_over_calls_}}; }

private:
    int rank_over_calls_ = 0;
};
