#pragma once
// A full-screen blur of what its camera draws (the interface stays sharp on top). Switched on
// and off with the component's enabled flag.
#include "engine/core/component.h"

namespace eng {

class Blur : public Component {
    ENG_COMPONENT(Blur)
public:
    // The blur's reach in pixels at the reference screen height of 1792 pixels.
    float radius = 12.0f;
    Json Describe() const override { return {{"enabled", enabled()}}; }
};

}  // namespace eng
