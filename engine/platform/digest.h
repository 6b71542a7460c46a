#pragma once
// Digests and encodings the publisher SDK signs its requests with.
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// MD5 of the bytes as 32 lower-case hexadecimal digits.
std::string Md5Hex(std::string_view data);

// HMAC-SHA256 of message under key: the raw 32 bytes.
std::string HmacSha256(std::string_view key, std::string_view message);

// Standard alphabet (A-Z a-z 0-9 + /), padded with "=" to a multiple of four characters.
std::string Base64Encode(std::string_view bytes);

// Standard alphabet; the padding may be present or left off. Any other character (white space
// included) or an impossible length gives nullopt.
std::optional<std::string> Base64Decode(std::string_view text);

// The service's request signature: Base64(HMAC-SHA256(key, message)) without its trailing "="
// (always 43 characters).
std::string SignatureHmacBase64NoPad(std::string_view key, std::string_view message);

}  // namespace eng
