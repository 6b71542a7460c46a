/*
 * Keeps the gem and key balances, the race score and two upgrade levels, loaded from preferences
 * in Awake and mirrored in the interface. RemoveGem saves at once, whereas AddGem changes only the
 * copy in memory until a save follows. At a race's end the payout methods rescale `score`, and
 * EndGem hands it to a pooled gem burst. Both upgrades take the same path: check the price, pay,
 * raise the level, derive the next price, save and redraw the button.
 */
#include "game/economy/Collectables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/anim/tween_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/object_pool.h"
#include "engine/core/random.h"
#include "engine/platform/haptics.h"
#include "engine/platform/prefs.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/ads/GorskAds.h"
#include "game/economy/GemManager.h"
#include "game/flow/GameManager.h"
#include "game/racers/PlayerMovement.h"

namespace {

// Gradient colours of the upgrade buttons, top then bottom.
constexpr glm::vec4 Rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f}; }
constexpr glm::vec4 kFaceTop = Rgb(57, 208, 251);
constexpr glm::vec4 kFaceBottom = Rgb(56, 141, 205);
constexpr glm::vec4 kMultBarTop = Rgb(144, 229, 94);
constexpr glm::vec4 kMultBarBottom = Rgb(78, 188, 73);
constexpr glm::vec4 kSizeBarTop = Rgb(233, 174, 85);
constexpr glm::vec4 kSizeBarBottom = Rgb(233, 128, 69);

// Where the price text of a start-size button at its top level sits in its parent.
constexpr float kMaxPriceX = 278.8f;

// A missing key is stored with its fallback, so the entry exists from the first read on.
int ReadInt(const char* key, int fallback) {
    if (!eng::Prefs::HasKey(key)) eng::Prefs::SetInt(key, fallback);
    return eng::Prefs::GetInt(key, fallback);
}

float ReadFloat(const char* key, float fallback) {
    if (!eng::Prefs::HasKey(key)) eng::Prefs::SetFloat(key, fallback);
    return eng::Prefs::GetFloat(key, fallback);
}

// A whole number of gems from a float, truncated toward zero; NaN and infinities give 0 and
// huge values the int range, as a conversion past it is undefined.
int Truncate(float v) {
    if (!std::isfinite(v)) return 0;
    constexpr float kMax = 2147483520.0f;  // the largest float below 2^31
    // The int maximum turned into a float would round up to 2^31 and overflow the cast, so 3e9
    // ends at 2147483520 instead.
    return static_cast<int>(std::clamp(v, -kMax, kMax));
}

eng::GameObject* ChildOf(const eng::Ref<eng::GameObject>& parent, int index) {
    // AssignUI passes -1 for a button without children.
    if (!parent || index < 0) return nullptr;
    return parent->Child(index);
}

// A text and its drop shadow (the text's first child) always read the same.
void SetShadowed(eng::GameObject* o, const std::string& value) {
    if (!o) return;
    if (auto* t = o->GetComponent<eng::ui::Text>()) t->text = value;
    if (auto* shadow = o->Child(0)) {
        if (auto* t = shadow->GetComponent<eng::ui::Text>()) t->text = value;
    }
}

// A gradient is drawn as the element's own colour (the bottom) under its first child, an
// image over its upper half (the top).
void PaintGradient(eng::GameObject* o, glm::vec4 top, glm::vec4 bottom) {
    if (!o) return;
    if (auto* img = o->GetComponent<eng::ui::Image>()) img->color = bottom;
    if (auto* upper = o->Child(0)) {
        if (auto* img = upper->GetComponent<eng::ui::Image>()) img->color = top;
    }
}

void SetActive(eng::GameObject* o, bool on) {
    if (o) o->SetActive(on);
}

}  // namespace

