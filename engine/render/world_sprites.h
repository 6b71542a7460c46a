#pragma once
// The blended things of the world a camera sees, farthest first: 3D texts and particle
// billboards (each particle a square facing the camera). Positions are world space.
#include "engine/render/font.h"
#include "engine/render/glyph_atlas.h"
#include "engine/render/sprite_batch.h"

namespace eng {

class Engine;
class Camera;

void BuildWorldSprites(Engine& engine, const Camera& camera, GlyphAtlas& atlas, FontLibrary& fonts,
                       SpriteBatch& out);

}  // namespace eng
