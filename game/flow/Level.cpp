/*
 * Loads the saved level number, or stores 1 for a new player, and keeps the saved value in step
 * with each advance.
 */
#include "game/flow/Level.h"

#include <string>

#include "engine/platform/prefs.h"
#include "game/battle/Battle.h"
#include "game/flow/GameManager.h"

void Level::Awake() {
    level = 1;
    if (eng::Prefs::HasKey("level")) {
        level = eng::Prefs::GetInt("level");
    } else {
        _newMember = true;
        eng::Prefs::SetInt("level", 1);
    }
    DisplayLevel(level);
}

void Level::Start() { GameManager::AbTestOver(); }

// Shows the level just finished before advancing: from 4 with a step of 1, the text reads 4 while
// 5 is saved. Battles leave the counter untouched.
void Level::IncrementLevel(int incrementBy) {
    if (Battle::BattleOn) return;
    DisplayLevel(level);
    level += incrementBy;
    eng::Prefs::SetInt("level", level);
}

void Level::DisplayLevel(int number) {
    if (tmPro2) tmPro2->text = "Level  " + std::to_string(number);
}

eng::Json Level::Describe() const {
    return {{"level", level},
            {"_newMember", _newMember},
            {"text", tmPro2 ? eng::Json(tmPro2->text) : eng::Json(nullptr)}};
}
