#pragma once
// The bot brain. Stands in until the bots are built: the fields and calls the racers and the
// hub use.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

class BotScript : public eng::Component {
    ENG_COMPONENT(BotScript)
public:
    // Set while the player is down after a fall, so the bots keep racing without it.
    bool fakeMovement = false;
    eng::Ref<eng::Transform> jumper;
    eng::Ref<eng::Transform> plat;
    bool stopped = false;
    bool frozen = false;

    void RandomWhenRail() {}
    void StopMovingBot(bool state, bool freeze) {
        stopped = state;
        frozen = freeze;
    }

    eng::Json Describe() const override {
        return {{"enabled", enabled()}, {"fakeMovement", fakeMovement}, {"stopped", stopped},
                {"jumper", jumper ? eng::Json(jumper->gameObject().name()) : eng::Json(nullptr)}};
    }
};
