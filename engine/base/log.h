#pragma once
// The engine's debug log: info, warning and error lines, kept in memory so tests and the
// scenario runner can read what was written, and optionally echoed to standard error.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

std::string_view LogLevelName(LogLevel level);

struct LogEntry {
    LogLevel level = LogLevel::Info;
    std::string text;
};

class Log {
public:
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    // A copy of every kept line, oldest first. At most kMaxKept lines are kept; older ones are
    // dropped (and counted) so a long session cannot grow without bound.
    static std::vector<LogEntry> Entries();
    static std::size_t Dropped();
    static bool Contains(std::string_view text, LogLevel level);
    static std::size_t Count(LogLevel level);

    // Echo to standard error (off by default), colour tags shown as the console can show them
    // (console_markup.h).
    static void SetEcho(bool echo);
    static void Clear();  // forget every kept line (tests, process reset)

    static constexpr std::size_t kMaxKept = 20000;
};

}  // namespace eng
