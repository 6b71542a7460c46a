#pragma once
// Marks the end piece of a slide. No behaviour of its own.
#include "engine/core/component.h"

class SlidingEnd : public eng::Component {
    ENG_COMPONENT(SlidingEnd)
};
