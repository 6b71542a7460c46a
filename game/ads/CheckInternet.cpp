/*
 * Turns the answer to "can the service be reached" into the overlay, the banner and the time
 * scale. Ask picks a probe, OnAnswer stores its result and Checkus applies it; Update only catches
 * the level starting while the last answer was offline. ServiceProbe builds the network probe on
 * an address accepted by HealthUrl, and IsHealthAnswer judges the response. An answer may come
 * frames later, so the component is held by a reference tested before use.
 */
#include "game/ads/CheckInternet.h"

#include <cctype>
#include <utility>

#include "engine/base/log.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/platform/http_client.h"
#include "engine/platform/json.h"
#include "game/ads/GorskAds.h"
#include "game/flow/GameManager.h"
#include "sdk/KFServiceSettings.h"

namespace {

// A health answer is tiny: a larger one is not the service's.
constexpr std::size_t kProbeBodyCap = 4096;

// Online only on the service's own answer, whole: a 2xx of JSON {"status":"ok"}. A portal or a
// proxy on the way answers 2xx too, with a page of its own, while the service is out of reach.
bool IsHealthAnswer(const eng::HttpResponse& response) {
    if (!response.ok || !response.HasMediaType("application/json")) return false;
    const auto parsed = eng::ParseJson(response.body, nullptr, 4);
    if (!parsed || !parsed->is_object()) return false;
    const auto status = parsed->find("status");
    return status != parsed->end() && *status == "ok";
}

std::string Lower(std::string_view text) {
    std::string out(text);
    // tolower is undefined for negative values other than EOF, hence the cast to unsigned char
    // first.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// 127.0.0.0/8 written as four decimal numbers.
bool IsLoopbackIpv4(std::string_view host) {
    int parts = 0;
    int first = -1;
    std::size_t i = 0;
    while (i <= host.size()) {
        std::size_t j = i;
        int value = 0;
        while (j < host.size() && std::isdigit(static_cast<unsigned char>(host[j]))) {
            value = value * 10 + (host[j] - '0');
            // Stopping at a fourth digit also keeps a long run of digits from overflowing value.
            if (value > 255 || j - i >= 3) return false;
            ++j;
        }
        if (j == i) return false;
        if (parts == 0) first = value;
        ++parts;
        if (j == host.size()) break;
        if (host[j] != '.') return false;
        i = j + 1;
    }
    return parts == 4 && first == 127;
}

bool IsLoopbackHost(std::string_view host) {
    const std::string h = Lower(host);
    return h == "localhost" || h == "::1" || IsLoopbackIpv4(h);
}

}  // namespace

std::string CheckInternet::HealthUrl(std::string_view baseUrl, std::string* why) {
    auto refuse = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return std::string();
    };
    // Trailing slashes go because the health path brings its own: a base ending in /api/ gives
    // /api/v1/health.
    std::string base(baseUrl);
    while (!base.empty() && base.back() == '/') base.pop_back();
    if (base.empty()) return refuse("no service address is set");
    const std::size_t schemeEnd = base.find("://");
    if (schemeEnd == std::string::npos) return refuse("the service address has no scheme");
    const std::string scheme = Lower(base.substr(0, schemeEnd));
    if (scheme != "https" && scheme != "http") return refuse("the service address must use https");
    // The health path is appended at the very end, where a query or fragment would absorb it.
    if (base.find_first_of("?#") != std::string::npos)
        return refuse("the service address must not carry a query or a fragment");
    const std::size_t hostStart = schemeEnd + 3;
    const std::size_t authorityEnd = base.find('/', hostStart);
    std::string authority =
        base.substr(hostStart, authorityEnd == std::string::npos ? std::string::npos
                                                                 : authorityEnd - hostStart);
    // Must precede the host parsing, which stops at the first colon: localhost:x@other would be
    // taken for localhost.
    if (authority.find('@') != std::string::npos)
        return refuse("the service address must not carry a user name");
    std::string host;
    // An IPv6 host has colons of its own, so it is read between its brackets: [::1]:8080 gives
    // ::1, the form IsLoopbackHost compares with.
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string::npos) return refuse("the service address has a broken host");
        host = authority.substr(1, close - 1);
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    if (host.empty()) return refuse("the service address has no host");
    if (scheme == "http" && !IsLoopbackHost(host))
        return refuse("the service address must use https (plain http only on this machine)");
    return base + std::string(kHealthPath);
}

