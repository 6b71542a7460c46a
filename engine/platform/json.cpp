#include "engine/platform/json.h"

#include <exception>

namespace eng {

namespace {

// The deepest nesting of arrays and objects in the text, counted outside strings in one pass:
// the parser's own per-event callback would make every closing container rescan its parent,
// which is quadratic in the length of a long list.
bool NestsDeeperThan(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return true;
        } else if (c == ']' || c == '}') {
            if (depth > 0) --depth;
        }
    }
    return false;
}

}  // namespace

std::optional<Json> ParseJson(std::string_view text, std::string* error, int maxDepth) {
    if (NestsDeeperThan(text, maxDepth)) {
        if (error) *error = "nesting deeper than " + std::to_string(maxDepth) + " levels";
        return std::nullopt;
    }
    try {
        Json result = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/true,
                                  /*ignore_comments=*/false);
        if (error) error->clear();
        return result;
    } catch (const std::exception& e) {
        if (error) {
            try {
                *error = std::string(e.what());
            } catch (...) {
            }
        }
    } catch (...) {
        if (error) error->clear();
    }
    return std::nullopt;
}

std::string DumpJson(const Json& value) {
    try {
        return value.dump(-1, ' ', false, Json::error_handler_t::replace);
    } catch (...) {
        return "null";
    }
}

std::string JsonErrorPosition(const std::string& parseError) {
    const auto at = parseError.find("line ");
    if (at == std::string::npos) return "at an unknown position";
    const auto end = parseError.find(':', at);
    return "at " + parseError.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

}  // namespace eng
