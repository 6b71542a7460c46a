/*
 * Hands out numbered bid requests and answers them once enough time has been fed in. A Create call
 * stores an idle request, LoadAd gives it handlers and a countdown, and Tick runs the countdowns
 * and calls one handler for each request that is due. Requests, cached settings and switches live
 * in one State behind S(), and the outcome is decided when the answer is given, not when the load
 * is asked for. Without calls to Tick no request is answered.
 */
#include "sdk/vendors/BidNetwork.h"

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "sdk/KFCallRecord.h"
#include "sdk/KFSettingsAsset.h"

namespace Vendors {
namespace {

using KiteflySdk::KFCallRecord;

struct Request {
    BidNetwork::Kind kind = BidNetwork::Kind::Banner;
    std::string slotId;
    int width = 0;
    int height = 0;
    bool loading = false;
    double remaining = 0.0;
    std::function<void(BidNetwork::Bid)> onBid;
    std::function<void(BidNetwork::BidError)> onError;
};

struct State {
    std::optional<BidNetwork::Settings> settings;
    // Unset leaves the choice to the settings; a value here overrides their answersWithBid.
    std::optional<bool> script;
    bool initialized = false;
    std::string appId;
    std::string mediation;
    bool geo = false, testing = false, logging = false;
    // Ids start at 1, so 0 never names a request. Reset starts the count again, so an id held from
    // before it may come to name a new request.
    BidNetwork::RequestId next = 1;
    // Ordered by id, so requests due in the same Tick are answered in the order they were created.
    std::map<BidNetwork::RequestId, Request> requests;
};

State& S() {
    static State state;
    return state;
}

const char* KindName(BidNetwork::Kind kind) {
    switch (kind) {
        case BidNetwork::Kind::Banner: return "banner";
        case BidNetwork::Kind::Interstitial: return "interstitial";
        case BidNetwork::Kind::Video: return "video";
    }
    return "";
}

// Common path of the three Create calls. The id is taken before the call is recorded so that the
// record can include it. The request stays idle, with loading false, until LoadAd.
BidNetwork::RequestId Create(BidNetwork::Kind kind, int width, int height, std::string_view slotId,
                             std::string_view call) {
    State& s = S();
    const BidNetwork::RequestId id = s.next++;
    KFCallRecord::Add("BidNetwork." + std::string(call),
                      eng::Json::array({width, height, slotId, id}));
    Request request;
    request.kind = kind;
    request.slotId = std::string(slotId);
    request.width = width;
    request.height = height;
    s.requests[id] = std::move(request);
    return id;
}

void ReadNumber(const eng::Json& asset, std::string_view field, double lo, double hi, double& out) {
    KiteflySdk::KFSettingsAsset::ReadNumber(BidNetwork::Settings::path, asset, field, lo, hi, out);
}

}  // namespace

BidNetwork::Settings BidNetwork::Settings::Load() {
    Settings out;
    const auto asset = KiteflySdk::KFSettingsAsset::Load(path);
    // Without an asset the defaults in the struct apply.
    if (!asset) return out;
    ReadNumber(*asset, "latencySeconds", 0.0, 600.0, out.latencySeconds);
    // A missing field keeps the default silently, while one of the wrong type keeps it and logs an
    // error.
    if (const auto it = asset->find("answersWithBid"); it != asset->end()) {
        if (it->is_boolean()) {
            out.answersWithBid = it->get<bool>();
        } else {
            eng::Log::Error("Settings asset " +
                            KiteflySdk::KFSettingsAsset::FileFor(path).string() +
                            ": \"answersWithBid\" must be true or false: the default is used");
        }
    }
    ReadNumber(*asset, "bannerPrice", 0.0, 10000.0, out.bannerPrice);
    ReadNumber(*asset, "interstitialPrice", 0.0, 10000.0, out.interstitialPrice);
    ReadNumber(*asset, "videoPrice", 0.0, 10000.0, out.videoPrice);
    return out;
}

const BidNetwork::Settings& BidNetwork::settings() {
    State& s = S();
    // Loaded on first use and then kept, so a change to the asset shows only after Reset.
    if (!s.settings) s.settings = Settings::Load();
    return *s.settings;
}

void BidNetwork::Initialize(std::string_view appId) {
    KFCallRecord::Add("BidNetwork.Initialize", eng::Json::array({appId}));
    S().appId = std::string(appId);
    // An empty app id leaves the network uninitialised, and also undoes an earlier Initialize.
    S().initialized = !appId.empty();
}

bool BidNetwork::IsInitialized() { return S().initialized; }

void BidNetwork::SetMediationNetwork(std::string_view name) {
    KFCallRecord::Add("BidNetwork.SetMediationNetwork", eng::Json::array({name}));
    S().mediation = std::string(name);
}

void BidNetwork::SetUseGeoLocation(bool on) {
    KFCallRecord::Add("BidNetwork.SetUseGeoLocation", eng::Json::array({on}));
    S().geo = on;
}

void BidNetwork::EnableTesting(bool on) {
    KFCallRecord::Add("BidNetwork.EnableTesting", eng::Json::array({on}));
    S().testing = on;
}

void BidNetwork::EnableLogging(bool on) {
    KFCallRecord::Add("BidNetwork.EnableLogging", eng::Json::array({on}));
    S().logging = on;
}

BidNetwork::RequestId BidNetwork::CreateBannerRequest(int width, int height,
                                                      std::string_view slotId) {
    return Create(Kind::Banner, width, height, slotId, "CreateBannerRequest");
}

BidNetwork::RequestId BidNetwork::CreateInterstitialRequest(std::string_view slotId) {
    return Create(Kind::Interstitial, 0, 0, slotId, "CreateInterstitialRequest");
}

BidNetwork::RequestId BidNetwork::CreateVideoRequest(int width, int height,
                                                     std::string_view slotId) {
    return Create(Kind::Video, width, height, slotId, "CreateVideoRequest");
}

// An unknown or released id gets a warning and neither handler is called. Loading a request that
// is still waiting restarts its latency and replaces its handlers, so the first pair is never
// called.
void BidNetwork::LoadAd(RequestId request, std::function<void(Bid)> onBid,
                        std::function<void(BidError)> onError) {
    KFCallRecord::Add("BidNetwork.LoadAd", eng::Json::array({request}));
    auto it = S().requests.find(request);
    if (it == S().requests.end()) {
        eng::Log::Warning("BidNetwork: no bid request " + std::to_string(request) + " to load");
        return;
    }
    it->second.loading = true;
    it->second.remaining = settings().latencySeconds;
    it->second.onBid = std::move(onBid);
    it->second.onError = std::move(onError);
}

// Dropping the entry also drops its handlers; an unknown id changes nothing.
void BidNetwork::Release(RequestId request) {
    KFCallRecord::Add("BidNetwork.Release", eng::Json::array({request}));
    S().requests.erase(request);
}

// Works in two passes: the first counts down and collects the due ids, the second answers them.
// Handlers may create or release requests, which would disturb the map while it is being walked.
// With a latency of 0.4 and ticks of 0.25, the first tick leaves 0.15 and the second brings the
// answer.
void BidNetwork::Tick(float unscaledSeconds) {
    State& s = S();
    // A negative, infinite or NaN step counts as zero, so it can neither lengthen a wait nor spoil
    // the countdown.
    const double dt = std::isfinite(unscaledSeconds) ? std::max(0.0f, unscaledSeconds) : 0.0;
    std::vector<RequestId> due;
    for (auto& [id, request] : s.requests) {
        if (!request.loading) continue;
        request.remaining -= dt;
        // The small tolerance keeps a rounding remainder from delaying an answer by one more tick.
        if (request.remaining <= 1e-9) due.push_back(id);
    }
    for (const RequestId id : due) {
        // Looked up again because a handler called earlier in this loop may have released this
        // request.
        auto it = s.requests.find(id);
        if (it == s.requests.end() || !it->second.loading) continue;
        // Cleared before the handler runs, so a handler can call LoadAd on the same request and
        // that new load stays in force.
        it->second.loading = false;
        // Moved out first: the answer may release or create requests.
        auto onBid = std::move(it->second.onBid);
        auto onError = std::move(it->second.onError);
        const Request request = it->second;
        const bool withBid = s.script.value_or(settings().answersWithBid);
        // Checked at answer time and ahead of the script: an Initialize that arrives during the
        // latency still counts, and without one even a scripted bid becomes an error.
        if (!s.initialized) {
            const BidError error{kNotInitialized, "the bid network is not initialised"};
            KFCallRecord::Add("BidNetwork.OnFailure",
                              eng::Json::array({id, error.code, error.message}));
            if (onError) onError(error);
        } else if (withBid) {
            const auto& st = settings();
            Bid bid;
            bid.slotId = request.slotId;
            bid.kind = KindName(request.kind);
            // With the default settings a banner bids 0.5, an interstitial 6.0 and a video 11.0.
            bid.price = request.kind == Kind::Banner         ? st.bannerPrice
                        : request.kind == Kind::Interstitial ? st.interstitialPrice
                                                             : st.videoPrice;
            bid.payload = eng::DumpJson(eng::Json{
                {"slot", bid.slotId}, {"kind", bid.kind}, {"price", bid.price}, {"request", id}});
            // Recorded before the handler runs, so the call list shows the answer ahead of any
            // calls the handler makes.
            KFCallRecord::Add("BidNetwork.OnSuccess", eng::Json::array({id, bid.payload}));
            if (onBid) onBid(bid);
        } else {
            const BidError error{kNoBid, "no bid for this slot"};
            KFCallRecord::Add("BidNetwork.OnFailure",
                              eng::Json::array({id, error.code, error.message}));
            if (onError) onError(error);
        }
    }
}

// Read when an answer is given, so it also affects loads already waiting; nullopt hands the choice
// back to the settings.
void BidNetwork::ScriptAnswers(std::optional<bool> withBid) { S().script = withBid; }

// Waiting requests are dropped without an answer, and the settings are loaded afresh on next use.
void BidNetwork::Reset() { S() = State{}; }

eng::Json BidNetwork::Describe() {
    const State& s = S();
    eng::Json requests = eng::Json::object();
    // An answered request stays listed with loading false until it is released.
    for (const auto& [id, r] : s.requests) {
        requests[std::to_string(id)] = {
            {"kind", KindName(r.kind)}, {"slotId", r.slotId}, {"loading", r.loading}};
    }
    return {{"initialized", s.initialized}, {"mediation", s.mediation}, {"requests", requests}};
}

}  // namespace Vendors
