#pragma once
// The follow camera on the main camera. Stands in until the cameras are built: it holds the
// fields and calls the racers use, and counts the calls.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

class CamFollow : public eng::Component {
    ENG_COMPONENT(CamFollow)
public:
    eng::Ref<eng::Transform> target;
    bool gate = false;
    bool beforeEnd = false;
    int restarts = 0;

    void RestartAll() { ++restarts; }
    void RestartAllcam() { ++restarts; }

    eng::Json Describe() const override {
        return {{"enabled", enabled()}, {"gate", gate}, {"beforeEnd", beforeEnd}, {"restarts", restarts},
                {"target", target ? eng::Json(target->gameObject().name()) : eng::Json(nullptr)}};
    }
};
