#pragma once
// A TrueType font read from a file: metrics for laying text out, and glyphs rendered as
// signed distance fields (so one rendering scales to every size on screen and in the world).
// Sizes here are "em" sizes: a font size of 36 makes the em square 36 units tall.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace eng {

// The game's font, from the installed fonts-dejavu-core package (which ships its licence).
inline constexpr const char* kDefaultFontPath =
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

class Font {
public:
    // Null (and the reason in `error`) when the file cannot be read or is not a font.
    static std::unique_ptr<Font> Load(const std::filesystem::path& path,
                                      std::string* error = nullptr);
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font();

    const std::string& name() const { return name_; }
    // A digest of the font file's bytes: tells whether this is the font glyphs were baked from.
    std::uint64_t Digest() const { return digest_; }

    // In ems (multiply by the font size). Descent is negative, below the baseline.
    float Ascent() const { return ascent_; }
    float Descent() const { return descent_; }
    float LineGap() const { return line_gap_; }
    float LineHeight() const { return ascent_ - descent_ + line_gap_; }
    float Advance(char32_t c) const;
    float Kerning(char32_t left, char32_t right) const;
    bool HasGlyph(char32_t c) const;

    struct GlyphField {
        int width = 0, height = 0;
        // The bitmap's bottom-left corner relative to the pen on the baseline, in pixels of
        // the rendering size, y up.
        glm::vec2 offset{0.0f};
        std::vector<std::uint8_t> pixels;  // rows from the top; 128 on the outline, more inside
    };
    // The glyph's distance field at an em size of `pixels`, `padding` pixels of falloff around
    // it. Empty (0 x 0) for glyphs with no outline, such as the space.
    GlyphField RenderField(char32_t c, float pixels, int padding) const;

private:
    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl, std::string name);

    std::unique_ptr<Impl> impl_;
    std::string name_;
    float ascent_ = 0.8f, descent_ = -0.2f, line_gap_ = 0.0f;
    std::uint64_t digest_ = 0;
};

// Fonts by name, loaded on first use. The empty name and "Default" are the game's font.
class FontLibrary {
public:
    FontLibrary();
    void Register(std::string name, std::filesystem::path path);
    // The named font, or the default one for an unknown name; null when nothing loads.
    const Font* Get(std::string_view name);

private:
    std::map<std::string, std::filesystem::path, std::less<>> paths_;
    std::map<std::string, std::unique_ptr<Font>, std::less<>> loaded_;
    std::map<std::string, bool, std::less<>> failed_;
};

}  // namespace eng
