/*
 * Hands a world text's fields to the layout code in font points, then moves the result so the
 * object sits at the centre of its box. The enable, disable and destroy callbacks keep the
 * component's entry in the engine's render registry.
 */
#include "engine/render/text_mesh.h"

#include "engine/core/component.h"
#include "engine/render/render_registry.h"

namespace eng {

TextStyle TextMesh::Style() const {
    TextStyle s;
    s.fontSize = fontSize;
    s.autoSize = enableAutoSizing;
    s.fontSizeMin = fontSizeMin;
    s.fontSizeMax = fontSizeMax;
    s.align = alignment;
    s.verticalAlign = verticalAlignment;
    s.wrap = wordWrapping;
    // The default 20 by 5 world units become a 200 by 50 point box.
    s.box = rectSize / kUnitsPerPoint;
    s.color = color;
    return s;
}

TextLayout TextMesh::Layout(const Font& f) const {
    TextLayout layout = LayoutText(f, text, Style());
    // The box is centred on the object.
    const glm::vec2 half = rectSize / kUnitsPerPoint * 0.5f;
    // An unbounded side of 0 shifts by 0.
    for (PlacedGlyph& g : layout.glyphs) g.origin -= half;
    return layout;
}

void TextMesh::OnEnable() { RenderRegistry::Of(engine()).texts.Add(*this); }

void TextMesh::OnDisable() {
    if (auto* r = RenderRegistry::Find(engine())) r->texts.Remove(*this);
}

void TextMesh::OnDestroy() {
    if (auto* r = RenderRegistry::Find(engine())) r->texts.Forget(*this);
}

}  // namespace eng
