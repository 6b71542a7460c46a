/*
 * Matches the current argument against an option's name and takes the value from the argument
 * after it. On success the position moves onto the value; on a wrong name, a missing value or a
 * bad number, the position and the caller's variable stay unchanged, so several options can be
 * tried in turn.
 */
#include "tools/loadtest/CommandLine.h"

#include <charconv>

namespace loadtest {

const std::string* CommandLine::Value(std::string_view name) {
    if (Current() != name || at_ + 1 >= args_.size()) return nullptr;
    return &args_[at_ + 1];
}

bool CommandLine::Number(std::string_view name, long low, long high, long& out) {
    const std::string* text = Value(name);
    if (!text) return false;
    long value = 0;
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    // The whole text must be used up: "12x" parses as 12 but is refused.
    if (ec != std::errc() || end != text->data() + text->size() || value < low || value > high)
        return false;
    out = value;
    ++at_;
    return true;
}

bool CommandLine::Int(std::string_view name, long low, long high, int& out) {
    long value = 0;
    if (!Number(name, low, high, value)) return false;
    out = static_cast<int>(value);
    return true;
}

bool CommandLine::Int(std::string_view name, long low, long high, unsigned& out) {
    long value = 0;
    if (!Number(name, low, high, value)) return false;
    out = static_cast<unsigned>(value);
    return true;
}

bool CommandLine::Text(std::string_view name, std::string& out) {
    const std::string* text = Value(name);
    if (!text) return false;
    out = *text;
    ++at_;
    return true;
}

}  // namespace loadtest
