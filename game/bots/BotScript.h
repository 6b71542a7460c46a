#pragma once
// Stands in until its own behaviour is built; the game hub and the scene already wire it.
#include "engine/core/component.h"

class BotScript : public eng::Component {
    ENG_COMPONENT(BotScript)
public:
    // Set while the player is down after a fall, so the bots keep racing without it.
    bool fakeMovement = false;

    eng::Json Describe() const override { return {{"fakeMovement", fakeMovement}}; }
};
