#pragma once
// A star of a row of three: each time the row shows, the star pops in after the ones before
// it (0.35 s apart), with a tap, and lights its sparkle once it is out.
#include "engine/core/component.h"
#include "engine/core/ref.h"

class StarLightUp : public eng::Component {
    ENG_COMPONENT(StarLightUp)
public:
    static constexpr float kPoppedScale = 0.02f;

    int wichStars = 1;             // scene value: 1, 2 or 3, the star's place in its row
    eng::Ref<eng::GameObject> ps;  // scene value: switched on once the star has popped
    float _duration = 0.35f;

    void OnEnable() override;
    void OnDisable() override;
    // The star is out: its sparkle comes on.
    void AfterMatch();

    eng::Json Describe() const override;
};
