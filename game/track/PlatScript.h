#pragma once
// A platform. Stands in until the platforms are built: the references racers take on landing.
#include "engine/core/component.h"
#include "engine/core/ref.h"

class BoostScript;
class SlidingManager;

class PlatScript : public eng::Component {
    ENG_COMPONENT(PlatScript)
public:
    eng::Ref<eng::Transform> torus;  // the platform's ring group
    eng::Ref<BoostScript> boostScr;
    eng::Ref<SlidingManager> slidMan;
    eng::Ref<SlidingManager> lastSlidMan;
    eng::Ref<eng::Transform> lastPlat;
};
