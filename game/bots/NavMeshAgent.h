#pragma once
// The bot's navigation agent. Stands in until navigation is built: an on/off switch and a
// speed the racer and the brain set.
#include "engine/core/component.h"

class NavMeshAgent : public eng::Component {
    ENG_COMPONENT(NavMeshAgent)
public:
    float speed = 4.7f;
    eng::Json Describe() const override { return {{"enabled", enabled()}, {"speed", speed}}; }
};