CheckInternet::Probe CheckInternet::ServiceProbe(std::string baseUrl,
                                                 std::chrono::milliseconds timeout) {
    struct State {
        std::string url;
        std::string why;
        std::chrono::milliseconds timeout;
        std::unique_ptr<eng::HttpClient> client;  // made on first use, on the main thread
    };
    // A std::function must be copyable and State holds a unique_ptr, so the probe captures a
    // shared pointer. Copies of one probe then share one client, and the address is judged once,
    // here.
    auto state = std::make_shared<State>();
    state->url = HealthUrl(baseUrl, &state->why);
    state->timeout = timeout;
    return [state](Answer answer) {
        if (state->url.empty()) {
            eng::Log::Warning("Connectivity check: " + state->why + "; playing offline");
            if (answer) answer(false);
            return;
        }
        if (!state->client) {
            state->client = std::make_unique<eng::HttpClient>();
            state->client->SetTimeout(state->timeout);
            state->client->SetFollowRedirects(false);
            state->client->SetMaxBodyBytes(kProbeBodyCap);
        }
        state->client->Get(state->url, [answer](const eng::HttpResponse& response) {
            if (answer) answer(IsHealthAnswer(response));
        });
    };
}

CheckInternet::Probe CheckInternet::ServiceProbe() {
    // The settings are read when the probe is built, not at each ask.
    return ServiceProbe(KiteflySdk::KFServiceSettings::Load().serviceUrl);
}

void CheckInternet::Start() {
    if (splashScreen) return;
    // Resolved before Ask, because an immediate answer runs Checkus, which uses it, inside this
    // call.
    if (!gorskAds) gorskAds = GameManager::GorskAds;
    Ask();
}

void CheckInternet::Update() {
    // gameStarted latches, so the pause below is applied at most once; later answers pause or
    // resume through Checkus.
    if (splashScreen || gameStarted) return;
    gameStarted = GameManager::Start;
    // Offline when the level starts: the level waits, as it would for an answer arriving now.
    if (gameStarted && _answered && !connected) time().SetTimeScale(0.0f);
}

void CheckInternet::TestAgain() {
    if (splashScreen) return;
    Ask();
}

void CheckInternet::Ask() {
    ++_asked;
    Probe ask = probe;
    if (!ask) {
        if (const ConnectivityProbe* shared = ConnectivityProbe::Find(engine()))
            ask = shared->probe;
    }
    if (!ask) {
        OnAnswer(true);
        return;
    }
    ask([self = eng::Ref<CheckInternet>(this)](bool connectedNow) {
        if (self) self->OnAnswer(connectedNow);
    });
}

void CheckInternet::OnAnswer(bool connectedNow) {
    _hasConnection = connectedNow;
    // connected is false from the beginning; this flag lets Update tell "offline" from "not
    // answered yet".
    _answered = true;
    Checkus();
}

void CheckInternet::Checkus() {
    connected = _hasConnection;
    if (GorskAds::AlreadyBanner && gorskAds) gorskAds->BannerToggle(connected);
    for (eng::Transform* child : transform().Children()) child->gameObject().SetActive(!connected);
    // An online answer during an ad leaves the time scale to the ad's own ending. An offline one
    // before the level starts pauses nothing yet: Update does it at the start.
    if (connected && !GorskAds::InAds) {
        time().SetTimeScale(1.0f);
    } else if (!connected && gameStarted) {
        time().SetTimeScale(0.0f);
    }
}

eng::Json CheckInternet::Describe() const {
    return {{"splashScreen", splashScreen},
            {"connected", connected},
            {"gameStarted", gameStarted},
            {"_hasConnection", _hasConnection},
            {"asked", _asked}};
}

ConnectivityProbe& ConnectivityProbe::Of(eng::Engine& engine) {
    if (auto* s = engine.GetSystem<ConnectivityProbe>()) return *s;
    return engine.AddSystem<ConnectivityProbe>();
}

// Unlike Of, adds nothing: the result is null when the engine has no such system, and Ask then
// counts as connected.
ConnectivityProbe* ConnectivityProbe::Find(const eng::Engine& engine) {
    return engine.GetSystem<ConnectivityProbe>();
}
