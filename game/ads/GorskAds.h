#pragma once
// Stands in until its own behaviour is built; the game hub and the scene already wire it.
#include "engine/core/component.h"

class GorskAds : public eng::Component {
    ENG_COMPONENT(GorskAds)
public:
    // Seconds of play since the last interstitial; the level start resets it.
    float timer = 0.0f;

    eng::Json Describe() const override { return {{"timer", timer}}; }
};
