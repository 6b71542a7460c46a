#pragma once
// The game's sprite set, drawn by code: plain shapes the interface tints (circles, rings,
// rounded panels, check marks, the particle dot) and coloured icons, which rich text shows
// inline with <sprite=N>. An image naming a sprite the set does not have draws a plain quad.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct SpriteImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // rows from the top
    int border = 0;  // pixels of each edge kept unstretched when drawn sliced (0: none)
};

class SpriteSet {
public:
    static constexpr int kTextSprites = 16;

    // The named sprite, or nothing for a name the set does not have.
    static std::optional<SpriteImage> Make(std::string_view name);
    static bool Has(std::string_view name);
    // The name of sprite N of the text sprite set (N wraps around the set).
    static std::string TextSpriteName(int index);
    static std::vector<std::string_view> Names();
};

}  // namespace eng
