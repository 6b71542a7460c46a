/*
 * Keeps the win counters and world index in the prefs and draws them as two pictures and two
 * steps. Awake loads them and switches on the current world; DonutPlayersManager advances the
 * counters, redraws through FullBackground and moves to the next world. Both of the latter do
 * nothing while a battle is on.
 */
#include "game/outcome/DonutPattern.h"

#include "engine/core/game_object.h"
#include "engine/platform/prefs.h"
#include "engine/ui/image.h"
#include "game/battle/Battle.h"

void DonutPattern::Awake() {
    _bonus = eng::Prefs::GetInt("bonus", 0);
    _fill = eng::Prefs::GetInt("Fill", 0);
    _donutPlayers = eng::Prefs::GetInt("DonutPlayers", 0);
    _backgroundInt = eng::Prefs::GetInt("Background", 0);
    // Writing the values straight back creates any missing key with 0.
    eng::Prefs::SetInt("bonus", _bonus);
    eng::Prefs::SetInt("Fill", _fill);
    eng::Prefs::SetInt("DonutPlayers", _donutPlayers);
    eng::Prefs::SetInt("Background", _backgroundInt);
    // A saved world beyond this scene's worlds (a build with fewer of them) wraps around.
    const int n = static_cast<int>(background.size());
    if (n > 0) {
        _backgroundInt = EndManager::Wrap(_backgroundInt, n);
        if (auto& go = background[static_cast<std::size_t>(_backgroundInt)]) go->SetActive(true);
    }
}

void DonutPattern::DonutPlayersManager() {
    if (Battle::BattleOn) return;
    EndManager::AdvanceWinCounters(_bonus, _noBonus, _fill, _donutPlayers);
    // This has to come before the index moves, since the pictures are chosen from the world just
    // played.
    FullBackground();
    const int n = static_cast<int>(background.size());
    // With 5 worlds, 3 becomes 4 and 4 becomes 0; an empty list gives 0 too.
    _backgroundInt = _backgroundInt < n - 1 ? _backgroundInt + 1 : 0;
    eng::Prefs::SetInt("Background", _backgroundInt);
}

void DonutPattern::FullBackground() {
    if (Battle::BattleOn) return;
    // This is more than a redraw: each call outside battle adds a bonus and saves it, unless
    // _noBonus is set.
    if (!_noBonus) ++_bonus;
    eng::Prefs::SetInt("bonus", _bonus);
    const int n = static_cast<int>(backImg.size());
    if (n > 0) {
        const int here = EndManager::Wrap(_backgroundInt, n);
        // With 5 worlds, index 2 shows 4 as the later one, and 3 would reach 5, so it shows 0. The
        // result is wrapped again below because backImg can differ in length from background.
        const int later =
            _backgroundInt + 2 < static_cast<int>(background.size()) ? _backgroundInt + 2 : 0;
        if (map1) EndManager::ShowPicture(*map1, backImg[static_cast<std::size_t>(here)]);
        if (map2)
            EndManager::ShowPicture(*map2,
                                    backImg[static_cast<std::size_t>(EndManager::Wrap(later, n))]);
    }
    if (_fill >= 1 && fill1) fill1->sprite = full;
    if (_fill >= 2) {
        if (fill2) fill2->sprite = full;
        // The second step restarts the saved count at once, while both sprites stay full on
        // screen.
        _fill = 0;
        eng::Prefs::SetInt("Fill", 0);
    }
}

eng::Json DonutPattern::Describe() const {
    return {{"_fill", _fill},
            {"_bonus", _bonus},
            {"_donutPlayers", _donutPlayers},
            {"_backgroundInt", _backgroundInt},
            {"_noBonus", _noBonus}};
}
