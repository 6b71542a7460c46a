#pragma once
// RGBA8 colours, and the float colours derived colours are computed on.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

namespace eng {

struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Color32&) const = default;

    glm::vec4 ToFloat() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
    // Clamped to 0..1 per channel, times 255, rounded.
    static Color32 FromFloat(const glm::vec4& c) {
        auto ch = [](float v) {
            return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
        };
        return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
    }
};

inline nlohmann::ordered_json ToJson(const Color32& c) { return {c.r, c.g, c.b, c.a}; }

}  // namespace eng
