#pragma once
// The interface as the renderer draws it: every active root canvas in sorting order (then
// creation order), each element after its parent and before its children, in child order.
// Opacity groups multiply down their subtree; a non-interactable control is drawn dimmed and
// a pressed one darkened; a scrolling list clips its content to itself.
//
// Positions are screen pixels from the bottom-left corner, as fingers report them.
#include "engine/render/font.h"
#include "engine/render/glyph_atlas.h"
#include "engine/render/sprite_batch.h"

namespace eng {

class Engine;

void BuildInterface(Engine& engine, GlyphAtlas& atlas, FontLibrary& fonts, SpriteBatch& out);

}  // namespace eng
