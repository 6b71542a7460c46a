/*
 * Plays one gem's flight as a tween sequence. Awake records the resting position and scale,
 * OnEnable rewinds to them and builds the sequence, and the end of the move calls Arrive, which
 * pays the share and switches the object off. The target is computed once in OnEnable, so gemOb
 * must be set before the gem is switched on.
 */
#include "game/economy/Gem.h"

#include "engine/anim/tween_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "game/economy/Collectables.h"
#include "game/flow/GameManager.h"

namespace {
glm::vec2 Center(const eng::ScreenRect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }
}  // namespace

// Adds the distance between the centres to the current anchored position: anchored at (10, 0) with
// its centre at (100, 50) and the target's at (300, 250), the flier gets (210, 200).
glm::vec2 FlightTarget(const eng::ui::RectTransform& flier, const eng::ui::RectTransform& target) {
    return flier.anchoredPosition + Center(target.LocalRect()) - Center(flier.LocalRect());
}

void Gem::Awake() {
    _collectables = GameManager::CollectablesScr;
    _rectTransform.Reset(GetComponent<eng::ui::RectTransform>());
    if (_rectTransform) _startPosition = _rectTransform->anchoredPosition;
    _scaleme = transform().LocalScale();
    _speedrand = random().Range(0.4f, 0.8f);
}

void Gem::OnEnable() {
    if (!_collectables) _collectables = GameManager::CollectablesScr;
    if (!_rectTransform) return;
    _rectTransform->anchoredPosition = _startPosition;
    transform().SetLocalScale(glm::vec3(0.0f));
    const glm::vec2 to = gemOb ? FlightTarget(*_rectTransform, *gemOb) : _startPosition;

    auto& tweens = eng::Tweens(engine());
    eng::Ref<eng::ui::RectTransform> rect = _rectTransform;
    eng::Ref<Gem> self(this);
    _flying = true;
    auto seq = tweens.CreateSequence();
    // With _speedrand 0.6 the pop runs from 0 to 0.6 s, the swell from 0.5 to 1.1 s and the move
    // from 0.6 to 1.0 s. The random value spreads arrivals over 0.8 to 1.2 s.
    seq.SetTarget(transform())
        .Insert(0.0f, tweens.Scale(transform(), _scaleme, _speedrand).SetEase(myease))
        .Insert(_speedrand - 0.1f,
                tweens.Scale(transform(), _scaleme + glm::vec3(0.15f), _speedrand).SetEase(myease))
        .Insert(_speedrand, tweens
                                .TweenVec2(
                                    transform(),
                                    [rect] { return rect ? rect->anchoredPosition : glm::vec2(0); },
                                    [rect](const glm::vec2& p) {
                                        if (rect) rect->anchoredPosition = p;
                                    },
                                    to, 0.4f)
                                .SetEase(myease2)
                                .OnComplete([self] {
                                    if (self) self->Arrive();
                                }));
}

void Gem::OnDisable() {
    eng::Tweens(engine()).KillTweensOf(transform());
    _flying = false;
}

void Gem::Arrive() {
    _flying = false;
    // Pays before leaving the burst, because GemManager saves the total once it has no children.
    if (_collectables) _collectables->AddGem(howmuch, false);
    // Out of the burst, which ends once it has no gems left.
    transform().SetParent(GameManager::Junk ? GameManager::Junk.get() : nullptr, false);
    gameObject().SetActive(false);
}

eng::Json Gem::Describe() const { return {{"howmuch", howmuch}, {"flying", _flying}}; }
