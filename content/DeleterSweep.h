#pragma once
// Moves a "Deleter" volume along the falling pieces it is to push over the edge: once the race
// has started and `delay` seconds have passed, it slides to `to` (local) over `seconds`.
#include "engine/anim/tween_system.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "game/flow/GameManager.h"

namespace content {

class DeleterSweep : public eng::Component {
    ENG_COMPONENT(DeleterSweep)
public:
    float delay = 1.0f;
    float seconds = 4.0f;
    glm::vec3 to{0.0f};

    void Update() override {
        if (started_ || !GameManager::Start) return;
        started_ = true;
        eng::Tweens(engine())
            .LocalMove(transform(), to, seconds)
            .SetDelay(delay)
            .SetEase(eng::Ease::Linear);
    }

    eng::Json Describe() const override { return {{"started", started_}}; }

private:
    bool started_ = false;
};

}  // namespace content
