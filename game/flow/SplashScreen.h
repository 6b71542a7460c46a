#pragma once
// The loading scene's splash: the game's logo and the publisher's fade in together, hold, fade
// out, and the splash hides itself (about 2.5 s after it starts).
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/canvas_group.h"

class SplashScreen : public eng::Component {
    ENG_COMPONENT(SplashScreen)
public:
    static constexpr float kFadeIn = 1.0f;
    static constexpr float kHoldDelay = 1.5f;
    static constexpr float kFadeOut = 1.0f;

    // The two logos, each a group so that every image and text of a logo fades together.
    eng::Ref<eng::ui::CanvasGroup> Logo;
    eng::Ref<eng::ui::CanvasGroup> GorskLogo;

    void Start() override;

    eng::Json Describe() const override;
};
