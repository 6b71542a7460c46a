#pragma once
// The second analytics service's keys for this game, per platform: a settings asset, content
// of the build rather than of the code. The keys are secrets: they go to the service only,
// never into a log, an event or an error message.
#include <string>
#include <string_view>

namespace KiteflySdk::Analytics {

class KFGameAnalyticsSettings {
public:
    static constexpr std::string_view path = "Kitefly/KFGameAnalyticsSettings";

    // The asset's four texts; a missing asset or field leaves that key empty, and a field that
    // is not a text is reported by name (never by value).
    static KFGameAnalyticsSettings Load();

    std::string gameAnalyticsIosGameKey;
    std::string gameAnalyticsIosSecretKey;
    std::string gameAnalyticsAndroidGameKey;
    std::string gameAnalyticsAndroidSecretKey;
};

}  // namespace KiteflySdk::Analytics
