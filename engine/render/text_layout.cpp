/*
 * Items are split into words and placed along a pen that starts at zero on each line; once all
 * lines are known, they are shifted to their place in the box. Positions have y up, with the box's
 * bottom-left corner as origin. LayoutItems runs this pass once for a fixed size, or repeatedly to
 * search for the largest size that fits. Font metrics are per unit of size, so each is multiplied
 * by the size in use.
 */
#include "engine/render/text_layout.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

// Keeps rounding from wrapping or rejecting text that exactly fills its box.
constexpr float kFitSlack = 1e-3f;

// Other blank characters, such as the no-break space, count as part of a word.
bool IsSpace(const RichItem& item) {
    return item.kind == RichItem::Kind::Glyph &&
           (item.codepoint == U' ' || item.codepoint == U'\t');
}

float AdvanceOf(const Font& font, const RichItem& item) {
    if (item.kind == RichItem::Kind::Sprite) return kSpriteAdvance;
    if (item.kind != RichItem::Kind::Glyph) return 0.0f;
    if (item.codepoint == U'\t') return font.Advance(U' ') * 4.0f;
    return font.Advance(item.codepoint);
}

struct Line {
    std::vector<PlacedGlyph> glyphs;
    float width = 0.0f;  // to the end of the last non-space item
};

// Lays out at one size, every position relative to the line's start and the first baseline.
TextLayout LayoutAt(const Font& font, std::span<const RichItem> items, const TextStyle& style,
                    float size) {
    TextLayout out;
    out.fontSize = size;
    // Zero means lines are not limited in width.
    const float maxWidth = style.wrap && style.box.x > 0.0f ? style.box.x : 0.0f;
    std::vector<Line> lines(1);
    float pen = 0.0f;
    char32_t previous = 0;

    auto place = [&](const RichItem& item, float x) {
        PlacedGlyph g;
        g.sprite = item.kind == RichItem::Kind::Sprite;
        g.codepoint = item.codepoint;
        g.spriteIndex = item.sprite;
        g.origin = {x, 0.0f};
        g.size = size;
        g.color = style.color;
        // A tag replaces the colour but multiplies the alpha, so fading the style fades tagged
        // text too: 0.5 in both gives 0.25.
        if (item.color)
            g.color = {item.color->r, item.color->g, item.color->b, item.color->a * style.color.a};
        g.line = static_cast<int>(lines.size()) - 1;
        lines.back().glyphs.push_back(g);
    };
    auto newLine = [&] {
        lines.emplace_back();
        pen = 0.0f;
        previous = 0;
    };

    std::size_t i = 0;
    while (i < items.size()) {
        const RichItem& item = items[i];
        if (item.kind == RichItem::Kind::LineBreak) {
            newLine();
            ++i;
            continue;
        }
        // Spaces only move the pen. Those before a wrap vanish when the pen resets, while those at
        // the start of a line indent it.
        if (IsSpace(item)) {
            pen += AdvanceOf(font, item) * size;
            previous = item.codepoint;
            ++i;
            continue;
        }
        // A word: everything up to the next space or line break.
        std::size_t end = i;
        // The whole word is measured before any of it is placed, since the wrap has to happen
        // ahead of its first glyph.
        float wordWidth = 0.0f;
        char32_t prev = previous;
        for (; end < items.size() && !IsSpace(items[end]) &&
               items[end].kind != RichItem::Kind::LineBreak;
             ++end) {
            const RichItem& w = items[end];
            if (w.kind == RichItem::Kind::Glyph && prev)
                wordWidth += font.Kerning(prev, w.codepoint) * size;
            wordWidth += AdvanceOf(font, w) * size;
            prev = w.kind == RichItem::Kind::Glyph ? w.codepoint : 0;
        }
        // With width 10, the pen at 7 and a word of 4, 11 is too wide and the word moves down. A
        // line without glyphs is not wrapped, which would leave it blank.
        if (maxWidth > 0.0f && !lines.back().glyphs.empty() &&
            pen + wordWidth > maxWidth + kFitSlack)
            newLine();
        // Wider than a full line, so the word is split between items. Recording it makes the
        // layout count as not fitting, and auto sizing then tries smaller.
        const bool tooWide = maxWidth > 0.0f && wordWidth > maxWidth + kFitSlack;
        if (tooWide) out.brokeWord = true;
        for (std::size_t k = i; k < end; ++k) {
            const RichItem& w = items[k];
            if (w.kind == RichItem::Kind::Glyph && previous && pen > 0.0f)
                pen += font.Kerning(previous, w.codepoint) * size;
            const float advance = AdvanceOf(font, w) * size;
            // Six items of advance 4 in a width of 10 go two to a line. The pen test puts at least
            // one item on a line, even one wider than the box.
            if (tooWide && pen > 0.0f && pen + advance > maxWidth + kFitSlack) newLine();
            place(w, pen);
            pen += advance;
            // Set only here, so trailing spaces do not shift centred or right-aligned lines.
            lines.back().width = pen;
            previous = w.kind == RichItem::Kind::Glyph ? w.codepoint : 0;
        }
        i = end;
    }

    const float lineHeight = font.LineHeight() * size;
    // Empty text still has one line, and so one line's height.
    out.lines = static_cast<int>(lines.size());
    float widest = 0.0f;
    for (const Line& l : lines) widest = std::max(widest, l.width);
    out.extent = {widest, lineHeight * static_cast<float>(out.lines)};

    // Where the block of lines sits in the box.
    const float blockTop = [&] {
        const float h = style.box.y;
        switch (style.verticalAlign) {
            case ui::TextVerticalAlign::Top: return h > 0.0f ? h : 0.0f;
            case ui::TextVerticalAlign::Bottom: return out.extent.y;
            case ui::TextVerticalAlign::Middle: break;
        }
        // A box 10 high with text 4 high puts the top at 7 and the bottom at 3. With no height,
        // the block is centred on zero.
        return h * 0.5f + out.extent.y * 0.5f;
    }();
    for (std::size_t li = 0; li < lines.size(); ++li) {
        Line& l = lines[li];
        // With a width of zero, centred lines straddle the origin and right-aligned ones end at
        // it.
        const float w = style.box.x;
        float x0 = 0.0f;
        switch (style.align) {
            case ui::TextAlign::Left: x0 = 0.0f; break;
            case ui::TextAlign::Center: x0 = (w - l.width) * 0.5f; break;
            case ui::TextAlign::Right: x0 = w - l.width; break;
        }
        const float baseline =
            blockTop - font.Ascent() * size - lineHeight * static_cast<float>(li);
        for (PlacedGlyph& g : l.glyphs) {
            g.origin += glm::vec2(x0, baseline);
            out.glyphs.push_back(g);
        }
    }
    // Drop glyphs with nothing to draw; they only moved the pen.
    std::erase_if(out.glyphs, [](const PlacedGlyph& g) { return !g.sprite && g.codepoint < 0x20; });

    // A box side of zero or less sets no limit in that direction.
    out.fits = !out.brokeWord && (style.box.x <= 0.0f || out.extent.x <= style.box.x + kFitSlack) &&
               (style.box.y <= 0.0f || out.extent.y <= style.box.y + kFitSlack);
    return out;
}

}  // namespace

