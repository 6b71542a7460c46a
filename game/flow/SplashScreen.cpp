/*
 * Start queues all the fades at once and lets delays order them, so no per-frame code is needed.
 * Each logo present gets a fade-in and a delayed fade-out, and the end of GorskLogo's fade-out
 * deactivates the whole object.
 */
#include "game/flow/SplashScreen.h"

#include "engine/anim/tween_system.h"
#include "engine/core/game_object.h"

namespace {

eng::TweenHandle FadeTo(eng::TweenSystem& tweens, const eng::Ref<eng::ui::CanvasGroup>& group,
                        float end, float duration) {
    // The group is dereferenced here, so callers must check it first; the callbacks hold a Ref and
    // test it again on each use.
    return tweens.TweenFloat(
        *group, [group] { return group ? group->alpha : 0.0f; },
        [group](float a) {
            if (group) group->alpha = a;
        },
        end, duration);
}

}  // namespace

void SplashScreen::Start() {
    auto& tweens = eng::Tweens(engine());
    for (const auto& logo : {Logo, GorskLogo}) {
        if (!logo) continue;
        FadeTo(tweens, logo, 1.0f, kFadeIn);
        auto out = FadeTo(tweens, logo, 0.0f, kFadeOut);
        // The delay counts from Start, not from the end of the fade-in, so a logo stays fully
        // visible for 0.5 s.
        out.SetDelay(kHoldDelay);
        if (logo == GorskLogo) {
            out.OnComplete([self = eng::Ref<SplashScreen>(this)] {
                if (self) self->gameObject().SetActive(false);
            });
        }
    }
}

eng::Json SplashScreen::Describe() const {
    return {{"Logo", Logo ? Logo->alpha : 0.0f},
            {"GorskLogo", GorskLogo ? GorskLogo->alpha : 0.0f},
            {"shown", gameObject().ActiveSelf()}};
}
