/*
 * Reads a font file into memory, measures it in ems and renders single glyphs as distance fields
 * through stb_truetype. Load fills the private Impl and hands it to the constructor, so a finished
 * Font has a parsed file behind it and its methods need not check for one. FontLibrary sits above:
 * Get turns a name into a path, loads on the first request and remembers successes and failures
 * alike, falling back to "Default".
 */
#include "engine/render/font.h"

#include <fstream>

#include "engine/base/log.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace eng {

struct Font::Impl {
    std::vector<unsigned char> data;  // stbtt reads the font in place: it must not move
    stbtt_fontinfo info{};
    float em_scale = 1.0f;  // font units to ems
};

std::unique_ptr<Font> Font::Load(const std::filesystem::path& path, std::string* error) {
    // Opening at the end lets tellg below report the file's size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        if (error) *error = "cannot open " + path.string();
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    // In one read: a font is hundreds of kilobytes, and reading it a character at a time
    // cost the first frame milliseconds.
    const std::streamoff size = in.tellg();
    if (size > 0) {
        impl->data.resize(static_cast<std::size_t>(size));
        in.seekg(0);
        if (!in.read(reinterpret_cast<char*>(impl->data.data()), size)) {
            if (error) *error = "cannot read " + path.string();
            return nullptr;
        }
    }
    // Index 0 is the first font of a collection, or the plain font itself. An empty file takes -1
    // here, so stb is not handed a null pointer.
    const int offset = impl->data.empty() ? -1 : stbtt_GetFontOffsetForIndex(impl->data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&impl->info, impl->data.data(), offset)) {
        if (error) *error = path.string() + " is not a TrueType font";
        return nullptr;
    }
    // With 2048 units to the em this is 1/2048, and an advance of 1024 units comes out as 0.5 em.
    impl->em_scale = stbtt_ScaleForMappingEmToPixels(&impl->info, 1.0f);
    std::uint64_t digest = 14695981039346656037ull;  // FNV-1a
    for (const unsigned char b : impl->data) digest = (digest ^ b) * 1099511628211ull;
    // The constructor is private, so make_unique cannot call it. Impl moves by pointer, which
    // leaves the bytes `info` points into where they are.
    std::unique_ptr<Font> font(new Font(std::move(impl), path.stem().string()));
    font->digest_ = digest;
    return font;
}

Font::Font(std::unique_ptr<Impl> impl, std::string name)
    : impl_(std::move(impl)), name_(std::move(name)) {
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl_->info, &ascent, &descent, &gap);
    ascent_ = static_cast<float>(ascent) * impl_->em_scale;
    descent_ = static_cast<float>(descent) * impl_->em_scale;
    line_gap_ = static_cast<float>(gap) * impl_->em_scale;
}

Font::~Font() = default;

float Font::Advance(char32_t c) const {
    int advance = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&impl_->info, static_cast<int>(c), &advance, &lsb);
    return static_cast<float>(advance) * impl_->em_scale;
}

float Font::Kerning(char32_t left, char32_t right) const {
    return static_cast<float>(stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(left),
                                                            static_cast<int>(right))) *
           impl_->em_scale;
}

bool Font::HasGlyph(char32_t c) const {
    return stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(c)) != 0;
}

Font::GlyphField Font::RenderField(char32_t c, float pixels, int padding) const {
    GlyphField out;
    const float scale = stbtt_ScaleForMappingEmToPixels(&impl_->info, pixels);
    int w = 0, h = 0, xoff = 0, yoff = 0;
    // 128 marks the outline; each pixel of distance moves the value by 128 / padding.
    const float perPixel = 128.0f / static_cast<float>(padding > 0 ? padding : 1);
    // With a padding of 8 the step is 16, so the value falls to 0 eight pixels outside the
    // outline.
    unsigned char* sdf = stbtt_GetCodepointSDF(&impl_->info, scale, static_cast<int>(c), padding,
                                               128, perPixel, &w, &h, &xoff, &yoff);
    if (!sdf) return out;
    out.width = w;
    out.height = h;
    // stb measures yoff from the baseline to the top row, y down. With yoff -30 and h 40 the
    // bitmap ends 10 below the baseline, giving y = -10.
    out.offset = {static_cast<float>(xoff), -static_cast<float>(yoff + h)};
    out.pixels.assign(sdf, sdf + static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    stbtt_FreeSDF(sdf, nullptr);
    return out;
}

FontLibrary::FontLibrary() { paths_.emplace("Default", kDefaultFontPath); }

void FontLibrary::Register(std::string name, std::filesystem::path path) {
    // Forgetting both outcomes makes the next Get load the new path. A pointer Get returned
    // earlier for this name dies with the erased font.
    loaded_.erase(name);
    failed_.erase(name);
    paths_[std::move(name)] = std::move(path);
}

const Font* FontLibrary::Get(std::string_view name) {
    // The constructor registers "Default" and paths are never removed, so the path lookup below
    // always finds an entry.
    if (name.empty() || !paths_.contains(name)) name = "Default";
    if (const auto it = loaded_.find(name); it != loaded_.end()) return it->second.get();
    // A failed font is not tried again until Register clears it. The recursion ends at "Default",
    // which gives null instead.
    if (failed_.contains(name)) return name == "Default" ? nullptr : Get("Default");
    std::string error;
    auto font = Font::Load(paths_.find(name)->second, &error);
    if (!font) {
        Log::Error("Font '" + std::string(name) + "' did not load: " + error);
        failed_.emplace(std::string(name), true);
        return name == "Default" ? nullptr : Get("Default");
    }
    return loaded_.emplace(std::string(name), std::move(font)).first->second.get();
}

}  // namespace eng
