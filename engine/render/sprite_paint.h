#pragma once
// Painting sprites in code: shapes as signed distance fields over the unit square (-1 to 1,
// y up), painted in layers with each edge smoothed over a pixel. Negative distances are inside.
#include <array>
#include <functional>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/sprite_set.h"

namespace eng::paint {

// Signed distance in the unit square's units.
using Field = std::function<float(glm::vec2)>;

// A box of half extents `half` centred on the origin, its corners rounded by `radius`.
float Box(glm::vec2 p, glm::vec2 half, float radius);
// A closed polygon (either winding); no vertices is empty everywhere.
float Polygon(glm::vec2 p, std::span<const glm::vec2> v);
// The vertices of a star of `points` tips, the first pointing up, alternating between the
// outer and the inner radius.
std::vector<glm::vec2> Star(int points, float outer, float inner);

struct Layer {
    Field field;
    glm::vec4 color;  // straight alpha
};

// Paints the layers bottom to top into a size x size image; `border` is the sliced border the
// image keeps unstretched.
SpriteImage Paint(int size, std::span<const Layer> layers, int border = 0);

// A shape over a rim of `rimColor` that reaches `rim` beyond its edge: two layers to paint.
std::array<Layer, 2> Rimmed(Field shape, glm::vec4 fill, glm::vec4 rimColor, float rim);

}  // namespace eng::paint
