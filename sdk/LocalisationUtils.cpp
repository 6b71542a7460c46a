/*
 * Looks up the player's country and region over HTTP and decides from them whether consent must be
 * asked. The function from MakeLookup calls GetLocalisationCode, which vets the address with
 * AddressProblem, sends the request and passes the body to ReadAnswer. Failures are logged and
 * reach the callback as an empty Location, which isGDPRApplied treats as a place where consent is
 * needed.
 */
#include "sdk/LocalisationUtils.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <utility>

#include "engine/base/log.h"
#include "engine/base/main_thread.h"
#include "engine/platform/http_client.h"
#include "engine/platform/json.h"

namespace KiteflySdk::TrackingAutorization {
namespace {

constexpr std::string_view kErrorPrefix = "An error happened when trying to get country code : ";

std::string Lower(std::string_view text) {
    std::string out(text);
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char may hold for non-ASCII bytes.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// kConsentCountries is compared exactly, so a code such as "fr" must be refused here: it would
// match no entry and read as a country without consent rules.
bool IsCountryCode(const std::string& code) {
    return code.size() == 2 &&
           std::all_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// Logs the failure and answers with an empty location, later, like an answer from the network.
void Fail(const std::string& why, LocalisationUtils::Callback callback) {
    eng::Log::Error(std::string(kErrorPrefix) + why);
    eng::MainThread::Post([callback = std::move(callback)] { callback(Location{}); });
}

}  // namespace

void LocalisationUtils::GetLocalisationCode(eng::HttpClient& client,
                                            const KFServiceSettings& settings, Callback callback) {
    // Calling an empty std::function throws, so the request is not even sent.
    if (!callback) return;
    // Tested apart from AddressProblem, which would see just the route and complain about the
    // scheme instead of naming where to set the address.
    if (settings.serviceUrl.empty()) {
        Fail("no service address is set (" + std::string(KFServiceSettings::kUrlVariable) + " or " +
                 std::string(KFServiceSettings::path) + ")",
             std::move(callback));
        return;
    }
    const std::string url = settings.serviceUrl + std::string(kRoute);
    // The check covers the complete url that Get receives, route included.
    if (const std::string problem = AddressProblem(url); !problem.empty()) {
        Fail(problem, std::move(callback));
        return;
    }
    client.SetTimeout(settings.timeout);
    client.SetMaxBodyBytes(kMaxAnswerBytes);
    client.Get(url, [callback = std::move(callback)](const eng::HttpResponse& response) {
        if (!response.ok) {
            eng::Log::Error(std::string(kErrorPrefix) + response.error);
            callback(Location{});
            return;
        }
        // A page of another type that happens to parse is not the service's answer.
        if (!response.HasMediaType("application/json")) {
            eng::Log::Error(std::string(kErrorPrefix) + "the answer is not JSON (Content-Type \"" +
                            response.contentType + "\")");
            callback(Location{});
            return;
        }
        std::string problem;
        auto location = ReadAnswer(response.body, &problem);
        if (!location) {
            eng::Log::Error(std::string(kErrorPrefix) + problem);
            callback(Location{});
            return;
        }
        callback(std::move(*location));
    });
}

KFTrackingAutorizationManager::LocationLookup LocalisationUtils::MakeLookup() {
    // std::function needs a copyable closure and a unique_ptr is not copyable, so it sits inside a
    // shared_ptr. Copies of the look-up thus share one client, and the closure can fill it in
    // later without being mutable.
    auto client = std::make_shared<std::unique_ptr<eng::HttpClient>>();
    return [client, settings = KFServiceSettings::Load()](
               KFTrackingAutorizationManager::LocationAnswer answer) {
        // Made on first use: a lookup that is never asked opens no worker.
        if (!*client) *client = std::make_unique<eng::HttpClient>();
        // The Location is wrapped into an optional that holds a value, so a failed look-up arrives
        // as a present but empty Location, not as nullopt.
        GetLocalisationCode(**client, settings, [answer = std::move(answer)](Location location) {
            if (answer) answer(std::move(location));
        });
    };
}

bool LocalisationUtils::isGDPRApplied(const Location& location) {
    // Not knowing where the player is must not count as a place without consent rules.
    if (location.countryCode.empty()) return true;
    if (std::find(kConsentCountries.begin(), kConsentCountries.end(), location.countryCode) !=
        kConsentCountries.end()) {
        return true;
    }
    // "CA" means California only as a region of "US". As a country code it is Canada, which is not
    // in the list, so the result is false.
    return location.countryCode == "US" && location.regionCode == "CA";
}

std::optional<Location> LocalisationUtils::ReadAnswer(std::string_view body, std::string* problem) {
    const auto fail = [&](std::string why) -> std::optional<Location> {
        // problem may be null, and it is written only on failure.
        if (problem) *problem = std::move(why);
        return std::nullopt;
    };
    // Checked before parsing, and independently of the client's own limit, since any caller may
    // pass a body. Exactly 16384 bytes still pass.
    if (body.size() > kMaxAnswerBytes) {
        return fail("the answer is larger than " + std::to_string(kMaxAnswerBytes) + " bytes");
    }
    std::string error;
    const auto parsed = eng::ParseJson(body, &error, kMaxAnswerDepth);
    // The parser's message may quote the body: only its position is told.
    if (!parsed) return fail("the answer is not JSON " + eng::JsonErrorPosition(error));
    if (!parsed->is_object()) return fail("the answer is not a JSON object");
    const auto country = parsed->find("countryCode");
    if (country == parsed->end() || !country->is_string()) {
        return fail("the answer has no text \"countryCode\"");
    }
    const auto region = parsed->find("region");
    // Required for every country, although only "US" uses it: a US answer without a region would
    // otherwise count as outside California.
    if (region == parsed->end() || !region->is_string()) {
        return fail("the answer has no text \"region\"");
    }
    Location location{country->get<std::string>(), region->get<std::string>()};
    if (!IsCountryCode(location.countryCode)) {
        return fail("the answer's \"countryCode\" is not two upper-case letters");
    }
    return location;
}

std::string LocalisationUtils::AddressProblem(std::string_view url) {
    const std::string lower = Lower(url);
    if (lower.rfind("https://", 0) == 0) return {};
    constexpr std::string_view kHttp = "http://";
    if (lower.rfind(kHttp, 0) != 0) return "the service address is neither https nor http";
    const std::size_t start = kHttp.size();
    const std::size_t end = lower.find_first_of("/?#", start);
    const std::string authority =
        lower.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // "http://127.0.0.1@elsewhere" names another host: a user part is never accepted.
    if (authority.find('@') == std::string::npos) {
        std::string host;
        if (!authority.empty() && authority.front() == '[') {
            // An IPv6 host contains colons, so it is cut after ']': "[::1]:8080" gives "[::1]".
            // Without a ']', npos + 1 wraps to 0 and the empty host is refused.
            host = authority.substr(0, authority.find(']') + 1);
        } else {
            host = authority.substr(0, authority.find(':'));
        }
        // The whole host must match, so "localhost.example" does not pass as this machine.
        if (host == "127.0.0.1" || host == "localhost" || host == "[::1]") return {};
    }
    return "plain http is only allowed to this machine (127.0.0.1, ::1, localhost); use https";
}

}  // namespace KiteflySdk::TrackingAutorization
