/*
 * Keeps a bounded history of log lines in memory and can print each new line to standard error as
 * it is written. Write adds at the back and evicts from the front, while the readers scan or copy
 * under the same mutex, so none of them sees a half-made change.
 */
#include "engine/base/log.h"

#include <cstdio>
#include <deque>
#include <mutex>

#include "engine/base/console_markup.h"

namespace eng {
namespace {

struct LogState {
    std::mutex mutex;
    std::deque<LogEntry> entries;
    std::size_t dropped = 0;
    bool echo = false;
    ConsoleStyle echoStyle = ConsoleStyle::Plain;
};

LogState& State() {
    // Built on first use, so other static initialisers can already log.
    static LogState state;
    return state;
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

void Log::Write(LogLevel level, std::string_view text) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // With 20000 lines kept, the next write removes the oldest first: the size stays 20000 and the
    // dropped count rises by one.
    if (s.entries.size() >= kMaxKept) {
        s.entries.pop_front();
        ++s.dropped;
    }
    s.entries.push_back({level, std::string(text)});
    if (s.echo) {
        // The kept line stays as written; only what the console shows is rendered.
        const std::string shown = RenderMarkup(text, s.echoStyle);
        // A string_view need not end in a null, so its length goes in as the precision, which must
        // be an int.
        std::fprintf(stderr, "[%.*s] %s\n", static_cast<int>(LogLevelName(level).size()),
                     LogLevelName(level).data(), shown.c_str());
    }
}

std::vector<LogEntry> Log::Entries() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return {s.entries.begin(), s.entries.end()};
}

std::size_t Log::Dropped() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.dropped;
}

bool Log::Contains(std::string_view text, LogLevel level) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    for (const auto& e : s.entries) {
        // The whole text must match, not a part of it, and evicted lines are no longer found.
        if (e.level == level && e.text == text) return true;
    }
    return false;
}

std::size_t Log::Count(LogLevel level) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    std::size_t n = 0;
    for (const auto& e : s.entries) n += e.level == level ? 1 : 0;
    return n;
}

void Log::SetEcho(bool echo) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.echo = echo;
    // Looked up here rather than per line; Write uses this style until the next call.
    s.echoStyle = ConsoleStyleFor(stderr);
}

void Log::Clear() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.entries.clear();
    // The echo settings survive a clear.
    s.dropped = 0;
}

}  // namespace eng
