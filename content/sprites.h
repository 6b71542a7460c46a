#pragma once
// The game's sprites, drawn by code: plain shapes the interface tints (circles, rings, rounded
// panels, check marks, the particle dot) and the coloured icons of the text sprite set, which
// rich text shows inline with <sprite=N> (sprite 12 is the speed bolt of the racers' banners).
#include <string_view>
#include <vector>

namespace content {

// Registers every sprite and the text sprite set with the engine's sprite set (idempotent).
void RegisterSprites();

// The game's sprite names and its text sprite set, in order.
const std::vector<std::string_view>& SpriteNames();
const std::vector<std::string_view>& TextSpriteNames();

}  // namespace content
