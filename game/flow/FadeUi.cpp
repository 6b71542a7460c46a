/*
 * Raises its group's opacity, swaps the key counter, sky and next panel once covered, then lowers
 * it and switches itself off, so each enabling gives one cover and uncover pass.
 */
#include "game/flow/FadeUi.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "game/economy/ShopSkybox.h"
#include "game/flow/GameManager.h"

void FadeUi::OnEnable() {
    if (!_cg) _cg.Reset(GetComponent<eng::ui::CanvasGroup>());
    _activate = true;
}

void FadeUi::EnterSky() {
    // The sky follows the shop panel: the shop's sky while one is open.
    if (skopskybox) skopskybox->EnterSky(_open);
}

void FadeUi::Update() {
    if (_cg) _cg->alpha = std::clamp(_t, 0.0f, 1.0f);
    const float d = time().DeltaTime() * 0.5f * _speed;
    // The rate is 0.5 * 7.5 = 3.75 per second, so reaching 1.2 takes about 0.32 s. Alpha is
    // clamped at 1, so the swap happens behind a full cover.
    if (_activate) {
        _t += d;
        if (_t < kCovered) return;
        if (keys) keys->SetActive(!_open);
        EnterSky();
        if (_next) _next->SetActive(_open);
        _activate = false;
        return;
    }
    _t -= d;
    if (_t > 0.0f) return;
    _t = 0.0f;
    if (_cg) _cg->alpha = 0.0f;
    gameObject().SetActive(false);
    if (keys) keys->SetActive(!_open);
    EnterSky();
    if (startGame && gm) gm->StartLevel();
}

eng::Json FadeUi::Describe() const {
    return {{"_t", _t},
            {"_activate", _activate},
            {"_open", _open},
            {"startGame", startGame},
            {"_next", _next ? eng::Json(_next->name()) : eng::Json(nullptr)}};
}
