/*
 * Forwards three named animation events to the racer's movement; other names or an unset racer do
 * nothing.
 */
#include "game/racers/AnimEventScript.h"

#include "game/racers/PlayerMovement.h"

void AnimEventScript::OnAnimationEvent(std::string_view name) {
    if (!pm) return;
    if (name == "Getup")
        pm->GetUp();
    else if (name == "HauteruChange")
        pm->ChangeHauteur();
    else if (name == "StayFly")
        pm->StayFly();
}
