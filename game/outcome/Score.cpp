#include "game/outcome/Score.h"

void Score::RankOver() { ++rank_over_calls_; }
