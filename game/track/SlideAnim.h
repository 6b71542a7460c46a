#pragma once
// Switches an effect off when the player passes.
#include "engine/core/component.h"
#include "engine/core/ref.h"

class SlideAnim : public eng::Component {
    ENG_COMPONENT(SlideAnim)
public:
    eng::Ref<eng::GameObject> particle;  // scene value

    void OnTriggerEnter(eng::Collider& other) override;
};
