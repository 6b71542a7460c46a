/*
 * Flies a key icon into the key panel and adds the key on landing. Awake records the resting
 * position and scale; OnEnable picks the slot on the first flight, rewinds the icon and starts the
 * sequence, whose move ends in Arrive. The panel is reached through the Collectables store, which
 * also holds the key count.
 */
#include "game/economy/KeyUp.h"

#include <algorithm>

#include "engine/anim/tween_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "game/economy/Collectables.h"
#include "game/economy/Gem.h"
#include "game/flow/GameManager.h"

// 0 keys give slot 0 and 1 gives slot 1; 2 or more give slot 2.
int KeyUp::SlotFor(int keys) { return std::clamp(keys, 0, 2); }

void KeyUp::Awake() {
    _collectables = GameManager::CollectablesScr;
    _rectTransform.Reset(GetComponent<eng::ui::RectTransform>());
    if (_rectTransform) _startPosition = _rectTransform->anchoredPosition;
    _scaleme = transform().LocalScale();
}

void KeyUp::OnEnable() {
    if (!_collectables) _collectables = GameManager::CollectablesScr;
    if (!_rectTransform) return;
    // The slot is the one that was next when the key first flew.
    if (_slot < 0) {
        // The key in flight is not counted yet, since Arrive adds it later. Without a panel gemOb
        // becomes null and the move ends where it starts, but the key is still added.
        _slot = SlotFor(_collectables ? _collectables->GetKeys() : 0);
        eng::GameObject* slot = _collectables && _collectables->keyManager
                                    ? _collectables->keyManager->Child(_slot)
                                    : nullptr;
        gemOb.Reset(slot ? slot->GetComponent<eng::ui::RectTransform>() : nullptr);
    }
    // Rewind before calling FlightTarget, which measures from the icon's current position.
    _rectTransform->anchoredPosition = _startPosition;
    transform().SetLocalScale(glm::vec3(0.0f));
    const glm::vec2 to = gemOb ? FlightTarget(*_rectTransform, *gemOb) : _startPosition;

    auto& tweens = eng::Tweens(engine());
    eng::Ref<eng::ui::RectTransform> rect = _rectTransform;
    eng::Ref<KeyUp> self(this);
    _flying = true;
    auto seq = tweens.CreateSequence();
    // The pop runs from 0 to 0.7 s, the swell from 0.6 to 1.3 s and the move from 0.7 to 1.5 s,
    // when Arrive is called.
    seq.SetTarget(transform())
        .Insert(0.0f, tweens.Scale(transform(), _scaleme, kPop).SetEase(myease))
        .Insert(kPop - 0.1f,
                tweens.Scale(transform(), _scaleme + glm::vec3(0.15f), kPop).SetEase(myease))
        .Insert(kPop, tweens
                          .TweenVec2(
                              transform(),
                              [rect] { return rect ? rect->anchoredPosition : glm::vec2(0); },
                              [rect](const glm::vec2& p) {
                                  if (rect) rect->anchoredPosition = p;
                              },
                              to, kMove)
                          .SetEase(myease2)
                          .OnComplete([self] {
                              if (self) self->Arrive();
                          }));
}

void KeyUp::OnDisable() {
    eng::Tweens(engine()).KillTweensOf(transform());
    _flying = false;
}

void KeyUp::Arrive() {
    _flying = false;
    eng::Tweens(engine()).KillTweensOf(transform());
    if (_rectTransform) _rectTransform->anchoredPosition = _startPosition;
    transform().SetLocalScale(glm::vec3(0.0f));
    if (_collectables) _collectables->AddKey(1, true);
    if (eng::GameObject* display = gameObject().Parent()) display->SetActive(false);
}

eng::Json KeyUp::Describe() const { return {{"slot", _slot}, {"flying", _flying}}; }
