#pragma once
// Where the player is, and whether a data-protection consent prompt is needed there. The
// location comes from the studio's service ("<serviceUrl>/v1/geo" answering
// {"countryCode","region"}), over https, or plain http to this machine only. The answer is
// small and checked: anything but JSON (by its Content-Type) holding an object with a
// two-letter upper-case "countryCode" and a text "region" is a failed look-up, and a failed look-up
// gives an empty Location, which asks for consent (a player is never recorded as consenting because
// the network was down).
#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "sdk/KFServiceSettings.h"
#include "sdk/KFTrackingAutorizationManager.h"
#include "sdk/KFTypes.h"

namespace eng {
class HttpClient;
}

namespace KiteflySdk::TrackingAutorization {

class LocalisationUtils {
public:
    using Callback = std::function<void(Location)>;

    // The countries where consent is asked (plus California, see isGDPRApplied).
    static constexpr std::array<std::string_view, 28> kConsentCountries = {
        "AT", "BE", "BG", "HR", "CY", "CZ", "DK", "EE", "FI", "FR", "DE", "GR", "HU", "IE",
        "IT", "LV", "LT", "LU", "MT", "NL", "PL", "PT", "RO", "SK", "SI", "ES", "SE", "GB"};
    static constexpr std::string_view kRoute = "/v1/geo";
    static constexpr std::size_t kMaxAnswerBytes = 16 * 1024;
    static constexpr int kMaxAnswerDepth = 8;

    // Asks the service where settings point. Calls back exactly once, later, on the main
    // thread: with the location found, or with an empty one after logging why. Only the
    // destruction of client before the answer drops the call.
    static void GetLocalisationCode(eng::HttpClient& client, const KFServiceSettings& settings,
                                    Callback callback);
    // A look-up for KFTrackingAutorizationManager::SetLocationLookup: the service settings as
    // they are now, and a client of its own that lives as long as the look-up.
    static KFTrackingAutorizationManager::LocationLookup MakeLookup();

    // True when consent must be asked: a listed country, "US" with region "CA", or an unknown
    // country (empty code).
    static bool isGDPRApplied(const Location& location);

    // The location in an answer body, or nullopt with the reason in *problem.
    static std::optional<Location> ReadAnswer(std::string_view body, std::string* problem);
    // Why a request may not go to url (not https, and not plain http to this machine), or empty.
    static std::string AddressProblem(std::string_view url);
};

}  // namespace KiteflySdk::TrackingAutorization
