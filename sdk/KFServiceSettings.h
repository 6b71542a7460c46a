#pragma once
// Where the SDK finds the studio's configuration and tracking service, and the key the
// requests are signed with. Read from the settings asset at `path`; the environment variables
// KITEFLY_SERVICE_URL and KITEFLY_SERVICE_KEY, when set, win over it. The key is a secret:
// it goes into signatures only, never into a log, an event, a file or an error message.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace KiteflySdk {

class KFServiceSettings {
public:
    static constexpr std::string_view path = "Kitefly/Service/KFServiceSettings";
    static constexpr const char* kUrlVariable = "KITEFLY_SERVICE_URL";
    static constexpr const char* kKeyVariable = "KITEFLY_SERVICE_KEY";
    static constexpr std::size_t kKeyLength = 16;
    static constexpr std::chrono::milliseconds kDefaultTimeout{10000};

    // The asset ("serviceUrl", "serviceKey", "timeoutSeconds"), then the environment.
    static KFServiceSettings Load();

    // The base address without a trailing "/".
    std::string serviceUrl;
    std::string serviceKey;
    std::chrono::milliseconds timeout = kDefaultTimeout;

    // Why requests cannot be made with these settings (without quoting the key), or empty.
    std::string Problem() const;
};

}  // namespace KiteflySdk
