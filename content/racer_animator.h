#pragma once
// The racer body's animator controller.
//
// Parameters: bools "Slide" (sliding or flying pose) and "start" (running pose); triggers
// "Salto", "Surf", "Dance", "Fall", "Couche", "Victory".
//
// States and their clips (seconds):
//   idle        2.0, loops                      the default state
//   run         0.7, loops                      while "start"
//   slide       1.0, loops, "StayFly" at 0.5    while "Slide": on a slide or flying off one
//   somersault  0.8, "StayFly" at 0.8           "Salto" (trampoline)
//   surf        0.5, "HauteruChange" at 0.25    "Surf" (toboggan); holds its pose
//   dance       1.6, loops                      "Dance" (winner at the finish)
//   fall        1.2, "Getup" at 1.2             "Fall" (knocked over)
//   lying       2.0, loops                      "Couche" (lower podium steps)
//   victory     1.0                             "Victory" (checkpoint)
//
// The triggers lead from any state; "Salto", "Surf", "Fall" and "Victory" restart their state
// when it is already playing. The one-shot clips (somersault, fall, victory) leave at their
// end, after their last event: to slide if "Slide", else run if "start", else idle — so
// "StayFly" at the end of the somersault can still send a racer that is in the air into the
// flying pose. Surf leaves when "Slide" or "start" is set; dance and lying only by a trigger.
#include "engine/anim/animator_controller.h"

namespace content {

eng::AnimatorController RacerAnimatorController();

}  // namespace content
