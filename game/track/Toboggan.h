#pragma once
// Marks a toboggan. No behaviour of its own: racers know toboggans by their "toboggan" tag
// and ride the spline on the toboggan's object down to its first child.
#include "engine/core/component.h"

class Toboggan : public eng::Component {
    ENG_COMPONENT(Toboggan)
};
