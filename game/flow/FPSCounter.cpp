#include "game/flow/FPSCounter.h"

#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/time.h"

void FPSCounter::Update() {
    if (!mText) return;
    const float dt = time().SmoothDeltaTime();
    if (timer > 0.0f) {
        timer -= dt;
    } else {
        timer = refresh;
    }
    // While play is paused the frame time is 0: keep the last sample instead of dividing by it.
    if (timer <= 0.0f && dt > 0.0f) avgFramerate = std::trunc(1.0f / dt);
    mText->text = std::to_string(static_cast<long long>(avgFramerate)) + " FPS";
}

eng::Json FPSCounter::Describe() const {
    return {{"timer", timer},
            {"refresh", refresh},
            {"avgFramerate", avgFramerate},
            {"mText", mText ? eng::Json(mText->gameObject().name()) : eng::Json(nullptr)}};
}
