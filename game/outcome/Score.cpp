/*
 * Keeps two separate things: a displayed counter, redrawn after every change, and a list of racer
 * tallies ranked on request. AddScore and ExactScore change the tallies, and GetRank orders a copy
 * of them. A list of names for the second round is kept beside them.
 */
#include "game/outcome/Score.h"

#include <algorithm>
#include <cmath>
#include <limits>

void Score::Start() { DisplayScore(score); }

void Score::DisplayScore(int number) {
    if (tmPro) tmPro->text = std::to_string(number);
}

void Score::IncrementScore(int incrementBy) {
    score += incrementBy;
    DisplayScore(score);
}

void Score::DecrementScore(int decrementBy) {
    score += decrementBy;
    DisplayScore(score);
}

// A tag without a tally is ignored here, and nothing is added once RankOver has been called.
void Score::AddScore(const std::string& tagos, float value) {
    if (_rankFinish) return;
    for (auto& [tag, tally] : Counts) {
        if (tag == tagos) {
            tally += value;
            return;
        }
    }
}

// Unlike AddScore, this creates a missing tally and still writes after RankOver.
void Score::ExactScore(const std::string& tagos, float value) {
    for (auto& [tag, tally] : Counts) {
        if (tag == tagos) {
            tally = value;
            return;
        }
    }
    Counts.emplace_back(tagos, value);
}

int Score::GetRank(const std::string& tagos) const {
    // Sorting a copy keeps the insertion order that settles ties: tallies 5, 8, 5 rank 2, 1, 3.
    auto ordered = Counts;
    // A tally that is not a number ranks below every other, so the order stays well defined.
    const auto key = [](float v) {
        return std::isnan(v) ? -std::numeric_limits<float>::infinity() : v;
    };
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](const auto& a, const auto& b) { return key(a.second) > key(b.second); });
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        if (ordered[i].first == tagos) return static_cast<int>(i) + 1;
    }
    return 0;
}

// Nothing in this class lowers the flag again.
void Score::RankOver() { _rankFinish = true; }

// Repeated names are kept; HesHe needs only one match.
void Score::AddSecond(const std::string& name) { secondRound.push_back(name); }

bool Score::HesHe(const std::string& name) const {
    return std::find(secondRound.begin(), secondRound.end(), name) != secondRound.end();
}

eng::Json Score::Describe() const {
    eng::Json counts = eng::Json::object();
    for (const auto& [tag, tally] : Counts) counts[tag] = tally;
    return {{"score", score},
            {"rankFinish", _rankFinish},
            {"Counts", counts},
            {"secondRound", secondRound}};
}
