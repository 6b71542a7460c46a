#pragma once
// Sprites for the renderer's tests: the engine ships none, whoever sets it up registers them.
#include <cstdint>
#include <string>

#include "engine/render/sprite_set.h"

namespace test_sprites {

// A size x size sprite of one colour, opaque, with `border` pixels kept when sliced.
inline eng::SpriteImage Solid(int size, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                              int border = 0) {
    eng::SpriteImage img;
    img.width = img.height = size;
    img.border = border;
    for (int i = 0; i < size * size; ++i) img.rgba.insert(img.rgba.end(), {r, g, b, 255});
    return img;
}

// "Red" (8 px), "Panel" (32 px, a 10 px sliced border) and a text sprite set of the two,
// so <sprite=1> is the panel.
inline void Register() {
    eng::SpriteSet::Register("Red", [] { return Solid(8, 255, 0, 0); });
    eng::SpriteSet::Register("Panel", [] { return Solid(32, 255, 255, 255, 10); });
    eng::SpriteSet::SetTextSprites({"Red", "Panel"});
}

}  // namespace test_sprites
