#pragma once
// Marks the last platform of a course.
#include "engine/core/component.h"

class FinalScript : public eng::Component {
    ENG_COMPONENT(FinalScript)
};