TextLayout LayoutItems(const Font& font, std::span<const RichItem> items, const TextStyle& style) {
    if (!style.autoSize) return LayoutAt(font, items, style, std::max(style.fontSize, 0.0f));
    const float lo = std::max(0.0f, std::min(style.fontSizeMin, style.fontSizeMax));
    const float hi = std::max(style.fontSizeMin, style.fontSizeMax);
    // The largest size is tried first, as text that fits there needs no search. If even the
    // smallest fails, its overflowing layout is returned.
    TextLayout best = LayoutAt(font, items, style, hi);
    if (best.fits) return best;
    TextLayout low = LayoutAt(font, items, style, lo);
    if (!low.fits) return low;
    // The largest fitting size, to a hundredth of the range.
    float a = lo, b = hi;
    best = low;
    // Size a always fits and b never does, and best is the layout at a. For 10 to 50 the search
    // stops once the gap is at most 0.2, after eight halvings.
    while (b - a > std::max(0.01f, (hi - lo) * 0.005f)) {
        const float mid = (a + b) * 0.5f;
        TextLayout t = LayoutAt(font, items, style, mid);
        if (t.fits) {
            a = mid;
            best = std::move(t);
        } else {
            b = mid;
        }
    }
    return best;
}

TextLayout LayoutText(const Font& font, std::string_view richText, const TextStyle& style) {
    const auto items = ParseRichText(richText);
    return LayoutItems(font, items, style);
}

}  // namespace eng
