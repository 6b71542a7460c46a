#pragma once
// Log lines may carry rich-text colour tags ("<color=#4DFFCC>...</color>", as the in-game
// console shows them). A terminal shows them as 24-bit terminal colours; a pipe or a file gets
// the text without them. Either way control characters inside the text (a logged answer from
// the network may hold escape sequences) are shown as '?', so a line can never drive the
// terminal.
#include <cstdio>
#include <string>
#include <string_view>

namespace eng {

enum class ConsoleStyle { Colour, Plain };

// Colour when the stream is a terminal, unless the user asked for none (NO_COLOR set, or
// TERM=dumb).
ConsoleStyle ConsoleStyleFor(std::FILE* stream);

// "<color=#4DFFCC>ok</color>" -> "\x1b[38;2;77;255;204mok\x1b[39m". Colours nest; a line that
// leaves a tag open ends in the terminal's own colour. Values: "#RGB", "#RGBA", "#RRGGBB",
// "#RRGGBBAA" (alpha ignored) and the common colour names. Anything else that looks like a tag
// is text and stays as written.
std::string MarkupToAnsi(std::string_view text);
// The same text without the colour tags.
std::string StripMarkup(std::string_view text);
std::string RenderMarkup(std::string_view text, ConsoleStyle style);

}  // namespace eng
