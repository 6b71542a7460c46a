#pragma once
// The sprite set: named sprites drawn by code when first asked for. Whoever sets up the engine
// registers a maker per name, and the text sprite set, the list of names rich text shows inline
// with <sprite=N>. An image naming a sprite the set does not have draws a plain quad.
#include <cstdint>
#include <functional>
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

using SpriteMaker = std::function<SpriteImage()>;

class SpriteSet {
public:
    // Registering a name again replaces its maker (setting up is idempotent). An empty name
    // or an empty maker is refused with an error log.
    static void Register(const std::string& name, SpriteMaker maker);
    // The sprites of <sprite=N>, in order; N wraps around the list.
    static void SetTextSprites(std::vector<std::string> names);

    // The named sprite, or nothing for a name the set does not have. A maker whose image does
    // not match its size draws nothing (error log).
    static std::optional<SpriteImage> Make(std::string_view name);
    static bool Has(std::string_view name);
    // The name of sprite N of the text sprite set; empty while no text sprites are set.
    static std::string TextSpriteName(int index);
    static int TextSpriteCount();
    // The registered names, in the order they were first registered.
    static std::vector<std::string> Names();

    // Forgets every sprite and the text sprite set. Registered with the process state on the
    // first registration, so a process reset starts from an empty set.
    static void ResetStatics();
};

}  // namespace eng
