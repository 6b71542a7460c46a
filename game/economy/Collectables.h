#pragma once
// The currency store. Stands in until the economy is built: it counts the race's gems and
// holds the size upgrade the racers read.
#include "engine/core/component.h"
#include "engine/core/ref.h"

class Collectables : public eng::Component {
    ENG_COMPONENT(Collectables)
public:
    float sizeios = 0.0f;  // the start-size upgrade, added to the player's size
    int raceGems = 0;
    int gems = 0;
    bool keysShown = false;
    eng::Ref<eng::GameObject> keyParent;

    void AddGem(int nb, bool inGame) {
        if (inGame) raceGems += nb;
        else gems += nb;
    }
    void KeysAppear(bool on) { keysShown = on; }

    eng::Json Describe() const override {
        return {{"sizeios", sizeios}, {"raceGems", raceGems}, {"gems", gems}, {"keysShown", keysShown}};
    }
};
