#pragma once
// A platform's slide manager (its children are the slides). Stands in until slides are built.
#include "engine/core/component.h"

class SlidingManager : public eng::Component {
    ENG_COMPONENT(SlidingManager)
};
