#pragma once
// The rainbow ring: spins from its first frame; the player below full size takes it once.
#include "engine/core/component.h"
#include "engine/core/prefab.h"
#include "engine/core/ref.h"

class TorusRainbow : public eng::Component {
    ENG_COMPONENT(TorusRainbow)
public:
    const eng::Prefab* splashRainbow = nullptr;
    float _maxsizus = 0.0f;
    eng::Ref<eng::Transform> _junk;

    void Start() override;
    void OnTriggerEnter(eng::Collider& other) override;
};
