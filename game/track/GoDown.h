#pragma once
// A piece that falls away once a "Deleter" volume reaches it: it sinks and drifts forward,
// tumbling, and is switched off once it is well below the course.
#include "engine/core/component.h"

class GoDown : public eng::Component {
    ENG_COMPONENT(GoDown)
public:
    static constexpr float kSpeed = 3.0f;        // down and forward, units per second each
    static constexpr float kTurnSpeed = -80.0f;  // degrees per second
    static constexpr float kGoneBelow = -10.0f;  // world height

    bool xrotate = false;   // scene value: tumble about x instead of z
    bool _deleted = false;  // falling

    void OnTriggerEnter(eng::Collider& other) override;
    void FixedUpdate() override;

    eng::Json Describe() const override { return {{"_deleted", _deleted}, {"xrotate", xrotate}}; }
};