void Collectables::Awake() {
    _gemNb = ReadInt(kGemsKey, kDefaultGems);
    _keys = ReadInt(kKeysKey, 0);
    // The stored count is corrected as well, not just the copy in memory.
    if (_keys >= kMaxKeys) {
        _keys = kMaxKeys;
        eng::Prefs::SetInt(kKeysKey, _keys);
    }
    _levelMult = ReadInt("levelMult", 1);
    _levelMultSize = ReadInt("levelMultSize", 1);
    multiplios = ReadFloat("Multiplios", 1.0f);
    score = 100.0f;

    // Size and prices follow from the levels, so the levels alone restore them; `multiplios` grows
    // by steps and is loaded from its own entry.
    sizeios = static_cast<float>(_levelMultSize) * kSizeStep;
    money = _levelMult * kPriceStep;
    moneySize = _levelMultSize * kPriceStep;

    // The resting size is taken before a pop can change it, as PopCounter returns to this value.
    if (textNb) _fontsize = textNb->fontSize;
    ShowTotal();
    // CounterIcon tests the same flag, so the pop plays on the icon that is switched on here.
    if (!gem) {
        if (gemImg) gemImg->SetActive(false);
        if (coinImg) coinImg->SetActive(true);
    }
    if (eng::GameObject* icon = CounterIcon()) {
        _gemIcon.Reset(&icon->transform());
        _gemScale = icon->transform().LocalScale();
    }
    KeysAppear(true);
}

void Collectables::Start() {
    // The racers are set up by now; the hub publishes the player.
    if (GameManager::Player) _pm.Reset(GameManager::Player->GetComponent<PlayerMovement>());
}

void Collectables::OnDestroy() {
    // The sequences target the counter's text and icon, not this component, so they are stopped
    // explicitly.
    _textSeq.Kill();
    _gemSeq.Kill();
}

eng::GameObject* Collectables::CounterIcon() const {
    if (!gem && coinImg) return coinImg.get();
    return gemImg ? gemImg.get() : nullptr;
}

// ---- Gems ----------------------------------------------------------------------------------

void Collectables::AddGem(int nb, bool inGame) {
    // Gems picked up during the race raise only the score; the balance and its counter stay as
    // they are.
    if (inGame) {
        score += static_cast<float>(nb);
        return;
    }
    _gemNb += nb;
    PopCounter();
}

void Collectables::ShowTotal() {
    if (textNb) textNb->text = std::to_string(_gemNb);
}

void Collectables::PopCounter() {
    eng::Haptics::Light();
    ShowTotal();
    auto& tweens = eng::Tweens(engine());
    if (textNb) {
        // A gem arriving in mid-pop would otherwise start from a swollen size. From a resting size
        // of 40 the text swells to 50 in half of `time`, then settles back over a full `time`.
        _textSeq.Kill();
        textNb->fontSize = _fontsize;
        eng::Ref<eng::ui::Text> text = textNb;
        auto get = [text] { return text ? text->fontSize : 0.0f; };
        auto set = [text](float v) {
            if (text) text->fontSize = v;
        };
        _textSeq = tweens.CreateSequence();
        _textSeq.SetTarget(*textNb)
            .Append(tweens.TweenFloat(*textNb, get, set, _fontsize + 10.0f, time * 0.5f))
            .Append(tweens.TweenFloat(*textNb, get, set, _fontsize, time).SetEase(style));
    }
    if (_gemIcon) {
        _gemSeq.Kill();
        _gemIcon->SetLocalScale(_gemScale);
        _gemSeq = tweens.CreateSequence();
        _gemSeq.SetTarget(*_gemIcon)
            .Append(tweens.Scale(*_gemIcon, _gemScale + glm::vec3(0.2f), time * 0.5f))
            .Append(tweens.Scale(*_gemIcon, _gemScale, time).SetEase(style));
    }
}

void Collectables::RemoveGem(int nb) {
    // A spend above the balance is dropped without a signal, so AddMult and AddSize compare the
    // price themselves before calling.
    if (_gemNb < nb) return;
    _gemNb = std::max(0, _gemNb - nb);
    ShowTotal();
    SaveGem();
}

