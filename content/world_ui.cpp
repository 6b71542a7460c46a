#include "content/game_ui.h"

namespace content {

void BuildWorlds(GameSceneUi&) {}

}  // namespace content
