/*
 * Plays the panel's entrance with tweens each time it is enabled. OnEnable first clears the
 * previous run, then starts the dim and the pops together with two timed sequences, one raising
 * onPopped and one starting the button's pulse. OnDisable stops all of it, so a hidden panel
 * leaves no callback pending.
 */
#include "game/outcome/WinAnim.h"

#include "engine/anim/ease.h"
#include "engine/anim/tween_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace {

constexpr float kWinDim = 0.82f;
constexpr float kLoseDim = 1.0f;
constexpr float kWinGem = 0.2f;
constexpr float kWinRoulette = 0.58135f;
constexpr float kWinPulse = 1.1f;
constexpr float kLosePulse = 1.15f;

}  // namespace

void WinAnim::StopAll() {
    auto& tweens = eng::Tweens(engine());
    // Pop keeps no handles to its tweens, so they are found through the parts' transforms.
    for (const auto* part : {&earned, &gem, &plusMuch, &continueBtn, &roulette, &nothanks}) {
        if (*part) tweens.KillTweensOf((*part)->transform());
    }
    // Killing a sequence also cancels its waiting callback, so a panel closed early does not raise
    // onPopped.
    _sequence.Kill();
    _sequence2.Kill();
    _dim.Kill();
    _pulse.Kill();
}

void WinAnim::Pop(const eng::Ref<eng::GameObject>& part, float to, float duration, float delay,
                  bool outBack) {
    if (!part) return;
    // The scale is zeroed before any delay, so a delayed part stays invisible while it waits.
    part->transform().SetLocalScale(glm::vec3(0.0f));
    auto tween = eng::Tweens(engine()).Scale(part->transform(), to, duration);
    if (delay > 0.0f) tween.SetDelay(delay);
    if (outBack) tween.SetEase(eng::Ease::OutBack);
}

void WinAnim::OnEnable() {
    StopAll();
    ++_plays;
    auto& tweens = eng::Tweens(engine());
    const float dimTo = win ? kWinDim : kLoseDim;
    if (dimed) {
        dimed->SetAlpha(0.0f);
        // The lambdas hold their own reference and test it on each call, since the image may be
        // destroyed during the fade.
        eng::Ref<eng::ui::Image> img = dimed;
        _dim = tweens.TweenFloat(
            *dimed, [img] { return img ? img->Alpha() : 0.0f; },
            [img](float a) {
                if (img) img->SetAlpha(a);
            },
            dimTo, 1.0f);
    }
    // The win panel does not touch plusMuch and the lose panel does not touch roulette; those keep
    // their scale. The gem's final size also differs, 0.2 against 1.
    if (win) {
        Pop(earned, 1.0f, 0.2f);
        Pop(gem, kWinGem, 0.2f);
        Pop(roulette, kWinRoulette, 0.4f);
        Pop(nothanks, 1.0f, 0.4f);
    } else {
        Pop(earned, 1.0f, 0.2f);
        Pop(gem, 1.0f, 0.2f);
        // Starts after 2 s and ends at 2.4 s, well after onPopped.
        Pop(nothanks, 1.0f, 0.4f, 2.0f);
        Pop(plusMuch, 1.0f, 0.9f, 0.0f, true);
    }
    Pop(continueBtn, 1.0f, 0.9f, 0.0f, true);

    auto popped = eng::Ref<WinAnim>(this);
    _sequence = tweens.CreateSequence();
    // The 0.9 s matches the longest pop that has no delay.
    _sequence.SetTarget(*this).AppendInterval(0.9f).AppendCallback([popped] {
        if (popped) popped->onPopped.Invoke();
    });

    // After 1.5 s and a further 1 s, the main button pulses for as long as the panel shows.
    const float pulseTo = win ? kWinPulse : kLosePulse;
    auto self = eng::Ref<WinAnim>(this);
    _sequence2 = tweens.CreateSequence();
    // At 2.5 s the button's 0.9 s pop is long over, so two scale tweens do not compete for it.
    _sequence2.SetTarget(*this).AppendInterval(1.5f).AppendInterval(1.0f).AppendCallback(
        [self, pulseTo] {
            if (!self || !self->continueBtn) return;
            // The pulse loops without end; keeping its handle is what lets StopAll finish it.
            self->_pulse = eng::Tweens(self->engine())
                               .Scale(self->continueBtn->transform(), pulseTo, 0.2f)
                               .SetEase(eng::Ease::OutSine)
                               .SetLoops(-1, eng::LoopType::Yoyo);
        });
}

void WinAnim::OnDisable() { StopAll(); }

eng::Json WinAnim::Describe() const {
    return {{"win", win},
            {"plays", _plays},
            {"pulsing", _pulse.IsActive()},
            {"dim", dimed ? eng::Json(dimed->Alpha()) : eng::Json(nullptr)}};
}
