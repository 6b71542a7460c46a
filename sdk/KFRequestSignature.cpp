/*
 * Joins a scheme, the MD5 of the key and an HMAC of the text into one header value; the signature
 * holds only for exactly the bytes passed as signedText.
 */
#include "sdk/KFRequestSignature.h"

#include "engine/platform/digest.h"

namespace KiteflySdk {

std::string KFRequestSignature::KeyIdentifier(std::string_view key) { return eng::Md5Hex(key); }

std::string KFRequestSignature::Signature(std::string_view key, std::string_view signedText) {
    return eng::SignatureHmacBase64NoPad(key, signedText);
}

std::string KFRequestSignature::AuthorizationValue(std::string_view scheme, std::string_view key,
                                                   std::string_view signedText) {
    return std::string(scheme) + " " + KeyIdentifier(key) + " " + Signature(key, signedText);
}

}  // namespace KiteflySdk
