#pragma once
// Drives the player's racer the way a person would, through the input only: on the home screen
// it taps the middle of the screen once the start screen has shown for a second; in the race
// it steers with the joystick, taking rings of its own colour on its platform until it is big
// enough, then heading for a slide entrance the bots do not use; after the race it taps the
// button that carries on (continue, no thanks, claim, give up; in the lootbox room it first
// opens boxes while keys last and takes the ad's keys once; after a won race it first watches
// the weekly board roll in) once it has shown for a moment.
// It lives on an object of its own ("Autopilot") in the game scene, since the player's racer
// may be hidden after a fall (content's AttachAutopilot puts it there). Used by the headless
// runs, the scenario runner, the course check and demos.
#include <string>

#include <glm/glm.hpp>

#include "engine/core/component.h"

class Autopilot : public eng::Component {
    ENG_COMPONENT(Autopilot)
public:
    float targetSize = 1.2f;   // rings to carry before leaving a platform
    float startDelay = 1.0f;   // seconds of the start screen before the tap that starts
    float buttonDelay = 1.5f;  // seconds a carry-on button shows before it is tapped
    // Off by default: a test that puts the autopilot on a racer only has it steer.
    bool startsTheLevel = false;  // taps the level start (off: a scripted finger does)
    bool carriesOn = false;       // taps through the end-of-race screens

    // The buttons that carry on after a race, in the order they are preferred.
    static const char* const kCarryOnButtons[];

    void Update() override;
    eng::Json Describe() const override;

private:
    void Steer();
    bool TapToStart();
    void CarryOn();
    std::string RoomButton();
    bool WatchingTheBoard();
    void Tap(glm::vec2 position);

    float waited_ = 0.0f;
    float buttonShown_ = 0.0f;
    std::string button_;       // the carry-on button being waited on
    bool fingerDown_ = false;  // a tap is half done: the finger lifts next frame
    glm::vec2 finger_{0.0f};
    int taps_ = 0;
    bool moreKeysAsked_ = false;  // the lootbox room's key offer, once a visit
    float outOfKeys_ = 0.0f;      // seconds the room has been out of keys
    float boardWatched_ = 0.0f;   // seconds spent waiting for the weekly board to roll
};