void Collectables::SaveGem() { eng::Prefs::SetInt(kGemsKey, _gemNb); }

void Collectables::AddGemShop() {
    if (!GameManager::GorskAds) return;
    // The reward may come after this object is gone, so the callback holds a reference it can
    // test.
    eng::Ref<Collectables> self(this);
    GameManager::GorskAds->LaunchRewarded("ShopGem",
                                          [self] {
                                              if (self) self->AddGemFix();
                                          },
                                          "Gem", 500, {});
}

void Collectables::AddGemFix() {
    AddGem(500, false);
    // A reward the player watched an ad for is kept even if the app closes before the next save.
    SaveGem();
}

// ---- Race gems and payout ------------------------------------------------------------------

int Collectables::GameWinner(float mult, int /*i*/) {
    // A score of 150 or more is redrawn between 150 and 175, so at a multiplier of 1 the payout
    // stays within 100 to 116 however much was collected.
    if (score >= 150.0f) score = static_cast<float>(random().Range(150, 175));
    // The scaled result stays in `score` for EndGem to pay, so a second call would scale it again.
    // An untouched 100 at a multiplier of 1 gives 66.
    score = score / 1.5f * mult;
    return Truncate(score);
}

int Collectables::RankPodium(float mult) {
    // Scales whatever the score holds now, including the result of an earlier payout method.
    score *= mult;
    return Truncate(score);
}

int Collectables::RoundWinner(float mult, int scorus) {
    // Replaces the score instead of scaling it, so gems collected earlier do not count here.
    score = static_cast<float>(scorus) * mult;
    return Truncate(score);
}

eng::GameObject* Collectables::SpawnBurst(glm::vec2 at, int howmuch, bool finish) {
    if (!gemManager) return nullptr;
    auto& burst = eng::ObjectPool::Of(engine()).Spawn(*gemManager, transform().Position(),
                                                      glm::quat(1, 0, 0, 0), &transform());
    if (auto* rt = burst.GetComponent<eng::ui::RectTransform>()) rt->anchoredPosition = at;
    auto* manager = burst.GetComponent<GemManager>();
    // A burst is returned only if it has a GemManager, which is why callers use that component
    // without a check.
    if (!manager) return nullptr;
    manager->howmuch = howmuch;
    manager->finish = finish;
    // A pooled burst can still carry the links of its previous use, so both are cleared on each
    // spawn.
    manager->prevGo = nullptr;
    manager->nextgo = nullptr;
    return &burst;
}

void Collectables::EndGem(int gameToGive, eng::Ref<eng::GameObject> prevGo,
                          eng::Ref<eng::GameObject> nextGo) {
    // An amount of 0 means the level is over: the burst then pays the score from the centre. Any
    // other amount is paid as given, 250 higher, with the two objects passed along.
    const bool endsLevel = gameToGive == 0;
    eng::GameObject* burst = SpawnBurst(endsLevel ? glm::vec2(0, 0) : glm::vec2(0, 250),
                                        endsLevel ? Truncate(score) : gameToGive, endsLevel);
    if (!burst) return;
    auto* manager = burst->GetComponent<GemManager>();
    if (endsLevel) {
        // Both buttons stop responding once the final payout begins.
        if (rewarded) rewarded->interactable = false;
        if (nothanks) nothanks->interactable = false;
    } else {
        if (prevGo) manager->prevGo = prevGo;
        if (nextGo) manager->nextgo = nextGo;
    }
    // Comes last, so the amount and links are in place when the burst starts.
    manager->SplashGem();
}

void Collectables::EndGemMult(int totalscore) {
    if (!GameManager::Ads) return;
    // Must be set first, because EndGem reads the score when it is given 0.
    score = static_cast<float>(totalscore);
    EndGem(0, {}, {});
}

void Collectables::PopupGem(int thismuch) {
    eng::GameObject* burst = SpawnBurst({0, 200}, thismuch, false);
    if (!burst) return;
    burst->GetComponent<GemManager>()->SplashGem();
}

