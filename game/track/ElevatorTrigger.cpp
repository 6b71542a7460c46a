/*
 * Passes the cabin's enter and exit contacts to its elevator unfiltered; the elevator decides
 * which racers count.
 */
#include "game/track/ElevatorTrigger.h"

#include "engine/core/game_object.h"
#include "game/track/Elevator.h"

void ElevatorTrigger::Awake() {
    // An elevator set in the scene takes precedence over the parent search.
    if (!elevator) elevator.Reset(gameObject().GetComponentInParent<Elevator>());
}

void ElevatorTrigger::OnTriggerEnter(eng::Collider& other) {
    if (elevator) elevator->CabinEnter(other);
}

void ElevatorTrigger::OnTriggerExit(eng::Collider& other) {
    if (elevator) elevator->CabinExit(other);
}
