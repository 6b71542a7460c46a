/*
 * Turns game events into single JSON documents, signs each one and posts it to the tracking
 * service. Initialize opens the way once analytics consent is given: it sets the shared start flag
 * and sends the first two events. Later events pass the Started check, then SendEvent builds and
 * signs the body, and OnAnswer or Failed settles the result. The start flag, device identifier and
 * address are static, so they outlive an instance until Reset, while the session id, client and
 * failure count belong to the instance.
 */
#include "sdk/KFAPIManager.h"

#include <cstdint>
#include <random>
#include <utility>

#include "engine/base/process_state.h"
#include "engine/core/ref.h"
#include "engine/platform/device_info.h"
#include "engine/platform/json.h"
#include "engine/platform/text_format.h"
#include "sdk/KFRequestSignature.h"
#include "sdk/KFTrackingAutorization.h"

namespace KiteflySdk::Analytics {
namespace {

// A session of this process, told apart from the others by a random number.
std::string NewSessionId() {
    std::random_device device;
    // Two 32-bit draws fill the high and low halves, and the mask clears the top bit so the number
    // also fits a signed 64-bit integer. With high 0x80000000 and low 1 the result is "1".
    const std::uint64_t high = device();
    const std::uint64_t low = device();
    return std::to_string(((high << 32) | low) & 0x7FFFFFFFFFFFFFFFull);
}

std::string UnixSecondsText() { return std::to_string(eng::ToUnixSeconds(eng::NowUtc())); }

// The placeholder identifier the editor sends, where no device identifier exists.
constexpr std::string_view kEditorIdfa = "00000000-0000-0000-0000-000000000000";

// Why a 2xx answer is not the service's, or empty when it is.
std::string AnswerProblem(const eng::HttpResponse& response) {
    // A 2xx answer without a body counts as stored, so this test must come before the media type
    // test, which an empty answer might not pass.
    if (response.body.empty()) return {};
    if (!response.HasMediaType("application/json")) {
        return "The service's answer is not JSON (Content-Type \"" + response.contentType +
               "\"): the event was not stored";
    }
    const auto parsed = eng::ParseJson(response.body);
    // Only the outer shape is checked: "{}" passes, while "[]" or a bare number does not. The
    // object's fields are not read.
    if (!parsed || !parsed->is_object()) {
        return "The service's answer is not a JSON object: the event was not stored";
    }
    return {};
}

}  // namespace

KFAPIManager::KFAPIManager()
    : settings_(KFServiceSettings::Load()),
      client_(std::make_unique<eng::HttpClient>()),
      sessionId_(NewSessionId()) {
    // The module's Describe shows the statics beside its own state.
    eng::ProcessState::Register("KFAPIManager", &KFAPIManager::Reset);
    // The address is built only here. After Reset it is empty, which TransportProblem refuses, so
    // sending works again only after another instance is constructed.
    AnalyticsUrl = settings_.serviceUrl + std::string(kTrackingPath);
    client_->SetTimeout(settings_.timeout);
    client_->SetMaxBodyBytes(kMaxAnswerBytes);
}

KFAPIManager::~KFAPIManager() = default;

eng::Json KFAPIManager::Describe() const {
    eng::Json out = KFAnalyticsAbstract::Describe();
    out["serviceStarted"] = isInit;
    out["AnalyticsUrl"] = AnalyticsUrl;
    out["failedPosts"] = failedPosts_;
    return out;
}

void KFAPIManager::OnDestroy() {
    // No answer may reach a module that is gone.
    client_.reset();
}

// Clears the statics only; a living instance keeps its settings, client, session id and failure
// count.
void KFAPIManager::Reset() {
    isInit = false;
    _idfa.clear();
    AnalyticsUrl.clear();
}

std::string KFAPIManager::TransportProblem(std::string_view url) {
    constexpr std::string_view kHttps = "https://";
    constexpr std::string_view kHttp = "http://";
    if (url.starts_with(kHttps) && url.size() > kHttps.size()) return {};
    if (url.starts_with(kHttp)) {
        std::string_view authority = url.substr(kHttp.size());
        authority = authority.substr(0, authority.find_first_of("/?#"));
        // The host follows the last '@'. Without this cut, "localhost@other" would be judged by
        // its user part and not by the host really contacted.
        if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
            authority = authority.substr(at + 1);
        }
        std::string_view host = authority;
        // An IPv6 host holds colons itself, so it is cut after the bracket: "[::1]:8080" gives
        // "[::1]", where a cut at the first colon would leave "[". A missing bracket keeps the
        // whole text, which then matches no loopback name.
        if (host.starts_with('[')) {
            host = host.substr(
                0, host.find(']') == std::string_view::npos ? host.size() : host.find(']') + 1);
        } else {
            host = host.substr(0, host.find(':'));
        }
        if (host == "127.0.0.1" || host == "localhost" || host == "[::1]") return {};
    }
    return "the tracking address must use https (plain http only to this machine's loopback "
           "address): " +
           std::string(url);
}

