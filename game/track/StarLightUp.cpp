#include "game/track/StarLightUp.h"

#include <algorithm>

#include "engine/anim/tween_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/platform/haptics.h"

void StarLightUp::OnEnable() {
    auto& tweens = eng::Tweens(engine());
    tweens.KillTweensOf(transform());
    transform().SetLocalScale(glm::vec3(0.0f));
    if (ps) ps->SetActive(false);  // it lights again when this showing's pop is over
    // A place before the first counts as the first: no star pops before its row shows.
    const float delay = _duration * static_cast<float>(std::max(wichStars - 1, 0));
    eng::Ref<StarLightUp> self(this);
    tweens.Scale(transform(), kPoppedScale, _duration)
        .SetEase(eng::Ease::OutBack)
        .SetDelay(delay)
        .OnStart([] { eng::Haptics::Medium(); })
        .OnComplete([self] {
            if (self) self->AfterMatch();
        });
}

void StarLightUp::OnDisable() { eng::Tweens(engine()).KillTweensOf(transform()); }

void StarLightUp::AfterMatch() {
    if (ps) ps->SetActive(true);
}

eng::Json StarLightUp::Describe() const {
    return {{"wichStars", wichStars}, {"ps", ps && ps->ActiveSelf()}};
}
