#pragma once
// The game's sprites, drawn by code: plain shapes the interface tints (circles, rings, rounded
// panels, check marks, the particle dot) and the coloured icons of the text sprite set, which
// rich text shows inline with <sprite=N> (sprite 12 is the speed bolt of the racers' banners).
#include <string_view>
#include <vector>

namespace content {

// Registers every sprite and the text sprite set with the engine's sprite set (idempotent).
// The first image asked of each sprite is the one PrepareSprites painted, if it did.
void RegisterSprites();
// Starts painting every sprite on a worker thread, so that a program can do it while it opens
// its window (the game does, before its first frames need them); once per process.
void PrepareSprites();

// The game's sprite names and its text sprite set, in order.
const std::vector<std::string_view>& SpriteNames();
const std::vector<std::string_view>& TextSpriteNames();

}  // namespace content
