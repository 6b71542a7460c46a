/*
 * Turns the end of a race into a win or a defeat and carries it through to the next level or a
 * reload. RankePod orders the racers by distance first, because YouWin reads the player's place
 * from that order. YouWin then pays the gems and, after a delay and an ad request, LaunchEndLevel
 * advances and saves the counters. YouLose shows the defeat panel, from which Revived reopens the
 * race or YouReallyLose counts the death and reloads. The flag once admits a single outcome until
 * a revive, while the static death count outlives the scene.
 */
#include "game/outcome/WinOrDead.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/anim/tween_system.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/platform/haptics.h"
#include "engine/platform/prefs.h"
#include "engine/render/blur.h"
#include "game/GameTags.h"
#include "game/ads/GorskAds.h"
#include "game/battle/Battle.h"
#include "game/battle/LeaderBoard.h"
#include "game/camera/CamFollow.h"
#include "game/economy/Collectables.h"
#include "game/flow/FPSCounter.h"
#include "game/flow/FadeScene.h"
#include "game/flow/GameManager.h"
#include "game/flow/Level.h"
#include "game/flow/LevelPattern.h"
#include "game/outcome/EndManager.h"
#include "game/outcome/NumberCounter.h"
#include "sdk/KFAnalytics.h"

namespace {

using KiteflySdk::Analytics::KFAnalytics;
using KiteflySdk::Analytics::LevelStatus;

void SetActive(const eng::Ref<eng::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

void DisableFps() {
    if (GameManager::Fpscounter) GameManager::Fpscounter->SetEnabled(false);
}

void StopAdTimer() { GorskAds::StopInterTimer = true; }

// A float gem amount shown or paid as a whole number; NaN or out of range shows 0 or the bound.
int Truncate(float value) {
    // Infinity ends here as well, so it gives 0 and not one of the bounds.
    if (!std::isfinite(value)) return 0;
    const float lo = static_cast<float>(std::numeric_limits<int>::min());
    // The largest int, 2147483647, has no exact float and rounds up to 2147483648. A value equal
    // to hi is therefore already outside int and casting it would be undefined, which is why the
    // test below is >=.
    const float hi = static_cast<float>(std::numeric_limits<int>::max());
    if (value <= lo) return std::numeric_limits<int>::min();
    if (value >= hi) return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

}  // namespace

void WinOrDead::Start() {
    leaderBoardPlace = eng::Prefs::GetInt("LeaderBoardPlace", 1000);
    leaderBoardScore = eng::Prefs::GetInt("LeaderBoardScore", 0);
    _scoreTmp = leaderBoardScore;
    // The fifth racer never stands in the standings.
    players = {GameManager::Player, GameManager::Ennemy, GameManager::Ennemy1,
               GameManager::Ennemy2};
    // The static member NumberCounter hides the class of the same name in this scope, so the type
    // needs the leading colons.
    NumberCounter.Reset(GetComponent<::NumberCounter>());
    if (eng::GameObject* cam = engine().FindWithTag(tags::kMainCamera)) {
        _mb.Reset(cam->GetComponent<eng::Blur>());
        _cm.Reset(cam->GetComponent<CamFollow>());
    }
    _endManager = GameManager::EndManager;
    // Copied before the race ends, so the analytics events name the level that was played even
    // after LaunchEndLevel has raised the counter.
    if (GameManager::Lvl) _level = GameManager::Lvl->level;
    _collectables = GameManager::CollectablesScr;
    _multiplicator = 1.0f;
    once = true;
}

void WinOrDead::Update() {
    // The race's home bar shows from the level start until the outcome.
    if (_homeShown || !GameManager::Start || !once) return;
    // Stays set after the first showing, so Update does not bring the bar back once an outcome has
    // hidden it; Revived shows it again itself.
    _homeShown = true;
    SetActive(HomeUI, true);
}

// Sorts the racers nearest first to the given transform. The first call fixes the standings and
// later ones are ignored until Revived sets _rankonce again, so racers still moving cannot change
// a place already taken.
void WinOrDead::RankePod(eng::Transform& trans) {
    if (!_rankonce) return;
    _rankonce = false;
    const glm::vec3 at = trans.Position();
    // A missing racer has no distance: it keeps the back of the standings.
    std::stable_sort(players.begin(), players.end(),
                     [&](const eng::Ref<eng::GameObject>& a, const eng::Ref<eng::GameObject>& b) {
                         // Two missing racers compare as equal, which the sort needs for a
                         // consistent order.
                         if (!a || !b) return a && !b;
                         return glm::distance(a->transform().Position(), at) <
                                glm::distance(b->transform().Position(), at);
                     });
}

int WinOrDead::PodiumFactor(int place) { return place == 1 ? 3 : place == 2 ? 2 : 1; }

// A place outside 1 to 4 gives 0, so AfterRound then passes a factor of 0 to RoundWinner.
int WinOrDead::RoundFactor(int place) {
    switch (place) {
        case 1: return 10;
        case 2: return 5;
        case 3: return 3;
        case 4: return 2;
        default: return 0;
    }
}

// Records the win, works out the place and the gems, then leaves the level change to the delayed
// PassiveAds routine. The guard on once means a second arrival, or a win after a defeat, changes
// nothing.
void WinOrDead::YouWin(int score, eng::Transform& trans, float mult, bool, bool) {
    if (!once) return;
    outcomes.push_back("win:" + trans.gameObject().name());
    SetActive(HomeUI, false);
    DeathNumber = 0;
    DisableFps();
    if (_collectables) {
        _collectables->SaveKey();
        _collectables->KeysAppear(true);
    }
    SetActive(gemUitr, true);
    StopAdTimer();

    _scorar = score;
    _multiplicator = mult;

    // Stays -1 when the player is not among the standings. Index 0, 1 or 2 becomes place 1, 2 or
    // 3; any other result leaves place as it was.
    int index = -1;
    for (std::size_t i = 0; i < players.size(); ++i) {
        if (players[i] && players[i] == GameManager::Player) index = static_cast<int>(i);
    }
    if (index >= 0 && index <= 2) place = index + 1;
    // First place gives 3, second 2 and third 1. LeaderBoardIntro divides this number by 2.5 to
    // get its second wait.
    if (index == 2) {
        _scoreTmp = 1;
    } else if (place >= 1 && place <= 3) {
        _scoreTmp = 4 - place;
    }
    if (youWinText) youWinText->text = std::to_string(place);
    if (youWinText2 && youWinText) youWinText2->text = youWinText->text;

    _totalGems = _collectables ? _collectables->GameWinner(5.0f, _scorar) : 0;
    if (txtMuch) txtMuch->text = std::to_string(_totalGems);
    _valueTMP = _scorus = _totalGems;
    if (!Battle::BattleOn) {
        const int m = PodiumFactor(place);
        if (_collectables) _totalGems = _collectables->RankPodium(static_cast<float>(m));
        // On the right _scorus still holds the base gems, so the result is just the podium's
        // extra. With 50 gems in first place it is 3 * 50 - 50 = 100; in third place it is 0.
        _scorus = m * _scorus - _valueTMP;
        // Marks a win whose level counters are not saved yet. EndLevelPending reports it until
        // LaunchEndLevel has run; battle races leave it unset.
        _wonPending = true;
    }
    if (txtMuch && _collectables) txtMuch->text = std::to_string(Truncate(_collectables->score));

    if (_cm) _cm->Over(true);
    once = false;
    if (_endManager) _endManager->DonutPlayersManager();
    KFAnalytics::NewProgressionEvent(LevelStatus::Complete, "Level " + std::to_string(_level), "",
                                     -1);
    StartRoutine(PassiveAds(2.25f, Battle::BattleOn ? "EndBattle" : "End"));
}

// The placement is taken by value because the coroutine keeps its own copy across the wait; a
// reference could dangle by the time the ad is requested.
eng::Routine WinOrDead::PassiveAds(float secs, std::string placement) {
    if (placement == "EndBattle" && battleBoard) battleBoard->NextRound(players);
    // The limit mirrors CheckKeysGame: with three keys or more the treasure panel comes next, so
    // this step is left out.
    if (_collectables && _collectables->GetKeys() <= 2 && !EndLevelAB)
        _collectables->NoThanksEndGame();
    co_await eng::WaitSeconds{secs};
    // The ad may answer after this component has gone, so the callback holds a Ref and tests it
    // instead of using a bare this pointer.
    auto self = eng::Ref<WinOrDead>(this);
    if (GameManager::GorskAds) {
        GameManager::GorskAds->LaunchInterstitial(placement, [self] {
            if (self) self->LaunchEndLevel();
        });
    } else {
        LaunchEndLevel();
    }
}

// Moves the saved progress on by one level and one course, then opens the next panel. The
// _endLevelOnce guard keeps a repeated ad answer from advancing the counters twice.
void WinOrDead::LaunchEndLevel() {
    if (!_endLevelOnce) return;
    _endLevelOnce = false;
    eng::Haptics::Light();
    eng::Audio::Play("win");
    if (GameManager::Lvl) GameManager::Lvl->IncrementLevel(1);
    if (GameManager::LvlPattern) GameManager::LvlPattern->IncrementPattern(1);
    // The counters must be on disk before any reload.
    eng::Prefs::Save();
    _wonPending = false;
    GameManager::Over = true;
    CheckKeysGame();
}

// Tells a caller that reloading now would lose something: a battle result still on the board, or a
// win whose counters have not been advanced.
bool WinOrDead::EndLevelPending() const {
    // A battle race's result must be seen before the payout reloads the scene.
    if (Battle::BattleOn && battleBoard && battleBoard->HoldsReload()) return true;
    return _wonPending && _endLevelOnce;
}

void WinOrDead::CheckKeysGame() {
    if (GameManager::GorskAds) GameManager::GorskAds->LaunchInterstitial("End", nullptr);
    // The treasure takes precedence over the win panel. With two keys or fewer and EndLevelAB off,
    // neither is shown here.
    if (_collectables && _collectables->GetKeys() > 2) {
        SetActive(treasure, true);
    } else if (EndLevelAB) {
        SetActive(win, true);
    }
    if (GameManager::GorskAds) GameManager::GorskAds->stoptime = true;
}

// Shows the defeat panel in one of two layouts: water picks the fall version and stops the camera,
// otherwise the camera turns to the given transform. The defeat stays open until Revived or
// YouReallyLose settles it.
void WinOrDead::YouLose(int, eng::Transform& trans, bool water, bool podium) {
    if (!once) return;
    outcomes.push_back("lose:" + trans.gameObject().name());
    SetActive(HomeUI, false);
    DisableFps();
    SetActive(gemUitr, true);
    if (_collectables) _collectables->KeysAppear(true);
    StopAdTimer();
    if (_mb) _mb->SetEnabled(true);

    eng::Prefs::SetInt("LoseStrike", eng::Prefs::GetInt("LoseStrike", 1) + 1);

    once = false;
    SetActive(dead, true);
    eng::Audio::Play("lose");
    if (water) {
        SetActive(waterFallUi, true);
        SetActive(fourUI, false);
        GameManager::Falled();
        if (_cm) _cm->StopAll(nullptr);
        // A fall leaves here, so the camera retargeting and the Over assignment below apply to the
        // other defeats.
        return;
    }
    SetActive(fourUI, true);
    SetActive(waterFallUi, false);
    if (_cm) {
        _cm->target = &trans;
        _cm->Over(podium);
    }
    GameManager::Over = true;
}

void WinOrDead::Revived() {
    SetActive(dead, false);
    SetActive(HomeUI, true);
    if (_mb) _mb->SetEnabled(false);
    // Lets YouWin or YouLose accept an outcome again; without it the revived race could not end.
    once = true;
    GorskAds::StopInterTimer = false;
    // The race goes on: the standings are taken again at the next arrival, from where the
    // racers are by then, and the race is not over.
    _rankonce = true;
    GameManager::Over = false;
}

// Settles a defeat once per component. The first death makes the count 1, asks for an ad whose
// answer clears it, and reloads at once. If a second death comes before that answer, the count
// reaches 2 and the reload waits for the other ad's callback.
void WinOrDead::YouReallyLose() {
    if (!_deadLevelOnce) return;
    _deadLevelOnce = false;
    KFAnalytics::NewProgressionEvent(LevelStatus::Fail, "Level " + std::to_string(_level), "", -1);
    DeathNumber += 1;
    // Both callbacks only touch statics and the current scene's fade: safe after a reload.
    if (DeathNumber > 1) {
        if (GameManager::GorskAds)
            GameManager::GorskAds->LaunchInterstitial("TooManyDeath", &ReloadSceneWhenLose);
        else
            ReloadSceneWhenLose();
    } else {
        if (GameManager::GorskAds)
            GameManager::GorskAds->LaunchInterstitial("CloseTimeDeath", &DeathNumberReset);
        else
            DeathNumberReset();
        ReloadSceneWhenLose();
    }
}

void WinOrDead::ReloadSceneWhenLose() {
    // A count of 2 has done its work by now, so the next death starts again from 1.
    if (DeathNumber > 1) DeathNumber = 0;
    // The fade of the scene in force (a callback arriving after a reload finds that scene's).
    eng::Ref<FadeScene> fade =
        GameManager::Wod ? GameManager::Wod->fadeScene : eng::Ref<FadeScene>();
    if (!fade && GameManager::FadeSceneGo)
        fade.Reset(GameManager::FadeSceneGo->GetComponent<FadeScene>());
    if (!fade) return;
    fade->gameObject().SetActive(true);
    fade->ReloadFade();
}

void WinOrDead::DeathNumberReset() { DeathNumber = 0; }

// Pays a battle round by place and rolls the counter to the new total. Second place, for example,
// passes a factor of 5 together with the round's score.
void WinOrDead::AfterRound(int scorus, int place) {
    const int m = RoundFactor(place);
    _totalGems = _collectables ? _collectables->RoundWinner(static_cast<float>(m), scorus) : 0;
    if (NumberCounter) NumberCounter->SetValue(_totalGems);
}

void WinOrDead::ValueIncrement() {
    // In a battle AfterRound sets the counter, so this call must not overwrite it. Elsewhere the
    // roll goes to the base gems, before the podium factor.
    if (Battle::BattleOn) return;
    if (NumberCounter) NumberCounter->SetValue(_valueTMP);
}

void WinOrDead::PassiveMe(float secs) {
    // Both values are stored before the routine starts, so an intro cut short by a scene change
    // cannot skip them.
    eng::Prefs::SetInt("LeaderBoardPlace", leaderBoardPlace);
    eng::Prefs::SetInt("LeaderBoardScore", leaderBoardScore);
    StartRoutine(LeaderBoardIntro(secs));
}

eng::Routine WinOrDead::LeaderBoardIntro(float secs) {
    co_await eng::WaitSeconds{secs};
    if (_mb) _mb->SetEnabled(true);
    SetActive(star, true);
    SetActive(dimed, true);
    // A _scoreTmp of 3 waits 1.2 seconds, 2 waits 0.8 and 1 waits 0.4.
    co_await eng::WaitSeconds{static_cast<double>(_scoreTmp) / 2.5};
    // The star may have gone during the waits, so it is tested again before its transform is used.
    if (!star) co_return;
    auto& tweens = eng::Tweens(engine());
    tweens.Scale(star->transform(), glm::vec3(0.3f), 0.8f);
    // A local copy lets the completion callback work without capturing this component.
    auto board = leaderBoard;
    tweens.LocalMove(star->transform(), eng::Axis::Y, 535.0f, 0.8f).OnComplete([board] {
        if (board) board->StartRoll();
    });
}

void WinOrDead::ResetStatics() {
    NumberCounter = nullptr;
    DeathNumber = 0;
}

eng::Json WinOrDead::DescribeStatics() {
    return {{"DeathNumber", DeathNumber},
            {"NumberCounter",
             NumberCounter ? eng::Json(NumberCounter->gameObject().name()) : eng::Json(nullptr)}};
}

eng::Json WinOrDead::Describe() const {
    eng::Json names = eng::Json::array();
    // A missing racer is written as null and not skipped, so a position in the list still matches
    // the standing.
    for (const auto& p : players) names.push_back(p ? eng::Json(p->name()) : eng::Json(nullptr));
    return {{"players", names},
            {"place", place},
            {"once", once},
            {"EndLevelAB", EndLevelAB},
            {"endLevelPending", EndLevelPending()},
            {"_rankonce", _rankonce},
            {"_endLevelOnce", _endLevelOnce},
            {"_deadLevelOnce", _deadLevelOnce},
            {"_level", _level},
            {"_scorar", _scorar},
            {"_multiplicator", _multiplicator},
            {"_totalGems", _totalGems},
            {"_valueTMP", _valueTMP},
            {"_scorus", _scorus},
            {"_scoreTmp", _scoreTmp},
            {"leaderBoardPlace", leaderBoardPlace},
            {"leaderBoardScore", leaderBoardScore},
            {"outcomes", outcomes}};
}
