#pragma once
// Course wiring for elements that react to the player: PlayerEnters runs its listeners when the
// player runs into its trigger (once, unless `once` is off); HideAfter switches its object off
// a while after each time it is switched on.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "game/GameTags.h"
#include "game/track/ContactSet.h"

namespace content {

class PlayerEnters : public eng::Component {
    ENG_COMPONENT(PlayerEnters)
public:
    bool once = true;
    eng::Event<> onEnter;

    void OnTriggerEnter(eng::Collider& other) override {
        if (!other.gameObject().CompareTag(tags::kPlayer) || !in_.Enter(other.gameObject())) return;
        if (once && fired_) return;
        fired_ = true;
        onEnter.Invoke();
    }
    void OnTriggerExit(eng::Collider& other) override { in_.Exit(other.gameObject()); }

    eng::Json Describe() const override { return {{"fired", fired_}}; }

private:
    bool fired_ = false;
    ContactSet in_;
};

class HideAfter : public eng::Component {
    ENG_COMPONENT(HideAfter)
public:
    float seconds = 3.0f;
    void OnEnable() override { StartRoutine(Wait()); }

private:
    eng::Routine Wait() {
        co_await eng::WaitSeconds{seconds};
        gameObject().SetActive(false);
    }
};

}  // namespace content
