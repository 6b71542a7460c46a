#pragma once
// A platform's arrival trigger: the first racer to arrive deals the platform's rings, and
// every racer that arrives makes its own rings there grow in.
#include "engine/core/component.h"
#include "engine/core/ref.h"

class TorusManager;

class ActivatePlat : public eng::Component {
    ENG_COMPONENT(ActivatePlat)
public:
    eng::Ref<eng::GameObject> torus;  // the ring group object (scene value)
    eng::Ref<TorusManager> tm;        // its ring group, taken at creation
    bool _once = false;               // the group has been dealt

    void Start() override;
    void OnTriggerEnter(eng::Collider& other) override;

    eng::Json Describe() const override;
};
