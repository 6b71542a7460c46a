#pragma once
// JSON reading and writing for settings assets, the remote-config cache and service answers.
// Member order is preserved (ordered_json), so a document written back keeps its layout.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace eng {

using Json = nlohmann::ordered_json;

// Parses one JSON document (nothing but white space may follow it). Never throws: malformed
// text, invalid UTF-8, or nesting deeper than maxDepth arrays/objects gives nullopt, and the
// reason goes to *error when error is given.
std::optional<Json> ParseJson(std::string_view text, std::string* error = nullptr,
                              int maxDepth = 64);

// Compact text (no spaces, no line breaks). Never throws: invalid UTF-8 in strings is replaced
// with U+FFFD.
std::string DumpJson(const Json& value);

// Where a parse error (from ParseJson) broke, as "at line 3, column 17", without the parser's
// quote of the text around it: the document may hold a secret.
std::string JsonErrorPosition(const std::string& parseError);

}  // namespace eng