void KFAPIManager::Initialize() {
    if (!TrackingAutorization::KFTrackingAutorization::isAnalyticsTrackingAccepted()) {
        // The player refused analytics: this service is never reached in this process.
        ClosePool("analytics tracking was refused");
        return;
    }
    // The flag is static, so this also stops a second instance in the same process until Reset is
    // called.
    if (isInit) {
        LogWarning("Initialization asked again: the module has already started");
        return;
    }
    isInit = true;
    // Taken before the identifier is asked for, so "ga_user" carries the start time as its value
    // even if the identifier arrives late; the event's own "ts" is the time of sending.
    const std::string startTs = UnixSecondsText();
    eng::Ref<KFAPIManager> self(this);
    if (eng::DeviceInfo::IsEditor()) {
        _idfa = kEditorIdfa;
        SendEvent("ga_user", startTs);
    } else {
        // The identifier may arrive after this method has returned. The "Initialization" event
        // below does not wait for it and carries whatever _idfa holds at that moment.
        eng::DeviceInfo::AdvertisingIdentifier([self, startTs](std::string id) {
            KFAPIManager* module = self.get();
            if (module == nullptr) return;
            _idfa = std::move(id);
            module->SendEvent("ga_user", startTs);
        });
    }
    // The one event sent with a callback: its outcome decides whether the module reports itself as
    // initialized.
    SendEvent("Initialization", "", [self](bool stored) {
        if (KFAPIManager* module = self.get()) module->InitializationCompleted(stored);
    });
}

// Any problem found before posting reaches the callback as false before this method returns;
// otherwise the callback waits for OnAnswer.
void KFAPIManager::SendEvent(const std::string& evt, const std::string& value,
                             SendCallback callback) {
    eng::Json metric = eng::Json::object();
    metric["evt"] = evt;
    metric["value"] = value;
    metric["ts"] = UnixSecondsText();
    eng::Json body = eng::Json::object();
    body["idfa"] = _idfa;
    body["bundle_id"] = eng::DeviceInfo::PackageIdentifier();
    body["session_id"] = sessionId_;
    body["os"] = eng::DeviceInfo::OperatingSystem();
    body["build"] = eng::DeviceInfo::AppVersion();
    body["metrics"] = eng::Json::array({std::move(metric)});
    // The signature is computed over this exact text and the same text is posted. Changing or
    // dumping the body again between the two could make them disagree.
    const std::string text = eng::DumpJson(body);

    // The first problem found is the one reported: settings, then address, then a client already
    // released by OnDestroy.
    std::string problem = settings_.Problem();
    if (problem.empty()) problem = TransportProblem(AnalyticsUrl);
    if (problem.empty() && !client_) problem = "the module is being destroyed";
    if (!problem.empty()) {
        Failed("The event " + evt + " was not sent: " + problem, callback);
        return;
    }
    // Set on this request only: nothing of it stays on the client for a later request.
    const eng::HttpClient::Headers headers = {
        {"Content-Type", "application/json"},
        {"Authorization",
         KFRequestSignature::AuthorizationValue("hmac", settings_.serviceKey, text)},
        {"User-Agent", eng::DeviceInfo::DeviceModel()},
    };
    eng::Ref<KFAPIManager> self(this);
    client_->Post(
        AnalyticsUrl, text,
        [self, callback = std::move(callback)](const eng::HttpResponse& response) {
            if (KFAPIManager* module = self.get()) module->OnAnswer(response, callback);
        },
        headers);
}

void KFAPIManager::OnAnswer(const eng::HttpResponse& response, const SendCallback& callback) {
    // Only a 2xx answer from the service means it stored the event: one without a body, or
    // its JSON object. Anything else under a 2xx (a portal's page, a proxy's) stored nothing.
    if (response.ok) {
        if (const std::string problem = AnswerProblem(response); !problem.empty()) {
            Failed(problem, callback);
            return;
        }
        if (callback) callback(true);
        return;
    }
    // A client error text is preferred; without one the status is used, for example "HTTP 503".
    Failed(response.error.empty() ? "HTTP " + std::to_string(response.status) : response.error,
           callback);
}

// The shared end of every failed send. The event is not kept or sent again.
void KFAPIManager::Failed(const std::string& error, const SendCallback& callback) {
    ++failedPosts_;
    LogError(error);
    if (callback) callback(false);
}

// An event turned away here is logged as a warning but does not raise failedPosts_, which counts
// only sends that were tried.
bool KFAPIManager::Started(std::string_view evt) const {
    if (!isInit) {
        LogWarning("The event " + std::string(evt) + " was not sent: the module has not started");
    }
    return isInit;
}

void KFAPIManager::ProgressionEvent(LevelStatus statusKF, const std::string& level,
                                    const std::string& subLevel, int score) {
    const std::string evt = ToString(statusKF);
    if (!Started(evt)) return;
    // The parts are joined directly: level "12" with the default subLevel and score gives "12-1".
    SendEvent(evt, level + subLevel + std::to_string(score));
}

void KFAPIManager::DesignEventSimple(const std::string& eventId, float eventValue) {
    if (!Started(eventId)) return;
    SendEvent(eventId, ValueText(eventValue));
}

void KFAPIManager::DesignEventDictio(const std::string& eventId, const KFValueTable& customFields,
                                     float eventValue) {
    if (!Started(eventId)) return;
    SendEvent(eventId, ValueText(eventValue) + "-" + MapText(customFields));
}

void KFAPIManager::AdEvent(AdAction adAction, AdType adType, const std::string& adSdkName,
                           const std::string& adPlacement) {
    // The name is built before the start check so that the warning can show it.
    const std::string evt = ToString(adAction) + "-" + ToString(adType);
    if (!Started(evt)) return;
    SendEvent(evt, adSdkName + "-" + adPlacement);
}

}  // namespace KiteflySdk::Analytics
