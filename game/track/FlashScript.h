#pragma once
// A spinning pickup: it turns once every 5 s for as long as it lives, and bursts (a tap, its
// splash left under the junk holder) when Flashed() is called; the course calls it when the
// player runs into the pickup.
#include "engine/core/component.h"
#include "engine/core/prefab.h"
#include "engine/core/ref.h"

class FlashScript : public eng::Component {
    ENG_COMPONENT(FlashScript)
public:
    static constexpr float kTurnSeconds = 5.0f;
    static constexpr float kSplashRise = 0.15f;

    const eng::Prefab* splash = nullptr;  // scene value: the burst, spawned from the pool
    eng::Ref<eng::Transform> _junk;       // the hub's junk holder, taken at creation

    void Awake() override;
    void Start() override;
    void Flashed();

    eng::Json Describe() const override;
};
