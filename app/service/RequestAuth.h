#pragma once
// Checks the Authorization header of a request: "<scheme> <key identifier> <signature>", where
// the key identifier is the MD5 of the shared key and the signature the HMAC-SHA256 of the
// signed text (the request address, or the body of a tracking post) in Base64 without its
// trailing "=". The scheme word compares without regard to case.
#include <string>
#include <string_view>

namespace service {

class RequestAuth {
public:
    explicit RequestAuth(std::string key);

    bool Verify(std::string_view header, std::string_view scheme,
                std::string_view signedText) const;

private:
    std::string key_;
    std::string keyId_;
};

}  // namespace service
