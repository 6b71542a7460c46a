#pragma once
// The racer: a root carrying the racer components, whose first child is the body with its
// colour component. Bots add the bot brain.
#include <string>

#include "engine/core/prefab.h"

namespace content {

eng::Prefab RacerPrefab(const std::string& name, const std::string& tag, bool bot);

}  // namespace content
