#pragma once
// A slide: its ramp, landing point, spline and variant flags. Stands in until slides are built;
// the racers read these fields when they jump on.
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class Spline;
}

class SlidingScript : public eng::Component {
    ENG_COMPONENT(SlidingScript)
public:
    eng::Ref<eng::Transform> ramp;
    eng::Ref<eng::Transform> dest;
    eng::Ref<eng::Spline> spline;
    bool up = false;
    bool sky = false;
    bool front = false;
    std::string chosenBy;

    void ChosenOne(const std::string& name, eng::GameObject&, bool) { chosenBy = name; }
    eng::Json Describe() const override { return {{"chosenBy", chosenBy}, {"up", up}, {"sky", sky}}; }
};
