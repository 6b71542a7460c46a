#pragma once
// Stands in until its own behaviour is built; the game hub and the scene already wire it.
#include "engine/core/component.h"

class Level : public eng::Component {
    ENG_COMPONENT(Level)
public:
    // The level number; the level counter reads it from the saved "level" key.
    int level = 1;

    void Awake() override;

    eng::Json Describe() const override { return {{"level", level}}; }
};
