/*
 * Describes a racer as a prefab whose callback holds its own copies of the tag and the bot flag,
 * so it can run after the caller's strings are gone.
 */
#include "content/racer_prefab.h"

#include "engine/core/game_object.h"
#include "game/bots/BotScript.h"
#include "game/racers/PlayerMovement.h"
#include "game/rings/PlayerColor.h"

namespace content {

eng::Prefab RacerPrefab(const std::string& name, const std::string& tag, bool bot) {
    return {name, [tag, bot](eng::GameObject& root) {
                root.SetTag(tag);
                root.AddComponent<PlayerMovement>();
                if (bot) root.AddComponent<BotScript>();
                auto& body = root.AddChild("Body");
                body.AddComponent<PlayerColor>();
            }};
}

}  // namespace content
