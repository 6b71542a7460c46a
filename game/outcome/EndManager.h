#pragma once
// Stands in until its own behaviour is built; the game hub and the scene already wire it.
#include "engine/core/component.h"

class EndManager : public eng::Component {
    ENG_COMPONENT(EndManager)
};
