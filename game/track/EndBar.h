#pragma once
// Marks the end bar of a course, the stretch after the last slides; it knows one of them.
#include "engine/core/component.h"
#include "engine/core/ref.h"

class SlidingScript;

class EndBar : public eng::Component {
    ENG_COMPONENT(EndBar)
public:
    eng::Ref<SlidingScript> sc;  // scene value
};
