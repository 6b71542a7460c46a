#pragma once
// Desktop stand-in for the first analytics service. Like the service it stands for, it must
// check its dependencies before use, and that check answers on a worker thread of its own;
// events are then logged with named parameters. Nothing leaves the machine: every event the
// service would have sent is recorded in the "analytics-a" outbox, and only while collection
// is enabled, so a player who refused analytics leaves no trace there.
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/platform/json.h"

namespace Vendors {

class AnalyticsServiceA {
public:
    static constexpr std::string_view kVendor = "analytics-a";

    // The service's own parameter and event names.
    static constexpr std::string_view ParameterLevelName = "level_name";
    static constexpr std::string_view ParameterValue = "value";
    static constexpr std::string_view EventAdImpression = "ad_impression";

    enum class DependencyStatus { Available, UnavailableMissing };
    // Called on the check's worker thread, never on the caller's.
    using DependencyAnswer = std::function<void(DependencyStatus)>;

    struct Parameter {
        std::string name;
        std::variant<std::string, double> value;
    };

    // Checks that the service can run here. The answer comes from a worker thread; it has been
    // handed over by the time this returns, so a run sees it at the same point every time.
    static void CheckDependencies(DependencyAnswer answer);
    static void SetAnalyticsCollectionEnabled(bool enabled);

    // Dropped (and counted) until a check found the dependencies, or while collection is off.
    static void LogEvent(std::string_view name, std::string_view parameter, std::string_view value);
    static void LogEvent(std::string_view name, std::string_view parameter, double value);
    static void LogEvent(std::string_view name, const std::vector<Parameter>& parameters);

    // Test switch: false makes every later check answer UnavailableMissing.
    static void SetDependenciesAvailable(bool available);

    static void Reset();
    // {"checks", "ready", "collectionEnabled", "logged", "dropped"}
    static eng::Json Describe();
};

}  // namespace Vendors
