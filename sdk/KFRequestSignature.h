#pragma once
// The signature the SDK's service requests carry in their Authorization header:
// scheme + " " + key identifier + " " + signature, where the key identifier is the MD5 of the
// key (32 lower-case hex digits) and the signature the HMAC-SHA256 of the signed text under the
// key, in Base64 without its trailing "=" (43 characters). Configuration requests sign their
// address ("HMAC"), tracking posts their body ("hmac").
#include <string>
#include <string_view>

namespace KiteflySdk {

class KFRequestSignature {
public:
    static std::string KeyIdentifier(std::string_view key);
    static std::string Signature(std::string_view key, std::string_view signedText);
    static std::string AuthorizationValue(std::string_view scheme, std::string_view key,
                                          std::string_view signedText);
};

}  // namespace KiteflySdk
