#pragma once
// Desktop stand-in for the attribution service's SDK. It takes the calls the attribution module
// makes (configure and start, the partner data-sharing consent, events by token, ad-revenue
// records) and, instead of sending them anywhere, records each one in the "attribution" outbox
// (VendorOutbox). Calls made before it has started are ignored, as the real service ignores
// them.
//
// The install's attribution (the network that brought the player) is worked out once per data
// folder: the first start there reports it through the attribution-changed callback, on a later
// frame; later starts stay silent unless the network changes. The app token identifies the app
// to the service: it is never recorded, logged or described.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/json.h"

namespace Vendors {

struct AttributionRecord {
    std::string network;
};

struct AttributionConfig {
    std::string appToken;
    std::string environment;  // "sandbox" or "production"
    std::string logLevel;     // "verbose", "debug", "info", "warn", "error", "assert", "suppress"
    bool preinstallTracking = false;
    bool sendInBackground = false;
    // Called on the main thread, from the frame loop, whenever the attribution becomes known or
    // changes.
    std::function<void(AttributionRecord)> attributionChanged;
};

struct AttributionEvent {
    std::string token;
    std::optional<double> revenue;  // with its currency, when the event carries one
    std::string currency;
};

struct AdRevenueRecord {
    std::string source;
    double revenue = 0.0;
    std::string currency;
    std::string network;
    std::string adUnit;
    std::string placement;
};

class AttributionService {
public:
    static constexpr std::string_view kVendor = "attribution";
    static constexpr std::string_view kOrganic = "Organic";
    // The service's own memory of the attribution it reported, in the data folder.
    static constexpr std::string_view kStateFileName = "attribution-service.json";

    // Starts the service. Empty when it started; otherwise why the configuration was refused
    // (the token is never quoted) and the service stays stopped. Starting twice changes nothing.
    static std::string Start(AttributionConfig config);
    static bool IsStarted();

    // Whether the player's data may be shared with the service's partners; nullopt withdraws
    // any earlier answer.
    static void SetPartnerSharingConsent(std::optional<bool> enabled);
    // An event without a token is refused with a warning and not recorded.
    static void TrackEvent(const AttributionEvent& event);
    static void TrackAdRevenue(const AdRevenueRecord& record);

    // Test switch: the network the install is attributed to (kOrganic unless set).
    static void SetNetwork(std::string network);

    static void Reset();
    // {"started", "environment", "logLevel", "partnerSharing", "events", "adRevenues",
    //  "ignored", "network"}
    static eng::Json Describe();
};

}  // namespace Vendors
