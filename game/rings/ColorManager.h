#pragma once
// Gives every component the colour components of the four racers, and keeps the bots hidden
// until the level starts.
#include "engine/core/component.h"
#include "engine/core/ref.h"

class PlayerColor;

class ColorManager : public eng::Component {
    ENG_COMPONENT(ColorManager)
public:
    eng::Ref<PlayerColor> playerColor;
    eng::Ref<PlayerColor> ennemyColor;
    eng::Ref<PlayerColor> ennemy1Color;
    eng::Ref<PlayerColor> ennemy2Color;

    void Awake() override;
    eng::Json Describe() const override;
};
