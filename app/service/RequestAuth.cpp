/*
 * Splits an Authorization header into words and compares them with values computed from the shared
 * key. The key's MD5 is worked out once at construction, while the HMAC is computed in each check
 * that gets past the header's shape, so callers must pass the exact text the client signed.
 */
#include "app/service/RequestAuth.h"

#include <cctype>
#include <utility>
#include <vector>

#include "engine/platform/digest.h"

namespace service {
namespace {

// Runs of spaces act as one separator and yield no empty words. The views point into text, which
// must outlive them.
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ') ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

bool SameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Takes as long for a near miss as for a far one, so timing tells nothing about the secret.
bool ConstantTimeEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return diff == 0;
}

}  // namespace

// keyId_ hashes the member, since the parameter is already moved from; key_ must therefore stay
// declared before keyId_.
RequestAuth::RequestAuth(std::string key) : key_(std::move(key)), keyId_(eng::Md5Hex(key_)) {}

bool RequestAuth::Verify(std::string_view header, std::string_view scheme,
                         std::string_view signedText) const {
    const auto words = Words(header);
    if (words.size() != 3 || !SameWord(words[0], scheme)) return false;
    // Both comparisons run before they are combined, so a wrong identifier does not return sooner
    // than a wrong signature.
    const bool keyMatches = ConstantTimeEqual(words[1], keyId_);
    const bool signatureMatches =
        ConstantTimeEqual(words[2], eng::SignatureHmacBase64NoPad(key_, signedText));
    return keyMatches && signatureMatches;
}

}  // namespace service
