/*
 * Hands the engine's process state eight entries, each a text key with the function that puts a
 * class's statics back and the function that describes them as JSON. Only function addresses are
 * passed, so nothing is reset or read during registration.
 */
#include "game/flow/GameStatics.h"

#include "engine/base/process_state.h"
#include "game/ads/GorskAds.h"
#include "game/battle/Battle.h"
#include "game/battle/StartBattle.h"
#include "game/economy/TreasureHuntGameController.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/LevelPattern.h"
#include "game/outcome/WinOrDead.h"

namespace game {

void RegisterProcessState() {
    // A class that gains statics needs its own call here with both functions; until then this
    // registration leaves its values out of the reset and the report.
    eng::ProcessState::Register("GameManager", &GameManager::ResetStatics,
                                &GameManager::DescribeStatics);
    eng::ProcessState::Register("LevelPattern", &LevelPattern::ResetStatics,
                                &LevelPattern::DescribeStatics);
    eng::ProcessState::Register("Battle", &Battle::ResetStatics, &Battle::DescribeStatics);
    eng::ProcessState::Register("LevelManager", &LevelManager::ResetStatics,
                                &LevelManager::DescribeStatics);
    eng::ProcessState::Register("GorskAds", &GorskAds::ResetStatics, &GorskAds::DescribeStatics);
    eng::ProcessState::Register("WinOrDead", &WinOrDead::ResetStatics, &WinOrDead::DescribeStatics);
    eng::ProcessState::Register("StartBattle", &StartBattle::ResetStatics,
                                &StartBattle::DescribeStatics);
    eng::ProcessState::Register("TreasureHunt.GameController",
                                &TreasureHunt::GameController::ResetStatics,
                                &TreasureHunt::GameController::DescribeStatics);
}

}  // namespace game
