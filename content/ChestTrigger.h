#pragma once
// The chest on the end bar: the player touching it opens it through the finish, which pays the
// race by the multiplier of the block the chest stands on.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/physics/collider.h"
#include "game/outcome/EndGame.h"

namespace content {

class ChestTrigger : public eng::Component {
    ENG_COMPONENT(ChestTrigger)
public:
    eng::Ref<EndGame> end;
    bool opened = false;

    void OnTriggerEnter(eng::Collider& other) override {
        if (opened || !end || !other.gameObject().CompareTag("Player")) return;
        opened = true;
        end->Chest(transform());
    }

    eng::Json Describe() const override { return {{"opened", opened}}; }
};

}  // namespace content
