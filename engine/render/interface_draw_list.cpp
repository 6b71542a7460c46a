/*
 * Turns the enabled canvases into an ordered list of textured triangles for the renderer.
 * BuildInterface sorts the root canvases and a Builder walks each one's object tree, parents
 * before children, so that later elements cover earlier ones. Opacity, clip and turn are passed
 * down the walk by value, so a change made for one branch does not reach its siblings. Each
 * element's images and texts are laid out upright in screen pixels, and its new vertices are
 * turned before its children add theirs. Pictures and glyphs come from the atlas, except raw
 * images with a texture of their own.
 */
#include "engine/render/interface_draw_list.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/engine.h"
#include "engine/render/text_quads.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace eng {
namespace {

// Tints multiply the element's colour, so a disabled control also loses half its opacity.
constexpr glm::vec4 kDisabledTint{0.78f, 0.78f, 0.78f, 0.5f};
constexpr glm::vec4 kPressedTint{0.78f, 0.78f, 0.78f, 1.0f};

// No value means unclipped. Rectangles that do not meet give a zero size, not a negative one:
// spans 0 to 100 and 150 to 200 give x = 150 and width 0, which keeps everything further down
// clipped away.
std::optional<ScreenRect> Intersect(const std::optional<ScreenRect>& a, const ScreenRect& b) {
    if (!a) return b;
    const float x0 = std::max(a->x, b.x), y0 = std::max(a->y, b.y);
    const float x1 = std::min(a->x + a->width, b.x + b.width),
                y1 = std::min(a->y + a->height, b.y + b.height);
    return ScreenRect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Walks one canvas tree at a time and appends to a shared batch. The two scale members are working
// state: Canvas sets one for each root and Visit sets the other for each element, so the drawing
// methods are only valid when called from within that walk.
class Builder {
public:
    Builder(Engine& engine, GlyphAtlas& atlas, FontLibrary& fonts, SpriteBatch& out)
        : atlas_(atlas), fonts_(fonts), out_(out), events_(engine.GetSystem<ui::EventSystem>()) {}

    void Canvas(GameObject& root) {
        const auto* canvas = root.GetComponent<ui::Canvas>();
        scale_ = canvas ? canvas->ScaleFactor() : 1.0f;
        Visit(root, 1.0f, std::nullopt, std::nullopt);
    }

private:
    // The turn of an element in the screen's plane: its rotation about the view axis. Layout
    // stays upright (rectangles, hit areas and clips are laid out unturned); what is drawn of
    // the element and everything under it turns about its pivot.
    static std::optional<glm::mat3> Turned(const GameObject& o, const ui::RectTransform& rt,
                                           const ScreenRect& r,
                                           const std::optional<glm::mat3>& above) {
        // The angle is read from where the rotation sends the x axis, leaving out any tilt out of
        // the screen's plane.
        const glm::vec3 x = o.transform().LocalRotation() * glm::vec3(1.0f, 0.0f, 0.0f);
        const float angle = std::atan2(x.y, x.x);
        // An element that is not turned itself still follows its ancestors, and when none is
        // turned its vertices need no transform at all.
        if (std::abs(angle) < 1e-6f) return above;
        const glm::vec2 p(r.x + rt.pivot.x * r.width, r.y + rt.pivot.y * r.height);
        // The last column shifts the result so that the pivot stays in place. For a quarter turn
        // about (10, 0), c = 0 and s = 1 give a shift of (10, -10); the pivot rotates to (0, 10)
        // and the shift brings it back to (10, 0).
        const float c = std::cos(angle), s = std::sin(angle);
        // Columns: a turn by `angle` about p.
        const glm::mat3 turn(c, s, 0.0f, -s, c, 0.0f, p.x - c * p.x + s * p.y,
                             p.y - s * p.x - c * p.y, 1.0f);
        // The element's own turn applies first, then the one gathered from above.
        return above ? *above * turn : turn;
    }

    // An inactive object ends the walk for its whole subtree. An object without a RectTransform
    // draws nothing but still hands opacity, clip and turn on to its children.
    void Visit(GameObject& o, float alpha, std::optional<ScreenRect> clip,
               std::optional<glm::mat3> turn) {
        if (!o.ActiveInHierarchy()) return;
        // Opacity multiplies down the tree: a group at 0.5 inside another at 0.5 draws at 0.25.
        if (const auto* group = o.GetComponent<ui::CanvasGroup>())
            alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
        const auto* rt = o.GetComponent<ui::RectTransform>();
        // Marks where this element's vertices begin, so that the turn below leaves those of
        // earlier elements alone.
        const std::size_t firstVertex = out_.Vertices().size();
        if (rt && alpha > 0.0f) {
            const ScreenRect r = rt->ScreenRectPixels();
            turn = Turned(o, *rt, r, turn);
            const glm::vec2 lossy = rt->LossyScale();
            // The smaller axis is used so that borders and text keep their proportions under an
            // uneven scale; the absolute values allow for mirrored elements.
            elementScale_ = std::min(std::abs(lossy.x), std::abs(lossy.y));
            glm::vec4 tint(1.0f);
            // The tint reaches images and raw images but not texts, which receive only the
            // opacity. Being disabled takes precedence over being pressed.
            if (const auto* s = o.GetComponent<ui::Selectable>()) {
                if (!s->interactable)
                    tint = kDisabledTint;
                else if (events_ && events_->IsPressed(*s))
                    tint = kPressedTint;
            }
            for (const auto& c : o.Components()) {
                // Components draw in the order they sit on the object, so a later one covers an
                // earlier one.
                if (c->IsDestroyed() || !c->enabled()) continue;
                if (auto* image = dynamic_cast<ui::Image*>(c.get())) {
                    DrawImage(*image, r, image->color * tint * glm::vec4(1, 1, 1, alpha), clip);
                } else if (auto* raw = dynamic_cast<ui::RawImage*>(c.get())) {
                    DrawRaw(*raw, r, raw->color * tint * glm::vec4(1, 1, 1, alpha), clip);
                } else if (auto* text = dynamic_cast<ui::Text*>(c.get())) {
                    DrawText(*text, r, alpha, clip);
                }
            }
            // Done after the element's own drawing, so its background is clipped only by its
            // ancestors, while its children are also held inside its rectangle.
            if (const auto* scroll = o.GetComponent<ui::ScrollRect>();
                scroll && scroll->enabled() && scroll->clipsContent) {
                clip = Intersect(clip, r);
            }
        }
        // Must come before the children are visited: their turn already includes this one, and
        // turning their vertices here as well would apply it twice.
        if (turn) out_.TransformFrom(firstVertex, *turn);
        for (Transform* child : o.transform().Children())
            Visit(child->gameObject(), alpha, clip, turn);
    }

    void DrawImage(const ui::Image& image, const ScreenRect& r, glm::vec4 color,
                   const std::optional<ScreenRect>& clip) {
        // An empty rectangle has to stop here because Filled divides by its width and height.
        if (color.a <= 0.0f || r.width <= 0.0f || r.height <= 0.0f) return;
        // Without a sprite name, or when the sprite is unknown or found no room in the atlas, the
        // white patch stands in and the image becomes a plain coloured shape.
        const AtlasEntry* sprite = image.sprite.empty() ? nullptr : atlas_.Sprite(image.sprite);
        const AtlasEntry& e = sprite && !sprite->empty ? *sprite : atlas_.White();
        // A null texture selects the atlas. The texture and clip are set before the geometry they
        // apply to.
        out_.Use(nullptr, clip);
        switch (image.type) {
            case ui::ImageType::Simple: out_.Rect(r, e, color); break;
            case ui::ImageType::Sliced: Sliced(r, e, color); break;
            case ui::ImageType::Filled: Filled(image, r, e, color); break;
        }
    }

    // Draws a 3 x 3 grid in which the corners keep their size and the edges and middle stretch.
    void Sliced(const ScreenRect& r, const AtlasEntry& e, glm::vec4 color) {
        // The white patch has no border, so images without a sprite take this path too.
        if (e.border <= 0) {
            out_.Rect(r, e, color);
            return;
        }
        // The border keeps its size in canvas units, shrinking only when the rectangle is too
        // small for two of them.
        float b = static_cast<float>(e.border) * scale_ * elementScale_;
        // With a border of 20 and a rectangle 30 wide, b becomes 15: the two sides meet and the
        // middle column has no width.
        b = std::min({b, r.width * 0.5f, r.height * 0.5f});
        // Converts the border from sprite pixels to atlas uv: 12 pixels of a 48 pixel sprite is a
        // quarter of its uv range. It does not depend on b, so a shrunken border still shows its
        // whole picture.
        const glm::vec2 uvb =
            glm::vec2(static_cast<float>(e.border)) * (e.uvMax - e.uvMin) / glm::vec2(e.pixels);
        const float xs[4] = {r.x, r.x + b, r.x + r.width - b, r.x + r.width};
        const float ys[4] = {r.y, r.y + b, r.y + r.height - b, r.y + r.height};
        const float us[4] = {e.uvMin.x, e.uvMin.x + uvb.x, e.uvMax.x - uvb.x, e.uvMax.x};
        // v runs down the atlas, y up the screen.
        const float vs[4] = {e.uvMax.y, e.uvMax.y - uvb.y, e.uvMin.y + uvb.y, e.uvMin.y};
        for (int j = 0; j < 3; ++j) {
            for (int i = 0; i < 3; ++i) {
                const glm::vec3 c[4] = {{xs[i], ys[j], 0},
                                        {xs[i + 1], ys[j], 0},
                                        {xs[i + 1], ys[j + 1], 0},
                                        {xs[i], ys[j + 1], 0}};
                const glm::vec2 uv[4] = {
                    {us[i], vs[j]}, {us[i + 1], vs[j]}, {us[i + 1], vs[j + 1]}, {us[i], vs[j + 1]}};
                out_.Quad(c, uv, color);
            }
        }
    }

    // Fill amounts outside 0 to 1 are clamped, and zero draws nothing.
    void Filled(const ui::Image& image, const ScreenRect& r, const AtlasEntry& e, glm::vec4 color) {
        const float fill = std::clamp(image.fillAmount, 0.0f, 1.0f);
        if (fill <= 0.0f) return;
        // Maps through the full rectangle, so a partial fill uncovers the picture instead of
        // squeezing it.
        auto uvAt = [&](glm::vec2 p) {  // screen point inside r to atlas uv
            const glm::vec2 t((p.x - r.x) / r.width, (p.y - r.y) / r.height);
            return glm::vec2(e.uvMin.x + (e.uvMax.x - e.uvMin.x) * t.x,
                             e.uvMax.y - (e.uvMax.y - e.uvMin.y) * t.y);
        };
        if (image.fillMethod == ui::FillMethod::Horizontal ||
            image.fillMethod == ui::FillMethod::Vertical) {
            ScreenRect part = r;
            // Origin 1 keeps the right or top edge fixed, any other value the left or bottom one.
            // With x = 100, width 200 and a fill of 0.25, the part is 50 wide and starts at 250
            // for origin 1.
            if (image.fillMethod == ui::FillMethod::Horizontal) {
                part.width = r.width * fill;
                if (image.fillOrigin == 1) part.x = r.x + r.width - part.width;
            } else {
                part.height = r.height * fill;
                if (image.fillOrigin == 1) part.y = r.y + r.height - part.height;
            }
            const glm::vec2 p[4] = {{part.x, part.y},
                                    {part.x + part.width, part.y},
                                    {part.x + part.width, part.y + part.height},
                                    {part.x, part.y + part.height}};
            const glm::vec3 c[4] = {{p[0], 0}, {p[1], 0}, {p[2], 0}, {p[3], 0}};
            const glm::vec2 uv[4] = {uvAt(p[0]), uvAt(p[1]), uvAt(p[2]), uvAt(p[3])};
            out_.Quad(c, uv, color);
            return;
        }
        // Radial: a fan from the centre, each ray running out to the rectangle's edge.
        const glm::vec2 centre(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
        // Origins 0 bottom, 1 right, 2 top, 3 left.
        const float startAngle =
            std::numbers::pi_v<float> * (1.5f + 0.5f * static_cast<float>(image.fillOrigin % 4));
        // Angles grow anticlockwise with y up, so a clockwise fill sweeps negatively. From the top
        // (2.5 pi), a clockwise quarter ends at 2 pi, which is the right side.
        const float sweep =
            2.0f * std::numbers::pi_v<float> * fill * (image.fillClockwise ? -1.0f : 1.0f);
        // A full circle uses 64 triangles and a quarter 16, so the angle of each stays about the
        // same; tiny fills still get two.
        const int steps = std::max(2, static_cast<int>(std::ceil(64.0f * fill)));
        // Finds how far the ray travels to a vertical and to a horizontal side and takes the
        // nearer. In a 200 x 100 rectangle at 45 degrees these are about 141 and 71, so the point
        // lies 50 right and 50 up, on the top edge. The large constant rules out a side the ray
        // runs parallel to.
        auto edgePoint = [&](float a) {
            const glm::vec2 d(std::cos(a), std::sin(a));
            const float tx = std::abs(d.x) > 1e-6f ? r.width * 0.5f / std::abs(d.x) : 1e9f;
            const float ty = std::abs(d.y) > 1e-6f ? r.height * 0.5f / std::abs(d.y) : 1e9f;
            return centre + d * std::min(tx, ty);
        };
        // Zero parameters keep the sprite shader on its plain picture path, not the glyph one.
        const SpriteVertex mid{{centre, 0.0f}, uvAt(centre), color, {0, 0}};
        glm::vec2 last = edgePoint(startAngle);
        for (int s = 1; s <= steps; ++s) {
            // Each angle is computed from the start, so rounding does not build up from step to
            // step.
            const glm::vec2 next =
                edgePoint(startAngle + sweep * static_cast<float>(s) / static_cast<float>(steps));
            out_.Triangle(mid, {{last, 0.0f}, uvAt(last), color, {0, 0}},
                          {{next, 0.0f}, uvAt(next), color, {0, 0}});
            last = next;
        }
    }

    void DrawRaw(const ui::RawImage& raw, const ScreenRect& r, glm::vec4 color,
                 const std::optional<ScreenRect>& clip) {
        if (color.a <= 0.0f) return;
        // A raw image without a texture is drawn as a flat rectangle in its colour.
        if (!raw.texture) {
            out_.Use(nullptr, clip);
            out_.Rect(r, atlas_.White(), color);
            return;
        }
        out_.Use(raw.texture, clip);
        const ScreenRect& uv = raw.uvRect;
        const glm::vec3 c[4] = {{r.x, r.y, 0},
                                {r.x + r.width, r.y, 0},
                                {r.x + r.width, r.y + r.height, 0},
                                {r.x, r.y + r.height, 0}};
        // Render textures keep their bottom row first: v grows upwards.
        const glm::vec2 uvs[4] = {{uv.x, uv.y},
                                  {uv.x + uv.width, uv.y},
                                  {uv.x + uv.width, uv.y + uv.height},
                                  {uv.x, uv.y + uv.height}};
        out_.Quad(c, uvs, color);
    }

    // Empty or fully transparent texts, and those whose font cannot be found, draw nothing.
    void DrawText(const ui::Text& text, const ScreenRect& r, float alpha,
                  const std::optional<ScreenRect>& clip) {
        if (text.text.empty() || alpha * text.color.a <= 0.0f) return;
        const Font* font = fonts_.Get(text.font);
        if (!font) return;
        TextStyle style;
        style.fontSize = text.fontSize;
        style.autoSize = text.enableAutoSizing;
        style.fontSizeMin = text.fontSizeMin;
        style.fontSizeMax = text.fontSizeMax;
        style.align = text.alignment;
        style.verticalAlign = text.verticalAlignment;
        style.wrap = text.wordWrapping;
        // Laid out at the element's own size, then drawn at its scaled size, so a label
        // shrinking with its popup keeps its lines.
        const float k = scale_ * elementScale_;
        // Also protects the divisions below from a scale of zero.
        if (k <= 1e-4f) return;
        // The box is in unscaled units: a label 300 pixels wide at k = 1 and the same label 150
        // wide at k = 0.5 both get a box of 300, and so the same line breaks.
        style.box = {r.width / k, r.height / k};
        style.color = text.color;
        const TextLayout layout = LayoutText(*font, text.text, style);
        out_.Use(nullptr, clip);
        // Layout points are relative to the rectangle's corner; the function scales them by k and
        // moves them to the screen.
        EmitText(out_, atlas_, *font, layout,
                 [&](glm::vec2 p) { return glm::vec3(r.x + p.x * k, r.y + p.y * k, 0.0f); },
                 {alpha, text.outlineColor, text.outlineWidth});
    }

    GlyphAtlas& atlas_;
    FontLibrary& fonts_;
    SpriteBatch& out_;
    // May be null, in which case nothing is shown as pressed.
    const ui::EventSystem* events_;
    float scale_ = 1.0f;
    float elementScale_ = 1.0f;  // the element being drawn: its scale and its ancestors'
};

}  // namespace

// Replaces whatever the batch held before.
void BuildInterface(Engine& engine, GlyphAtlas& atlas, FontLibrary& fonts, SpriteBatch& out) {
    out.Clear();
    std::vector<ui::Canvas*> roots;
    // A canvas under another object is left out because its root's walk reaches it, if there is
    // one; listing it too would draw it twice.
    for (ui::Canvas* c : ui::Canvas::Enabled(engine)) {
        if (c->gameObject().Parent() == nullptr) roots.push_back(c);
    }
    // Lower orders are drawn first and end up underneath. The stable sort keeps canvases of equal
    // order in the sequence they were listed, so overlapping ones do not swap places through the
    // sort.
    std::stable_sort(roots.begin(), roots.end(), [](const ui::Canvas* a, const ui::Canvas* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    Builder builder(engine, atlas, fonts, out);
    for (ui::Canvas* c : roots) builder.Canvas(c->gameObject());
}

}  // namespace eng
