/*
 * Turns colour tags in a line of text into terminal escape sequences, or drops them, and decides
 * which of the two a stream should get. The public functions share Render, which scans the text
 * once and keeps a stack of the open colours. ParseColour decides whether an opening tag is valid;
 * whatever is not a recognised tag passes through AppendText one character at a time. As a result,
 * the only escape characters in the output are those written by Ansi and kDefaultColour.
 */
#include "engine/base/console_markup.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <vector>

namespace eng {
namespace {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

constexpr std::string_view kOpen = "<color=";
constexpr std::string_view kClose = "</color>";
// Resets the foreground colour alone, leaving background and other text attributes as they were.
constexpr std::string_view kDefaultColour = "\x1b[39m";

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<Rgb> ParseColour(std::string_view value) {
    // The size test keeps a lone quote, which is both front and back, from making the length wrap
    // below zero. An empty quoted pair stays as it is and matches no name.
    if (value.size() > 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    if (!value.empty() && value.front() == '#') {
        const std::string_view hex = value.substr(1);
        std::array<int, 8> d{};
        // Digits past the eighth are not looked at, but such a value is still refused by the
        // length checks below.
        for (std::size_t i = 0; i < hex.size() && i < d.size(); ++i) {
            d[i] = HexDigit(hex[i]);
            if (d[i] < 0) return std::nullopt;
        }
        // Short digits are doubled, and d * 17 equals d * 16 + d: #4DF gives 68, 221, 255. A
        // fourth digit must be valid hex but is otherwise ignored.
        if (hex.size() == 3 || hex.size() == 4) return Rgb{d[0] * 17, d[1] * 17, d[2] * 17};
        if (hex.size() == 6 || hex.size() == 8)
            return Rgb{d[0] * 16 + d[1], d[2] * 16 + d[3], d[4] * 16 + d[5]};
        return std::nullopt;
    }
    static constexpr std::pair<std::string_view, Rgb> kNames[] = {
        {"black", {0, 0, 0}},        {"white", {255, 255, 255}}, {"red", {255, 0, 0}},
        {"green", {0, 128, 0}},      {"lime", {0, 255, 0}},      {"blue", {0, 0, 255}},
        {"yellow", {255, 255, 0}},   {"cyan", {0, 255, 255}},    {"aqua", {0, 255, 255}},
        {"magenta", {255, 0, 255}},  {"grey", {128, 128, 128}},  {"gray", {128, 128, 128}},
        {"orange", {255, 165, 0}},   {"purple", {128, 0, 128}},  {"brown", {165, 42, 42}},
        {"silver", {192, 192, 192}}, {"navy", {0, 0, 128}},      {"teal", {0, 128, 128}},
        {"maroon", {128, 0, 0}},     {"olive", {128, 128, 0}},   {"lightblue", {173, 216, 230}},
        {"darkblue", {0, 0, 160}},
    };
    for (const auto& [name, rgb] : kNames) {
        if (value == name) return rgb;
    }
    return std::nullopt;
}

std::string Ansi(const Rgb& c) {
    return "\x1b[38;2;" + std::to_string(c.r) + ";" + std::to_string(c.g) + ";" +
           std::to_string(c.b) + "m";
}

// Line breaks and tabs lay text out; every other control character is shown as '?'.
void AppendText(std::string& out, char c) {
    // Where char is signed, bytes from 0x80 up would be negative and count as control characters,
    // turning UTF-8 text into question marks.
    const auto u = static_cast<unsigned char>(c);
    const bool control = (u < 0x20 && c != '\n' && c != '\t') || u == 0x7f;
    out += control ? '?' : c;
}

std::string Render(std::string_view text, bool colour) {
    std::string out;
    out.reserve(text.size());
    std::vector<Rgb> open;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            const std::string_view rest = text.substr(i);
            if (rest.substr(0, kOpen.size()) == kOpen) {
                const std::size_t end = rest.find('>');
                // With no closing bracket or an unknown colour, the '<' falls through to
                // AppendText and the scan resumes at the next character, so the tag is shown as
                // text.
                const auto rgb = end == std::string_view::npos
                                     ? std::nullopt
                                     : ParseColour(rest.substr(kOpen.size(), end - kOpen.size()));
                if (rgb) {
                    open.push_back(*rgb);
                    if (colour) out += Ansi(*rgb);
                    i += end + 1;
                    continue;
                }
            } else if (rest.substr(0, kClose.size()) == kClose && !open.empty()) {
                open.pop_back();
                // The terminal does not remember earlier colours, so the enclosing one is sent
                // again: closing blue inside red writes the red sequence, and closing red writes
                // the default.
                if (colour) out += open.empty() ? std::string(kDefaultColour) : Ansi(open.back());
                i += kClose.size();
                continue;
            }
        }
        AppendText(out, text[i]);
        ++i;
    }
    // Without this, a colour left open would carry on into whatever the terminal prints next.
    if (colour && !open.empty()) out += kDefaultColour;
    return out;
}

}  // namespace

ConsoleStyle ConsoleStyleFor(std::FILE* stream) {
    if (!stream || ::isatty(::fileno(stream)) != 1) return ConsoleStyle::Plain;
    const char* noColour = std::getenv("NO_COLOR");
    // An empty NO_COLOR counts as not set.
    if (noColour && *noColour) return ConsoleStyle::Plain;
    const char* term = std::getenv("TERM");
    if (term && std::string_view(term) == "dumb") return ConsoleStyle::Plain;
    return ConsoleStyle::Colour;
}

std::string MarkupToAnsi(std::string_view text) { return Render(text, true); }

std::string StripMarkup(std::string_view text) { return Render(text, false); }

std::string RenderMarkup(std::string_view text, ConsoleStyle style) {
    return Render(text, style == ConsoleStyle::Colour);
}

}  // namespace eng
