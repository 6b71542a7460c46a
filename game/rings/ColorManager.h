#pragma once
// Gives every component the colour components of the four racers, and keeps the bots hidden
// until the level starts.
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/racers/RacerId.h"

class PlayerColor;

class ColorManager : public eng::Component {
    ENG_COMPONENT(ColorManager)
public:
    eng::Ref<PlayerColor> playerColor;
    eng::Ref<PlayerColor> ennemyColor;
    eng::Ref<PlayerColor> ennemy1Color;
    eng::Ref<PlayerColor> ennemy2Color;

    // The colour a racer wears, by its slot in the racer table; none for a slot out of range.
    const eng::Ref<PlayerColor>& BySlot(int colourSlot) const;
    const eng::Ref<PlayerColor>& Of(racers::RacerId id) const {
        return BySlot(racers::Info(id).colourSlot);
    }

    void Awake() override;
    eng::Json Describe() const override;
};
