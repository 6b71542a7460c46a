#include "engine/render/sprite_set.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <span>

#include <glm/glm.hpp>

namespace eng {
namespace {

using Field = std::function<float(glm::vec2)>;  // signed distance in the unit square's units

float Box(glm::vec2 p, glm::vec2 half, float radius) {
    const glm::vec2 q = glm::abs(p) - half + glm::vec2(radius);
    return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

float Polygon(glm::vec2 p, std::span<const glm::vec2> v) {
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1.0f;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const glm::vec2 e = v[j] - v[i], w = p - v[i];
        const glm::vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

std::vector<glm::vec2> Star(int points, float outer, float inner) {
    std::vector<glm::vec2> v;
    for (int i = 0; i < points * 2; ++i) {
        const float a = std::numbers::pi_v<float> / 2.0f + std::numbers::pi_v<float> *
                                                               static_cast<float>(i) /
                                                               static_cast<float>(points);
        const float r = i % 2 == 0 ? outer : inner;
        v.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    return v;
}

struct Layer {
    Field field;
    glm::vec4 color;
};

// Paints layers bottom to top into a size x size image, each edge smoothed over a pixel.
SpriteImage Paint(int size, std::span<const Layer> layers, int border = 0) {
    SpriteImage img;
    img.width = img.height = size;
    img.border = border;
    img.rgba.assign(static_cast<std::size_t>(size * size * 4), 0);
    const float px = 2.0f / static_cast<float>(size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Unit square from -1 to 1, y up.
            const glm::vec2 p((static_cast<float>(x) + 0.5f) * px - 1.0f,
                              1.0f - (static_cast<float>(y) + 0.5f) * px);
            glm::vec4 c(0.0f);
            for (const Layer& l : layers) {
                const float cover = std::clamp(0.5f - l.field(p) / px, 0.0f, 1.0f) * l.color.a;
                // "Over" in premultiplied terms, written back straight.
                const float a = cover + c.a * (1.0f - cover);
                const glm::vec3 rgb =
                    a > 0.0f
                        ? (glm::vec3(l.color) * cover + glm::vec3(c) * c.a * (1.0f - cover)) / a
                        : glm::vec3(0.0f);
                c = glm::vec4(rgb, a);
            }
            const std::size_t o = static_cast<std::size_t>((y * size + x) * 4);
            for (int k = 0; k < 4; ++k) {
                img.rgba[o + static_cast<std::size_t>(k)] =
                    static_cast<std::uint8_t>(std::lround(std::clamp(c[k], 0.0f, 1.0f) * 255.0f));
            }
        }
    }
    return img;
}

constexpr glm::vec4 kWhite{1, 1, 1, 1};
constexpr glm::vec4 kGold{1.0f, 0.78f, 0.15f, 1};
constexpr glm::vec4 kDarkGold{0.8f, 0.5f, 0.05f, 1};
constexpr glm::vec4 kYellow{1.0f, 0.93f, 0.2f, 1};
constexpr glm::vec4 kOutline{0.15f, 0.1f, 0.2f, 1};

// A shape with a dark rim, as the icons are drawn.
std::array<Layer, 2> Rimmed(Field f, glm::vec4 fill, float rim = 0.08f) {
    return {Layer{[f, rim](glm::vec2 p) { return f(p) - rim; }, kOutline},
            Layer{std::move(f), fill}};
}

std::optional<SpriteImage> Draw(std::string_view name) {
    if (name == "Circle") {
        const Layer l[] = {{[](glm::vec2 p) { return glm::length(p) - 0.98f; }, kWhite}};
        return Paint(128, l);
    }
    if (name == "Ring") {
        const Layer l[] = {
            {[](glm::vec2 p) { return std::abs(glm::length(p) - 0.85f) - 0.12f; }, kWhite}};
        return Paint(128, l);
    }
    if (name == "RoundedRect") {
        const Layer l[] = {{[](glm::vec2 p) { return Box(p, {0.98f, 0.98f}, 0.6f); }, kWhite}};
        return Paint(96, l, 36);
    }
    if (name == "Square") {
        const Layer l[] = {{[](glm::vec2 p) { return Box(p, {1.0f, 1.0f}, 0.0f) - 0.1f; }, kWhite}};
        return Paint(16, l);
    }
    if (name == "Particle") {
        // A soft dot: the alpha falls off smoothly to the edge.
        SpriteImage img;
        img.width = img.height = 64;
        img.rgba.assign(64 * 64 * 4, 255);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                const float r = std::hypot((static_cast<float>(x) + 0.5f) / 32.0f - 1.0f,
                                           (static_cast<float>(y) + 0.5f) / 32.0f - 1.0f);
                const float a = std::clamp(1.0f - r, 0.0f, 1.0f);
                img.rgba[static_cast<std::size_t>((y * 64 + x) * 4 + 3)] =
                    static_cast<std::uint8_t>(std::lround(a * a * (3.0f - 2.0f * a) * 255.0f));
            }
        }
        return img;
    }
    if (name == "Check") {
        static const glm::vec2 v[] = {{-0.85f, 0.05f}, {-0.55f, 0.35f}, {-0.2f, 0.0f},
                                      {0.6f, 0.8f},    {0.9f, 0.5f},    {-0.2f, -0.6f}};
        const Layer l[] = {{[](glm::vec2 p) { return Polygon(p, v); }, kWhite}};
        return Paint(96, l);
    }
    if (name == "Triangle") {
        static const glm::vec2 v[] = {{0.0f, 0.9f}, {-0.9f, -0.7f}, {0.9f, -0.7f}};
        const Layer l[] = {{[](glm::vec2 p) { return Polygon(p, v); }, kWhite}};
        return Paint(96, l);
    }
    if (name == "Arrow") {
        static const glm::vec2 v[] = {{-0.8f, 0.25f}, {0.1f, 0.25f},  {0.1f, 0.7f},   {0.9f, 0.0f},
                                      {0.1f, -0.7f},  {0.1f, -0.25f}, {-0.8f, -0.25f}};
        const Layer l[] = {{[](glm::vec2 p) { return Polygon(p, v); }, kWhite}};
        return Paint(96, l);
    }
    if (name == "Star") {
        static const auto v = Star(5, 0.9f, 0.4f);
        const auto l = Rimmed([](glm::vec2 p) { return Polygon(p, v); }, kYellow);
        return Paint(96, l);
    }
    if (name == "Bolt") {
        static const glm::vec2 v[] = {{0.25f, 0.95f},  {-0.6f, -0.1f}, {-0.05f, -0.1f},
                                      {-0.3f, -0.95f}, {0.6f, 0.15f},  {0.05f, 0.15f}};
        const auto l = Rimmed([](glm::vec2 p) { return Polygon(p, v); }, kYellow);
        return Paint(96, l);
    }
    if (name == "Gem") {
        static const glm::vec2 v[] = {
            {-0.5f, 0.6f}, {0.5f, 0.6f}, {0.9f, 0.15f}, {0.0f, -0.85f}, {-0.9f, 0.15f}};
        const auto l = Rimmed([](glm::vec2 p) { return Polygon(p, v); }, {0.3f, 0.85f, 1.0f, 1});
        return Paint(96, l);
    }
    if (name == "Coin") {
        const Layer l[] = {{[](glm::vec2 p) { return glm::length(p) - 0.92f; }, kOutline},
                           {[](glm::vec2 p) { return glm::length(p) - 0.84f; }, kDarkGold},
                           {[](glm::vec2 p) { return glm::length(p) - 0.62f; }, kGold}};
        return Paint(96, l);
    }
    if (name == "Heart") {
        auto heart = [](glm::vec2 p) {
            const float a = glm::length(p - glm::vec2(-0.42f, 0.3f)) - 0.45f;
            const float b = glm::length(p - glm::vec2(0.42f, 0.3f)) - 0.45f;
            static const glm::vec2 v[] = {{-0.84f, 0.18f}, {0.84f, 0.18f}, {0.0f, -0.85f}};
            return std::min({a, b, Polygon(p, v)});
        };
        const auto l = Rimmed(heart, {1.0f, 0.25f, 0.35f, 1});
        return Paint(96, l);
    }
    if (name == "Key") {
        auto key = [](glm::vec2 p) {
            const float ring = std::abs(glm::length(p - glm::vec2(-0.45f, 0.0f)) - 0.3f) - 0.12f;
            const float shaft = Box(p - glm::vec2(0.3f, 0.0f), {0.5f, 0.1f}, 0.02f);
            const float tooth = Box(p - glm::vec2(0.6f, -0.2f), {0.08f, 0.18f}, 0.02f);
            return std::min({ring, shaft, tooth});
        };
        const auto l = Rimmed(key, kGold, 0.07f);
        return Paint(96, l);
    }
    if (name == "Crown") {
        static const glm::vec2 v[] = {{-0.85f, -0.6f}, {0.85f, -0.6f}, {0.9f, 0.55f}, {0.45f, 0.0f},
                                      {0.0f, 0.7f},    {-0.45f, 0.0f}, {-0.9f, 0.55f}};
        const auto l = Rimmed([](glm::vec2 p) { return Polygon(p, v); }, kGold);
        return Paint(96, l);
    }
    return std::nullopt;
}

constexpr std::string_view kNames[] = {"Circle", "Ring",     "RoundedRect", "Square", "Particle",
                                       "Check",  "Triangle", "Arrow",       "Star",   "Bolt",
                                       "Gem",    "Coin",     "Heart",       "Key",    "Crown"};

// The text sprite set: sprite 12 is the speed bolt of the racers' name banners.
constexpr std::string_view kTextSpriteNames[SpriteSet::kTextSprites] = {
    "Star",   "Heart",    "Gem",  "Coin",   "Key",  "Crown", "Check", "Arrow",
    "Circle", "Triangle", "Ring", "Square", "Bolt", "Star",  "Gem",   "Coin"};

}  // namespace

std::optional<SpriteImage> SpriteSet::Make(std::string_view name) { return Draw(name); }

bool SpriteSet::Has(std::string_view name) {
    return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

std::string SpriteSet::TextSpriteName(int index) {
    const int n = kTextSprites;
    return std::string(kTextSpriteNames[static_cast<std::size_t>(((index % n) + n) % n)]);
}

std::vector<std::string_view> SpriteSet::Names() { return {std::begin(kNames), std::end(kNames)}; }

}  // namespace eng
