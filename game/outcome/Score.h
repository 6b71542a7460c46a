#pragma once
// The on-screen counter (raised by the slides) and a tally per racer that can be ranked. The
// tallies keep their insertion order, which breaks ties when ranking.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/text.h"
#include "game/GameTags.h"

class Score : public eng::Component {
    ENG_COMPONENT(Score)
public:
    int score = 0;
    eng::Ref<eng::ui::Text> tmPro;
    std::vector<std::string> secondRound;
    // Tally per racer tag, in insertion order.
    std::vector<std::pair<std::string, float>> Counts{{std::string(tags::kPlayer), 0.0f},
                                                      {std::string(tags::kEnnemy), 0.0f},
                                                      {std::string(tags::kEnnemy1), 0.0f},
                                                      {std::string(tags::kEnnemy2), 0.0f},
                                                      {std::string(tags::kEnnemy3), 0.0f}};

    void Start() override;

    void DisplayScore(int number);
    // Shows the counter itself.
    void DisplayScore() { DisplayScore(score); }
    void IncrementScore(int incrementBy);
    // Adds the amount: a caller that wants a decrease passes a negative amount.
    void DecrementScore(int decrementBy);
    void AddScore(const std::string& tagos, float value);
    void ExactScore(const std::string& tagos, float value);
    // 1-based rank among the tallies, highest first; 0 when the tag has no tally.
    int GetRank(const std::string& tagos) const;
    void RankOver();
    bool RankFinished() const { return _rankFinish; }
    void AddSecond(const std::string& name);
    bool HesHe(const std::string& name) const;

    eng::Json Describe() const override;

private:
    bool _rankFinish = false;
};
