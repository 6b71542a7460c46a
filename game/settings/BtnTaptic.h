#pragma once
// A button that is felt and that counts as activity: a press gives a medium haptic tap and
// restarts the count toward the next time-based interstitial.
#include "engine/core/component.h"
#include "engine/core/ref.h"

class GorskAds;

class BtnTaptic : public eng::Component {
    ENG_COMPONENT(BtnTaptic)
public:
    eng::Ref<GorskAds> gorskAds;  // the hub's ad pacing when the scene sets none

    void Awake() override;
    void VibMoi();
    void StopAds();
};
