// Log lines with colour tags on the console: terminal colours on a terminal, plain text
// elsewhere, and nothing in a line can drive the terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/base/console_markup.h"

namespace {

using eng::ConsoleStyle;
using eng::MarkupToAnsi;
using eng::StripMarkup;

TEST(ConsoleMarkupTest, ColourTagsBecomeTerminalColoursOrGo) {
    const struct {
        const char* markup;
        const char* ansi;
        const char* plain;
    } cases[] = {
        {"<color=#4DFFCC>[KF LM RemoteConfig] Fetch OK</color>",
         "\x1b[38;2;77;255;204m[KF LM RemoteConfig] Fetch OK\x1b[39m",
         "[KF LM RemoteConfig] Fetch OK"},
        {"plain line", "plain line", "plain line"},
        // Nested: the outer colour comes back when the inner tag closes.
        {"<color=#FF0000>a<color=#00f>b</color>c</color>d",
         "\x1b[38;2;255;0;0ma\x1b[38;2;0;0;255mb\x1b[38;2;255;0;0mc\x1b[39md", "abcd"},
        // Alpha is ignored; names and quoted values are tags too.
        {"<color=#11223380>x</color> <color=\"red\">y</color>",
         "\x1b[38;2;17;34;51mx\x1b[39m \x1b[38;2;255;0;0my\x1b[39m", "x y"},
        // A tag left open ends in the terminal's colour; a stray close is text.
        {"<color=#FFFFFF>open", "\x1b[38;2;255;255;255mopen\x1b[39m", "open"},
        {"a</color>b", "a</color>b", "a</color>b"},
        // What only looks like a tag stays as written.
        {"<color=#GG0000>x</color>", "<color=#GG0000>x</color>", "<color=#GG0000>x</color>"},
        {"<color=#FF00>x", "\x1b[38;2;255;255;0mx\x1b[39m", "x"},
        {"<color=#12345>x", "<color=#12345>x", "<color=#12345>x"},
        {"<b>bold</b> <color=", "<b>bold</b> <color=", "<b>bold</b> <color="},
        {"1 < 2 > 0", "1 < 2 > 0", "1 < 2 > 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markup);
        EXPECT_EQ(MarkupToAnsi(c.markup), c.ansi);
        EXPECT_EQ(StripMarkup(c.markup), c.plain);
        EXPECT_EQ(eng::RenderMarkup(c.markup, ConsoleStyle::Colour), c.ansi);
        EXPECT_EQ(eng::RenderMarkup(c.markup, ConsoleStyle::Plain), c.plain);
    }
}

TEST(ConsoleMarkupTest, ControlCharactersInTheTextCannotReachTheTerminal) {
    // A logged answer holding an escape sequence that would clear the screen, a carriage return
    // that would overwrite the line, a NUL and a bell.
    const std::string body =
        std::string("<color=#FFFFFF>body: \x1b[2J\rX") + '\0' + "\a\x7f" + "\tnext\nline</color>";
    EXPECT_EQ(MarkupToAnsi(body), "\x1b[38;2;255;255;255mbody: ?[2J?X???\tnext\nline\x1b[39m");
    EXPECT_EQ(StripMarkup(body), "body: ?[2J?X???\tnext\nline");
    EXPECT_EQ(StripMarkup("Ünïcode ✓"), "Ünïcode ✓") << "UTF-8 is text, not control";
}

TEST(ConsoleMarkupTest, OnlyATerminalGetsColours) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(eng::ConsoleStyleFor(file), ConsoleStyle::Plain);
    std::fclose(file);
    EXPECT_EQ(eng::ConsoleStyleFor(nullptr), ConsoleStyle::Plain);

    // A pseudo-terminal is a terminal, unless the user asked for no colour.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    std::FILE* terminal = std::fopen(::ptsname(master), "w");
    ASSERT_NE(terminal, nullptr);
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto noColour = saved("NO_COLOR"), term = saved("TERM");
    ::unsetenv("NO_COLOR");
    ::setenv("TERM", "xterm-256color", 1);
    EXPECT_EQ(eng::ConsoleStyleFor(terminal), ConsoleStyle::Colour);
    ::setenv("NO_COLOR", "1", 1);
    EXPECT_EQ(eng::ConsoleStyleFor(terminal), ConsoleStyle::Plain);
    ::unsetenv("NO_COLOR");
    ::setenv("TERM", "dumb", 1);
    EXPECT_EQ(eng::ConsoleStyleFor(terminal), ConsoleStyle::Plain);
    for (const auto& [name, value] : {std::pair{"NO_COLOR", noColour}, std::pair{"TERM", term}}) {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    std::fclose(terminal);
    ::close(master);
}

}  // namespace
