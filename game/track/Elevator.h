#pragma once
// An elevator. Stands in until elevators are built.
#include "engine/core/component.h"

class Elevator : public eng::Component {
    ENG_COMPONENT(Elevator)
public:
    int starts = 0;
    void Startele() { ++starts; }
    eng::Json Describe() const override { return {{"starts", starts}}; }
};
