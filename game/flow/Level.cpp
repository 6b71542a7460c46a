#include "game/flow/Level.h"

#include "engine/platform/prefs.h"

void Level::Awake() { level = eng::Prefs::HasKey("level") ? eng::Prefs::GetInt("level") : 1; }
