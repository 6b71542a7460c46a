#pragma once
// The shops' sky: while a shop panel is open the scene shows `newSky`; on closing it gets back
// the sky it had (the world's, chosen when the scene was built).
#include "engine/core/component.h"
#include "engine/render/material.h"

class ShopSkybox : public eng::Component {
    ENG_COMPONENT(ShopSkybox)
public:
    eng::SharedMaterial newSky;
    eng::SharedMaterial actualSky;  // none: the sky in place when a panel first opens

    void EnterSky(bool open);

    eng::Json Describe() const override;
};
