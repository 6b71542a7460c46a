/*
 * Runs the screen from the deal to the click that starts the race. OnEnable deals colours and hats
 * into the saved lists. PutColor, which needs that deal, colours the rivals and starts two
 * timelines side by side: the slider tween, whose end calls CountDownV and through it clicks btn,
 * and the RivalsJoin routine, which reveals one rival after another. _searching is set by PutColor
 * and blocks both a new deal on enable and a second start.
 */
#include "game/battle/StartBattle.h"

#include <algorithm>

#include "engine/anim/sequence.h"
#include "engine/anim/tween_system.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/platform/prefs.h"
#include "game/battle/Battle.h"
#include "game/camera/FaceCam.h"
#include "game/flow/GameManager.h"
#include "game/rings/PlayerColor.h"

namespace {

PlayerColor* BodyColor(const eng::Ref<eng::GameObject>& racer) {
    if (!racer) return nullptr;
    eng::GameObject* body = racer->Child(0);
    return body ? body->GetComponent<PlayerColor>() : nullptr;
}

}  // namespace

void StartBattle::OnEnable() {
    // The deal is new each time the screen is shown, but never mid-search.
    if (!_searching) RandomColor();
}

void StartBattle::Start() {
    _pcolor.Reset(BodyColor(GameManager::Player));
    _ecolor.Reset(BodyColor(GameManager::Ennemy));
    _e1Color.Reset(BodyColor(GameManager::Ennemy1));
    if (ennemy2) _e2Color.Reset(BodyColor(GameManager::Ennemy2));
    // Clamped because the saved number is used as an index; rankSprite may still be shorter, hence
    // the size check below.
    _rankNumber = std::clamp(eng::Prefs::GetInt("RankNumber", 0), 0, Battle::kTopRank);
    if (rankTxt) rankTxt->text = std::string(Battle::RankName(_rankNumber));
    const auto at = static_cast<std::size_t>(_rankNumber);
    if (rankImg && at < rankSprite.size()) rankImg->sprite = rankSprite[at];
}

void StartBattle::RandomColor() {
    eng::Random& rng = random();
    BattleHat.assign(Battle::kRacers, 0);
    // Gives 3 to 11, as Range leaves out 12; hats may repeat among racers.
    for (int& hat : BattleHat) hat = rng.Range(3, 12);

    // The hub's dealt list and this one are the same list until it is saved and read back.
    if (gm) BattleColor = gm->allColorBis;
    auto& dealt = *BattleColor;
    // Erases through the shared pointer, so gm's list loses the 4 as well; a list without one
    // stays as it is.
    if (auto it = std::find(dealt.begin(), dealt.end(), 4); it != dealt.end()) dealt.erase(it);
    eng::Prefs::SetIntList("BattleColor", dealt);
    // From here BattleColor is a list of its own, and PutColor's erase no longer reaches gm's.
    // dealt still refers to the old vector and must not be used after this line.
    BattleColor = std::make_shared<std::vector<int>>(eng::Prefs::GetIntList("BattleColor"));

    eng::Prefs::SetIntList("BattleHat", BattleHat);
    BattleHat = eng::Prefs::GetIntList("BattleHat");
}

void StartBattle::PutColor() {
    if (_searching) return;
    _searching = true;
    auto& colours = *BattleColor;
    if (_pcolor) {
        // Takes out the player's colour before dealing: with 0, 1, 2, 3, 5 and player colour 1,
        // the rivals get 0, 2 and 3.
        auto it = std::find(colours.begin(), colours.end(), _pcolor->color);
        if (it != colours.end()) colours.erase(it);
    }
    eng::Prefs::SetIntList("BattleColor", colours);
    auto deal = [&](const eng::Ref<PlayerColor>& c, std::size_t i) {
        if (c && i < colours.size()) c->ChangeColorBot(colours[i]);
    };
    deal(_ecolor, 0);
    deal(_e1Color, 1);
    if (ennemy2) deal(_e2Color, 2);

    if (sliderus) {
        eng::Ref<eng::ui::Slider> s = sliderus;
        s->SetValue(0.0f);
        eng::Ref<StartBattle> self(this);
        eng::Tweens(engine())
            .TweenFloat(
                *s, [s] { return s ? s->Value() : 0.0f; },
                [s](float v) {
                    if (s) s->SetValue(v);
                },
                100.0f, kSearchSeconds)
            .SetEase(eng::Ease::Linear)
            .OnComplete([self] {
                if (self) self->CountDownV();
            });
    }
    if (battle) battle->StartBattle(true);
    if (!camName.empty() && camName[0]) camName[0]->ChangeName("YOU");
    StartRoutine(RivalsJoin());
}

void StartBattle::Reveal(const eng::Ref<eng::GameObject>& rival, std::size_t racer) {
    if (!rival) return;
    rival->SetActive(true);
    const std::string name =
        battle && racer < battle->battleName.size() ? battle->battleName[racer] : std::string();
    if (racer < camName.size() && camName[racer]) camName[racer]->ChangeName(name);
    // racer counts from 1 here; 0 would wrap to the largest size_t and fail the bound check.
    if (racer - 1 < rivalNames.size() && rivalNames[racer - 1]) rivalNames[racer - 1]->text = name;
}

eng::Routine StartBattle::RivalsJoin() {
    const eng::Ref<eng::GameObject> rivals[3] = {ennemy, ennemy1, ennemy2};
    for (std::size_t i = 0; i < 3; ++i) {
        // Three waits of 1.5 to 1.7 s bring the last rival in by about 5.1 s, before the bar fills
        // at 6.5 s.
        co_await eng::WaitSeconds{random().Range(1.5f, 1.7f)};
        Reveal(rivals[i], i + 1);
    }
}

void StartBattle::CountDownV() {
    if (sliderus) sliderus->gameObject().SetActive(false);
    if (searching) searching->text = "Be ready !";
    if (!countDown) {
        if (btn) btn->Click();
        return;
    }
    eng::Ref<eng::ui::Text> text = countDown;
    eng::Transform& t = text->transform();
    text->gameObject().SetActive(true);
    t.SetLocalScale(glm::vec3(0.0f));
    auto& tweens = eng::Tweens(engine());
    // One pulse grows and shrinks back in 1 s, so the text changes while the scale is 0; three
    // pulses and the last 0.2 s put the click at about 3.2 s.
    auto pulse = [&] { return tweens.Scale(t, 1.0f, 0.5f).SetLoops(2, eng::LoopType::Yoyo); };
    auto say = [text](const char* s) {
        return [text, s] {
            if (text) text->text = s;
        };
    };
    eng::Ref<eng::ui::Button> go = btn;
    _sequence = tweens.CreateSequence();
    _sequence.Append(pulse())
        .AppendCallback(say("2"))
        .Append(pulse())
        .AppendCallback(say("1"))
        .Append(pulse())
        .AppendCallback(say("LETS GO!"))
        .Append(tweens.Scale(t, 0.5f, 0.2f))
        .OnComplete([go] {
            if (go) go->Click();
        });
}

eng::Json StartBattle::Describe() const {
    return {{"_rankNumber", _rankNumber},
            {"searching", _searching},
            {"countDown", countDown ? eng::Json(countDown->text) : eng::Json(nullptr)}};
}
