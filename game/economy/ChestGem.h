#pragma once
// The finish's treasure chest: opening it lifts the lid, shows the effect and sparkles with
// light haptic taps for three seconds, then the lid closes again.
#include "engine/anim/ease.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

class ChestGem : public eng::Component {
    ENG_COMPONENT(ChestGem)
public:
    static constexpr float kSparkle = 3.0f;
    static constexpr float kCloseDelay = 0.4f;

    eng::Ref<eng::GameObject> particle;
    eng::Ref<eng::GameObject> vfx;
    eng::Ref<eng::GameObject> topChest;  // the lid
    eng::Ease myease = eng::Ease::OutBack;
    float time = 0.5f;
    bool open = false;  // sparkling

    void Update() override;
    void OpenIt();
    eng::Json Describe() const override;

private:
    eng::Routine CloseLater();

    int _interval = 4;
    eng::RoutineHandle _close;
    bool _opening = false;  // the lid is on its way up
};
