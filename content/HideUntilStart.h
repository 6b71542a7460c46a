#pragma once
// Hides its object once every component of the scene has been created, so the hub still finds
// what it holds (the bot racers) by tag, and the level start shows it again.
#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace content {

class HideUntilStart : public eng::Component {
    ENG_COMPONENT(HideUntilStart)
public:
    int ExecutionOrder() const override { return 10000; }
    void Awake() override { gameObject().SetActive(false); }
};

}  // namespace content