// ---- Keys ----------------------------------------------------------------------------------

void Collectables::AddKey(int i, bool fade) {
    // Changes only the count in memory; unlike RemoveKey, this leaves saving to SaveKey.
    _keys += i;
    SetKeyIcons(false);
    if (!fade) return;
    // An older routine still waiting would start fading too soon after this key.
    if (_keyFade) StopRoutine(_keyFade);
    _keyFade = StartRoutine(FadeKeysOut());
}

void Collectables::RemoveKey(int i) {
    _keys -= i;
    SaveKey();
    SetKeyIcons(false);
}

void Collectables::SaveKey() { eng::Prefs::SetInt(kKeysKey, _keys); }

void Collectables::KeysAppear(bool bo) { SetKeyIcons(bo); }

void Collectables::SetKeyIcons(bool fadeIn) {
    if (!keyManager) return;
    keyManager->SetActive(true);
    auto& tweens = eng::Tweens(engine());
    for (int i = 0; i < 3; ++i) {
        eng::GameObject* icon = keyManager->Child(i);
        auto* img = icon ? icon->GetComponent<eng::ui::Image>() : nullptr;
        if (!img) continue;
        // A fade already under way would go on changing the alpha that is set below.
        tweens.KillTweensOf(*img);
        // Icons fill from the left: with 2 keys, icons 0 and 1 are unlocked and icon 2 stays
        // locked.
        const bool filled = _keys >= i + 1;
        img->sprite = filled ? keyUnlock : keyLock;
        img->color = filled ? keyUnlockColor : keyLockColor;
        if (fadeIn) {
            img->SetAlpha(0.0f);
            eng::Ref<eng::ui::Image> ref(img);
            tweens.TweenFloat(
                *img, [ref] { return ref ? ref->Alpha() : 0.0f; },
                [ref](float a) {
                    if (ref) ref->SetAlpha(a);
                },
                1.0f, 1.0f);
        } else {
            img->SetAlpha(1.0f);
        }
    }
}

eng::Routine Collectables::FadeKeysOut() {
    // The icons stay fully visible for two seconds, then take two more to fade.
    co_await eng::WaitSeconds{2.0};
    if (!keyManager) co_return;
    auto& tweens = eng::Tweens(engine());
    eng::Ref<eng::GameObject> panel = keyManager;
    for (int i = 0; i < 3; ++i) {
        eng::GameObject* icon = keyManager->Child(i);
        auto* img = icon ? icon->GetComponent<eng::ui::Image>() : nullptr;
        if (!img) continue;
        eng::Ref<eng::ui::Image> ref(img);
        auto fade = tweens.TweenFloat(
            *img, [ref] { return ref ? ref->Alpha() : 0.0f; },
            [ref](float a) {
                if (ref) ref->SetAlpha(a);
            },
            0.0f, 2.0f);
        // The three fades have equal length, so the last icon's completion can hide the whole
        // panel.
        if (i == 2) {
            fade.OnComplete([panel] {
                if (panel) panel->SetActive(false);
            });
        }
    }
}

// ---- Upgrades ------------------------------------------------------------------------------

void Collectables::AssignUI() {
    for (const auto* button : {&buttonLvl, &buttonSize}) {
        if (!*button) continue;
        // The face, then its upper half (child 1).
        if (auto* img = (*button)->GetComponent<eng::ui::Image>()) img->color = kFaceBottom;
        if (auto* upper = (*button)->Child(1)) {
            if (auto* img = upper->GetComponent<eng::ui::Image>()) img->color = kFaceTop;
        }
        // The overlay is found as the last child, so anything appended to the button after it
        // would be hidden in its place.
        const int last = (*button)->transform().ChildCount() - 1;
        SetActive(ChildOf(*button, last), false);  // the grey overlay
    }
    PaintGradient(ChildOf(buttonLvl, 0), kMultBarTop, kMultBarBottom);
    PaintGradient(ChildOf(buttonSize, 0), kSizeBarTop, kSizeBarBottom);
}

