#pragma once
// A racer's body colour: its palette index and the colour itself. The player's index is the
// one chosen in the shop; the bots' are dealt at the level start.
#include "engine/core/color.h"
#include "engine/core/component.h"

class PlayerColor : public eng::Component {
    ENG_COMPONENT(PlayerColor)
public:
    int color = 0;
    eng::Color32 newcolors{255, 255, 255, 255};

    // The palette: 0 green, 1 blue, 2 gold, 3 orange, 4 purple, 5 red, 6 pink, 7 light grey,
    // 8 dark grey; any other index is white.
    static eng::Color32 PickColor(int index);

    void Awake() override;
    void ChangeColorBot(int index);
    eng::Json Describe() const override;

private:
    bool IsPlayer() const;
};
