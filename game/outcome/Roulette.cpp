/*
 * Runs an endless needle tween and turns its position into a gem multiplier. Start reads the base
 * amount from the panel, then Update refreshes the zone, the price and the label each frame.
 * Choosed asks for the rewarded ad, and its callback AfterChoosed freezes the needle and pays.
 * Everything shown or paid derives from _needleX and _value.
 */
#include "game/outcome/Roulette.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/anim/ease.h"
#include "engine/anim/tween_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/platform/text_format.h"
#include "game/ads/GorskAds.h"
#include "game/economy/Collectables.h"
#include "game/flow/GameManager.h"

namespace {

// The panel's number may carry grouping or spaces; anything unreadable counts as 0.
int ReadGems(const std::string& shown) {
    // "1,250" becomes 1250, and a negative number becomes 0.
    std::string digits;
    for (char c : shown) {
        if (c != ',' && c != ' ') digits += c;
    }
    const auto v = eng::ParseInteger(digits);
    if (!v) return 0;
    return static_cast<int>(std::clamp<long long>(*v, 0, std::numeric_limits<int>::max()));
}

// A price of up to five times the largest int is computed in 64 bits and has to be bounded before
// it is shown or paid.
int ClampToInt(long long v) {
    return static_cast<int>(
        std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

eng::ui::Text* Shadow(const eng::Ref<eng::ui::Text>& text) {
    if (!text) return nullptr;
    eng::GameObject* child = text->gameObject().Child(0);
    return child ? child->GetComponent<eng::ui::Text>() : nullptr;
}

}  // namespace

// The dial is symmetric: -200 and 200 both give 4. The negated comparison also catches NaN, which
// fails every ordered test.
int Roulette::Zone(float x) {
    const float a = std::fabs(x);
    if (!(a <= 522.0f)) return 2;  // beyond the dial, or no position at all
    if (a <= 128.0f) return 5;
    if (a <= 303.0f) return 4;
    if (a <= 441.0f) return 3;
    return 2;
}

void Roulette::Start() {
    // The amount is read once, so the panel's text must be filled in before Start; later changes
    // to it are not picked up.
    _value = gems ? ReadGems(gems->text) : 0;
    _priceShadow.Reset(Shadow(price));
    _getShadow.Reset(Shadow(get));
    StartNeedle();
}

void Roulette::SetNeedleX(float x) {
    _needleX = x;
    if (!slider) return;
    // Maps the sweep onto the parent's width: -522 gives 0, 0 gives 0.5 and 261 gives 0.75. Both
    // anchors share the value, so the needle moves without stretching.
    const float f = 0.5f + x / (2.0f * kSweep);
    slider->anchorMin.x = slider->anchorMax.x = f;
    slider->anchoredPosition.x = 0.0f;
}

void Roulette::StartNeedle() {
    // Update calls this every frame; without the IsActive test the needle would be sent back to
    // the left edge each time.
    if (!slider || _stopped || _needle.IsActive()) return;
    SetNeedleX(-kSweep);
    auto self = eng::Ref<Roulette>(this);
    _needle = eng::Tweens(engine())
                  .TweenFloat(
                      *this, [self] { return self ? self->_needleX : 0.0f; },
                      [self](float x) {
                          if (self) self->SetNeedleX(x);
                      },
                      kSweep, sweepSeconds)
                  .SetEase(eng::Ease::InOutSine)
                  .SetLoops(-1, eng::LoopType::Yoyo);
}

void Roulette::Update() {
    if (!_stopped) StartNeedle();  // again after the panel was hidden and shown
    // Price() multiplies by this field, so it must be refreshed before the texts are built.
    multiplicator = Zone(_needleX);
    const std::string priceText = std::to_string(ClampToInt(Price()));
    const std::string getText = "GET X" + std::to_string(multiplicator);
    if (price) price->text = priceText;
    if (_priceShadow) _priceShadow->text = priceText;
    if (get) get->text = getText;
    if (_getShadow) _getShadow->text = getText;
}

// Killing the tween makes the handle inactive, which lets Update start a new sweep when the panel
// returns.
void Roulette::OnDisable() { _needle.Kill(); }

void Roulette::Choosed(eng::GameObject& go) {
    if (!GameManager::GorskAds || _stopped) return;
    auto self = eng::Ref<Roulette>(this);
    GameManager::GorskAds->LaunchRewarded(
        "Roulette",
        [self] {
            if (self) self->AfterChoosed();
        },
        "GemsMult", ClampToInt(Price()), eng::Ref<eng::GameObject>(go));
}

void Roulette::AfterChoosed() {
    // Without this flag the next Update would see a dead tween and start the needle again.
    _stopped = true;
    _needle.Kill();
    // The zone is read again where the needle stopped, so the payment does not rely on the
    // previous frame's multiplier.
    multiplicator = Zone(_needleX);
    if (GameManager::CollectablesScr) GameManager::CollectablesScr->EndGemMult(ClampToInt(Price()));
}

eng::Json Roulette::Describe() const {
    return {{"multiplicator", multiplicator},
            {"_value", _value},
            {"stopped", _stopped},
            {"needleX", _needleX}};
}
