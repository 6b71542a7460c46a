/*
 * Counts the requests for the roll; Describe reports the running count.
 */
#include "game/battle/LeaderBoard.h"

void LeaderBoard::StartRoll() { ++rolls; }
