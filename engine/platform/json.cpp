#include "engine/platform/json.h"

#include <exception>

namespace eng {

std::optional<Json> ParseJson(std::string_view text, std::string* error, int maxDepth) {
    bool tooDeep = false;
    // The callback's depth is the number of containers already open around the event, so a
    // container that starts at depth d is the (d + 1)-th level of nesting.
    auto limit = [&tooDeep, maxDepth](int depth, Json::parse_event_t event, Json&) {
        if (event == Json::parse_event_t::object_start ||
            event == Json::parse_event_t::array_start) {
            if (depth + 1 > maxDepth) {
                tooDeep = true;
                return false;
            }
        }
        return !tooDeep;
    };
    try {
        Json result = Json::parse(text.begin(), text.end(), limit, /*allow_exceptions=*/true,
                                  /*ignore_comments=*/false);
        if (tooDeep) {
            if (error) *error = "nesting deeper than " + std::to_string(maxDepth) + " levels";
            return std::nullopt;
        }
        if (result.is_discarded()) {
            if (error) *error = "document discarded";
            return std::nullopt;
        }
        if (error) error->clear();
        return result;
    } catch (const std::exception& e) {
        if (error) {
            try {
                *error = tooDeep ? "nesting deeper than " + std::to_string(maxDepth) + " levels"
                                 : std::string(e.what());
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
