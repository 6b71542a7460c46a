/*
 * Computes MD5 and HMAC-SHA256 through OpenSSL and converts bytes to and from hex or Base64 text.
 * A digest that fails is logged and comes back as an empty string, while malformed Base64 text
 * gives nullopt. SignatureHmacBase64NoPad chains HmacSha256 and Base64Encode, so a failed HMAC
 * passes through both as an empty signature.
 */
#include "engine/platform/digest.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <array>
#include <memory>

#include "engine/base/log.h"

namespace eng {
namespace {

// OpenSSL wants a non-null pointer even for zero bytes.
const unsigned char* Bytes(std::string_view s) {
    static const unsigned char kEmpty = 0;
    return s.empty() ? &kEmpty : reinterpret_cast<const unsigned char*>(s.data());
}

EVP_MAC* HmacAlgorithm() {
    // Fetched once and shared: EVP_MAC objects are reference counted and thread-safe to use.
    static EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    return mac;
}

std::string Hex(const unsigned char* bytes, std::size_t n) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out(n * 2, '0');
    for (std::size_t i = 0; i < n; ++i) {
        // The high half of the byte comes first: 0xa7 gives 'a' (10), then '7'.
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 0x0f];
    }
    return out;
}

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::string Md5Hex(std::string_view data) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> md{};
    unsigned int len = 0;
    // Any length but 16 bytes counts as a failure too, so callers get either 32 digits or an empty
    // string.
    if (EVP_Digest(Bytes(data), data.size(), md.data(), &len, EVP_md5(), nullptr) != 1 ||
        len != 16) {
        Log::Error("MD5 digest failed");
        return {};
    }
    return Hex(md.data(), len);
}

std::string HmacSha256(std::string_view key, std::string_view message) {
    EVP_MAC* mac = HmacAlgorithm();
    if (!mac) {
        Log::Error("HMAC-SHA256 is not available");
        return {};
    }
    std::unique_ptr<EVP_MAC_CTX, decltype(&EVP_MAC_CTX_free)> ctx(EVP_MAC_CTX_new(mac),
                                                                  &EVP_MAC_CTX_free);
    // A writable array because the OSSL_PARAM constructor takes char*; length 0 there means
    // strlen. params points into it, so it must live until EVP_MAC_init.
    char digestName[] = "SHA256";
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digestName, 0),
        OSSL_PARAM_construct_end(),
    };
    std::array<unsigned char, EVP_MAX_MD_SIZE> out{};
    std::size_t outLen = 0;
    if (!ctx || EVP_MAC_init(ctx.get(), Bytes(key), key.size(), params) != 1 ||
        EVP_MAC_update(ctx.get(), Bytes(message), message.size()) != 1 ||
        EVP_MAC_final(ctx.get(), out.data(), &outLen, out.size()) != 1 || outLen != 32) {
        Log::Error("HMAC-SHA256 failed");
        return {};
    }
    return std::string(reinterpret_cast<const char*>(out.data()), outLen);
}

std::string Base64Encode(std::string_view bytes) {
    if (bytes.empty()) return {};
    // Each started group of three bytes takes four characters, plus one for the NUL: 32 bytes need
    // 4 * 11 + 1 = 45, and the resize below leaves 44.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    // EVP_EncodeBlock writes no line breaks, pads with "=", and adds a terminating NUL.
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), Bytes(bytes),
                            static_cast<int>(bytes.size()));
    out.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
    return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
    std::size_t len = text.size();
    std::size_t pad = 0;
    while (pad < 2 && len > 0 && text[len - 1] == '=') {
        --len;
        ++pad;
    }
    // With padding the whole text is a multiple of four; without, one left-over character
    // can never encode a byte.
    if (pad > 0 && text.size() % 4 != 0) return std::nullopt;
    if (len % 4 == 1) return std::nullopt;
    std::string out;
    out.reserve(len / 4 * 3 + 2);
    unsigned buffer = 0;
    int bits = 0;
    for (std::size_t i = 0; i < len; ++i) {
        int v = Base64Value(text[i]);
        if (v < 0) return std::nullopt;
        // Old bits may shift out at the top, since only the low ones are read. "TWE=" has the
        // values 19, 22, 4: two of them make 1238, and 1238 >> 4 is 77 ('M'); the third yields 97
        // ('a') and the 2 bits left are dropped.
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xff));
        }
    }
    return out;
}

std::string SignatureHmacBase64NoPad(std::string_view key, std::string_view message) {
    std::string s = Base64Encode(HmacSha256(key, message));
    // 32 bytes leave two in the last group, which means exactly one "=". back() needs the check
    // for empty.
    if (!s.empty() && s.back() == '=') s.pop_back();
    return s;
}

}  // namespace eng
