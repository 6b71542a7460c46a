#pragma once
// The finish object. Stands in until the finish sequence is built: the fields and calls the
// racers use at the finish line, with the calls recorded.
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"

class EndGame : public eng::Component {
    ENG_COMPONENT(EndGame)
public:
    bool podium = true;
    bool lose = false;
    int heWins = 0, heLose = 0, placeRank = 0;
    std::vector<int> podiumPlaces;

    void HeWins(bool) { ++heWins; }
    void HeLose() { ++heLose; }
    void ColorPodium(eng::Color32, int place) { podiumPlaces.push_back(place); }
    void PlaceRank() { ++placeRank; }

    eng::Json Describe() const override {
        return {{"podium", podium}, {"lose", lose}, {"heWins", heWins}, {"heLose", heLose},
                {"placeRank", placeRank}, {"podiumPlaces", podiumPlaces}};
    }
};
