#pragma once
// The game's templates: racers, rings, dropped rings, their bursts, floors and the death
// volume. Each template lives for the process (pools know templates by address).
#include <string>

#include <glm/glm.hpp>

#include "engine/core/prefab.h"

namespace eng {
class Engine;
class GameObject;
}  // namespace eng

namespace content {

const eng::Prefab& PlayerRacerPrefab();
const eng::Prefab& BotRacerPrefab(int botIndex);  // 0 "Ennemy", 1 "Ennemy1", 2 "Ennemy2"
const eng::Prefab& RingPrefab();
const eng::Prefab& RainbowRingPrefab();
const eng::Prefab& DroppedRingPrefab();
const eng::Prefab& RingBurstPrefab();
const eng::Prefab& RainbowBurstPrefab();
const eng::Prefab& GemBurstPrefab();

// Names the game's layers and sets which of them meet.
void SetUpLayers(eng::Engine& engine);

// A platform: a solid floor tagged "Sol" whose top face is at the object's y, with its
// platform component and its respawn point (first child) above its centre.
eng::GameObject& MakePlatform(eng::Engine& engine, const std::string& name, glm::vec3 center,
                              glm::vec3 size);
// A group of `count` rings in rows on a platform.
eng::GameObject& MakeRingGroup(eng::Engine& engine, eng::GameObject& platform,
                               const std::string& name, glm::vec3 center, int count, int chooseone,
                               bool plat1);
// The death volume under the course.
eng::GameObject& MakeDeathVolume(eng::Engine& engine, glm::vec3 center, glm::vec3 size);

}  // namespace content
