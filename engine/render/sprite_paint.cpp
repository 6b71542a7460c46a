/*
 * Each pixel's centre is mapped into the unit square, every layer's distance there is turned into
 * a coverage, and the layers are blended in order into 8-bit RGBA. The shape functions supply
 * those distances, and Rimmed pairs two layers that share one shape.
 */
#include "engine/render/sprite_paint.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace eng::paint {

float Box(glm::vec2 p, glm::vec2 half, float radius) {
    // q is measured from the corner of the box shrunk by the radius. With half 0.5, radius 0.1 and
    // p (0.7, 0), q is (0.3, -0.4) and the result is 0.3 + 0 - 0.1 = 0.2; at the centre it is
    // -0.5.
    const glm::vec2 q = glm::abs(p) - half + glm::vec2(radius);
    return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

float Polygon(glm::vec2 p, std::span<const glm::vec2> v) {
    if (v.empty()) return std::numeric_limits<float>::max();  // nothing is inside no polygon
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1.0f;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const glm::vec2 e = v[j] - v[i], w = p - v[i];
        // Clamping the projection keeps the nearest point on the edge itself, not on its endless
        // line. Distances stay squared until the single root at the end.
        const glm::vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        // Each edge that crosses a ray from p flips the sign. One end is tested with >= and the
        // other with <, so a vertex at p's height is not counted for both of its edges.
        const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

std::vector<glm::vec2> Star(int points, float outer, float inner) {
    std::vector<glm::vec2> v;
    for (int i = 0; i < points * 2; ++i) {
        // Five points step by 36 degrees: an outer tip at 90, an inner corner at 126, and so on.
        // Zero points give an empty list.
        const float a = std::numbers::pi_v<float> / 2.0f + std::numbers::pi_v<float> *
                                                               static_cast<float>(i) /
                                                               static_cast<float>(points);
        const float r = i % 2 == 0 ? outer : inner;
        v.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    return v;
}

SpriteImage Paint(int size, std::span<const Layer> layers, int border) {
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
                // Coverage is 0.5 on the edge and reaches 1 half a pixel inside and 0 half a pixel
                // outside, whatever the image size.
                const float cover = std::clamp(0.5f - l.field(p) / px, 0.0f, 1.0f) * l.color.a;
                // "Over" in premultiplied terms, written back straight.
                const float a = cover + c.a * (1.0f - cover);
                // Dividing by a returns to straight alpha, so a of zero needs its own case.
                // Half-covered red over opaque blue gives a = 1 and (0.5, 0, 0.5).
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

std::array<Layer, 2> Rimmed(Field shape, glm::vec4 fill, glm::vec4 rimColor, float rim) {
    // The rim comes first so that the fill covers its middle. Braced initialisers run left to
    // right, so the lambda has copied the shape before the next line moves it.
    return {Layer{[shape, rim](glm::vec2 p) { return shape(p) - rim; }, rimColor},
            Layer{std::move(shape), fill}};
}

}  // namespace eng::paint