void Collectables::BtnMult() {
    if (!buttonLvl) return;
    // The children are addressed by position: 2 is the title, 3 the level, 4 the price and 5 the
    // multiplier. Reordering them in the scene would mix up the texts.
    SetShadowed(ChildOf(buttonLvl, 2), "Multiplicator");
    SetShadowed(ChildOf(buttonLvl, 3), "Lv." + std::to_string(_levelMult));
    SetShadowed(ChildOf(buttonLvl, 4), std::to_string(money));
    char buf[32];
    // A multiplier that is not finite is shown as 1.0, while the stored value is left alone.
    const float shown = std::isfinite(multiplios) ? multiplios : 1.0f;
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(shown));
    std::string value = buf;
    // Some locales print a decimal comma; the label shows a point in all of them.
    std::replace(value.begin(), value.end(), ',', '.');
    SetShadowed(ChildOf(buttonLvl, 5), "x" + value);
}

void Collectables::BtnSize() {
    if (!buttonSize) return;
    SetShadowed(ChildOf(buttonSize, 2), "Start Size");
    // Below the top level only the texts change; at the top the price becomes a word, moves and
    // loses its icon.
    if (_levelMultSize < kMaxSizeLevel) {
        SetShadowed(ChildOf(buttonSize, 3), "Lv." + std::to_string(_levelMultSize));
        SetShadowed(ChildOf(buttonSize, 4), std::to_string(moneySize));
        return;
    }
    SetShadowed(ChildOf(buttonSize, 3), "Lv.Max");
    eng::GameObject* price = ChildOf(buttonSize, 4);
    SetShadowed(price, "Nice");
    if (price) {
        if (auto* rt = price->GetComponent<eng::ui::RectTransform>())
            rt->anchoredPosition.x = kMaxPriceX;
    }
    SetActive(ChildOf(buttonSize, 5), false);  // the price's gem icon
}

void Collectables::AddMult() {
    if (_gemNb < money) return;
    // Paid before the level rises, since `money` is then recomputed: going from level 2 to 3 costs
    // two price steps, and the next upgrade costs three.
    RemoveGem(money);
    _levelMult += 1;
    multiplios += 0.1f;
    money = _levelMult * kPriceStep;
    eng::Prefs::SetInt("levelMult", _levelMult);
    eng::Prefs::SetFloat("Multiplios", multiplios);
    BtnMult();
}

void Collectables::AddSize() {
    // At the top level nothing is charged, however many gems there are.
    if (_gemNb < moneySize || _levelMultSize > kMaxSizeLevel - 1) return;
    RemoveGem(moneySize);
    _levelMultSize += 1;
    moneySize = _levelMultSize * kPriceStep;
    sizeios = static_cast<float>(_levelMultSize) * kSizeStep;
    eng::Prefs::SetInt("levelMultSize", _levelMultSize);
    eng::Prefs::SetFloat("Sizeios", sizeios);
    // The player grows at once if one was found in Start; otherwise only the saved level and size
    // change.
    if (_pm) _pm->AddSizeBonus();
    BtnSize();
}

void Collectables::AddSizeFix(eng::Ref<eng::GameObject> go) {
    if (!GameManager::GorskAds) return;
    eng::Ref<Collectables> self(this);
    GameManager::GorskAds->LaunchRewarded(
        "SizeDonut",
        [self] {
            if (self && self->_pm) self->_pm->AddSizeBonus();
        },
        "size", 10, go);
}

eng::Json Collectables::Describe() const {
    return {{"gems", _gemNb},
            {"keys", _keys},
            {"score", score},
            {"levelMult", _levelMult},
            {"levelMultSize", _levelMultSize},
            {"multiplios", multiplios},
            {"sizeios", sizeios},
            {"money", money},
            {"moneySize", moneySize},
            {"keyPanelShown", keyManager && keyManager->ActiveSelf()}};
}
