#include "content/game_ui.h"

namespace content {

void BuildOutcomeUi(GameSceneUi&) {}

}  // namespace content
