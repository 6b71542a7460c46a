#pragma once
// Desktop stand-in for the second analytics service: progression, design and ad events, and
// the revenue of each paid ad impression through its impression listener. It starts only with
// its scene object (AnalyticsServiceBObject) present and the game's keys registered there for
// the platform this build runs as. Every event it would have sent is recorded in the
// "analytics-b" outbox, and only once it has started with event submission enabled.
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/json.h"

namespace Vendors {

class AnalyticsServiceB {
public:
    static constexpr std::string_view kVendor = "analytics-b";
    // The service's own words when its scene object is missing.
    static constexpr std::string_view kMissingObjectError =
        "AnalyticsServiceB: the service's object has not been created in the scene. Add an "
        "AnalyticsServiceBObject to the first scene.";

    enum class ProgressionStatus { Undefined, Start, Complete, Fail };
    enum class AdAction { Undefined, Clicked, Show, FailedShow, RewardReceived, Request, Loaded };
    enum class AdType {
        Undefined,
        Video,
        RewardedVideo,
        Playable,
        Interstitial,
        OfferWall,
        Banner
    };

    // The service's values by member name; any other name is its Undefined.
    static ProgressionStatus ProgressionStatusFromName(std::string_view name);
    static AdAction AdActionFromName(std::string_view name);
    static AdType AdTypeFromName(std::string_view name);
    static std::string Name(ProgressionStatus status);
    static std::string Name(AdAction action);
    static std::string Name(AdType type);

    static void SetEnabledEventSubmission(bool enabled);
    // The listener that hears the revenue of every paid impression once the service runs.
    static void SubscribeImpressionRevenue();
    // Starts with the keys of the platform `platform` found on the scene object. False, with
    // nothing started, when the object is missing or those keys are not set.
    static bool Initialize(std::string_view platform);
    static bool IsInitialized();

    static void AddProgressionEvent(ProgressionStatus status, std::string_view progression01,
                                    std::string_view progression02, std::optional<int> score);
    static void AddDesignEvent(std::string_view eventId, float value);
    // The custom fields are a JSON object, sent beside the value.
    static void AddDesignEvent(std::string_view eventId, float value,
                               const eng::Json& customFields);
    static void AddAdEvent(AdAction action, AdType type, std::string_view sdkName,
                           std::string_view placement);
    // What the impression listener hears from the ad network: one paid impression.
    static void ImpressionRevenue(std::string_view format, std::string_view network,
                                  std::string_view adUnit, std::string_view placement,
                                  double revenue);

    static void Reset();
    // {"initialized", "submissionEnabled", "listening", "sent", "dropped"}
    static eng::Json Describe();
};

}  // namespace Vendors
