#pragma once
// The trigger inside an elevator's cabin. It rides with the cabin, so the rider stays inside
// it while lifted and leaves it by walking out at the top; it hands its contacts to the
// elevator it belongs to.
#include "engine/core/component.h"
#include "engine/core/ref.h"

class Elevator;

class ElevatorTrigger : public eng::Component {
    ENG_COMPONENT(ElevatorTrigger)
public:
    eng::Ref<Elevator> elevator;  // the nearest one above, when not set

    void Awake() override;
    void OnTriggerEnter(eng::Collider& other) override;
    void OnTriggerExit(eng::Collider& other) override;
};
