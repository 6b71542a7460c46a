#pragma once
// Returns a pooled effect to its pool once it has played.
#include "engine/core/component.h"
#include "engine/core/object_pool.h"

namespace content {

class DespawnAfter : public eng::Component {
    ENG_COMPONENT(DespawnAfter)
public:
    float seconds = 1.0f;
    void OnEnable() override { StartRoutine(Wait()); }

private:
    eng::Routine Wait() {
        co_await eng::WaitSeconds{seconds};
        eng::ObjectPool::Of(engine()).Despawn(gameObject());
    }
};

}  // namespace content
