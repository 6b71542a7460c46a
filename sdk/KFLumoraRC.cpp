/*
 * Fetches remote configurations and A/B tests over HTTP, keeps them in a cache file and copies
 * their values over the game's defaults. Defaults must be in the values table before a fetch,
 * since a name without one is ignored. A good answer is merged with the cache, applied and written
 * back; any failure falls back to the cached values. Both paths finish in EndExchange, so the
 * caller is told either way. The _cache, _cacheAbtest and _cacheConfigs members are rebuilt from
 * the file on each exchange and must change together.
 */
#include "sdk/KFLumoraRC.h"

#include <algorithm>

#include <exception>
#include <stdexcept>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/base/log.h"
#include "engine/base/process_state.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/device_info.h"
#include "engine/platform/text_format.h"
#include "sdk/KFAnalytics.h"
#include "sdk/KFNumberText.h"
#include "sdk/KFRequestSignature.h"

namespace KiteflySdk::RemoteConfig {
namespace {

// An entry's field as text: a string as it is, a missing field or null as "", anything else
// as its JSON text.
std::string NodeText(const eng::Json& node) {
    if (node.is_string()) return node.get<std::string>();
    if (node.is_null()) return {};
    return eng::DumpJson(node);
}

// An entry that is not an object and a missing key both give an empty text, so callers need no
// checks of their own.
std::string Field(const eng::Json& entry, std::string_view key) {
    if (!entry.is_object()) return {};
    const auto it = entry.find(key);
    return it == entry.end() ? std::string() : NodeText(*it);
}

// Handles text, number and bool; std::get would throw for any other alternative.
std::string ValueText(const KFValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* number = std::get_if<double>(&value)) return NumberText(*number);
    return std::get<bool>(value) ? "True" : "False";
}

// The file as the module creates it when there is none yet.
constexpr std::string_view kEmptyCache = R"({"":{}})";

// The cache may hold tens of thousands of entries: removing or setting them one by one walks
// the whole object each time, so changes to many entries are made in one pass.
void EraseMembers(eng::Json& object, const std::unordered_set<std::string>& names) {
    if (names.empty()) return;
    eng::Json kept = eng::Json::object();
    eng::Json::object_t::Container& out = kept.get_ref<eng::Json::object_t&>();
    // The values are moved out, so object is half empty until the assignment after the loop
    // replaces it.
    for (auto& [key, value] : object.get_ref<eng::Json::object_t&>()) {
        if (!names.contains(key)) out.emplace_back(key, std::move(value));
    }
    object = std::move(kept);
}

// Replaces known members in place and appends new ones, keeping the order that SortCache relies
// on. With {a, b} and members b, c, c, the result is a, b, c: b keeps its position and the second
// c overwrites the first.
void SetMembers(eng::Json& object, std::vector<std::pair<std::string, eng::Json>> members) {
    eng::Json::object_t::Container& in = object.get_ref<eng::Json::object_t&>();
    std::unordered_map<std::string, std::size_t> index;
    for (std::size_t i = 0; i < in.size(); ++i) index.emplace(in[i].first, i);
    for (auto& [key, value] : members) {
        if (const auto found = index.find(key); found != index.end()) {
            in[found->second].second = std::move(value);
        } else {
            // Indexed before the append, while in.size() is still the position the new member will
            // take.
            index.emplace(key, in.size());
            in.emplace_back(key, std::move(value));
        }
    }
}

}  // namespace

// The URL is built from settings_, so settings_ has to be declared before _remoteConfigApi. It is
// complete only after Initialize has added the package identifier.
KFLumoraRC::KFLumoraRC()
    : settings_(KFServiceSettings::Load()),
      client_(std::make_unique<eng::HttpClient>()),
      _remoteConfigApi(settings_.serviceUrl + "/v1/abtests/") {
    client_->SetTimeout(settings_.timeout);
    client_->SetMaxBodyBytes(kMaxAnswerBytes);
}

KFLumoraRC::~KFLumoraRC() = default;

eng::Json KFLumoraRC::Describe() const {
    return {{"isInit", isInit}, {"RemoteConfigApiPath", _remoteConfigApi}};
}

void KFLumoraRC::OnDestroy() {
    // No answer may reach a module that is gone.
    client_.reset();
}

std::filesystem::path KFLumoraRC::CachePath() { return eng::DataFolder::File(kCacheFileName); }

void KFLumoraRC::Reset() { isInit = false; }

void KFLumoraRC::InitializeCallbacks() {
    KFRemoteConfig::Initialisation.Subscribe(this, &KFLumoraRC::Initialize);
    KFRemoteConfig::SetDefaultVariables.Subscribe(this, &KFLumoraRC::SetDefaultValues);
    KFRemoteConfig::FetchVariables.Subscribe(this, &KFLumoraRC::FetchVariables);
}

void KFLumoraRC::Initialize() {
    if (isInit) return;
    // Starts from an empty table, which discards values set earlier; defaults must therefore come
    // after this.
    KFRemoteConfig::SetValuesDictionary(KFValueTable{});
    // Appends to the member itself, so the isInit check above has to stay ahead of it: a second
    // pass would add the identifier twice.
    _remoteConfigApi += eng::DeviceInfo::PackageIdentifier();

    const std::filesystem::path cache = CachePath();
    // The status of the link itself is asked for, so a link whose target is gone still counts as
    // present.
    std::error_code ec;
    // Anything already there, even unreadable, is left for the next successful fetch to replace.
    if (!std::filesystem::exists(std::filesystem::symlink_status(cache, ec))) {
        eng::WriteTextFileAtomic(cache, kEmptyCache);
    }
    eng::Log::Info(cache.string());

    eng::ProcessState::Register("KFLumoraRC", &KFLumoraRC::Reset);
    isInit = true;
}

void KFLumoraRC::SetDefaultValues(KFValueTable defaultValues) {
    // Defaults may arrive before the initialisation event. Initialising now matters because a
    // later Initialize would replace the table and lose them.
    if (!isInit) {
        Log("Initialization of the remote config via the set default value");
        Initialize();
    }
    auto& values = KFRemoteConfig::GetValuesDictionary();
    if (!values) values.emplace();
    for (auto& [key, value] : defaultValues) {
        // The first value wins: if "speed" is already 2, a later default of 3 is logged and
        // ignored.
        if (values->count(key) > 0) {
            Log("Default variable already set : " + key + "=" + ValueText(value));
            continue;
        }
        values->emplace(key, std::move(value));
    }
}

void KFLumoraRC::FetchVariables(FetchCallback callback) {
    // One exchange can read the cache twice, once in OnResponse and again in OnFetchFailed. The
    // flag limits the error to one report per fetch.
    cacheProblemReported_ = false;
    const std::string model = eng::DeviceInfo::DeviceModel();
    const std::string deviceId = eng::DeviceInfo::DeviceUniqueIdentifier();
    const std::string build = eng::DeviceInfo::AppVersion();
    // The description goes to logs and events: it never holds the Authorization value.
    _requestInfo = "_remoteConfigApi : " + _remoteConfigApi + " User-Agent : " + model +
                   " x-device-id : " + deviceId + " x-app-build : " + build;

    const std::string problem = settings_.Problem();
    // client_ is null once OnDestroy has run. Even without a request the failure path is taken, so
    // cached values are applied and the callback is still called.
    if (!problem.empty() || !client_) {
        eng::Log::Info(_requestInfo);
        OnFetchFailed(problem.empty() ? "the module is being destroyed" : problem, callback);
        return;
    }
    client_->SetDefaultHeader("Content-Type", "application/json");
    client_->SetDefaultHeader("User-Agent", model);
    // Built from the same URL string that Get requests below, so the two must change together.
    client_->SetDefaultHeader("Authorization", KFRequestSignature::AuthorizationValue(
                                                   "HMAC", settings_.serviceKey, _remoteConfigApi));
    client_->SetDefaultHeader("x-device-id", deviceId);
    client_->SetDefaultHeader("x-app-build", build);
    eng::Log::Info(_requestInfo);

    // The lambda holds a bare this, which is why OnDestroy has to drop the client before the
    // module goes.
    client_->Get(_remoteConfigApi,
                 [this, callback = std::move(callback)](const eng::HttpResponse& response) {
                     if (response.ok) {
                         OnResponse(response, callback);
                     } else {
                         OnFetchFailed(response.error, callback);
                     }
                 });
}

// Everything that can fail runs inside the try block, and EndExchange outside it, so a failing
// subscriber cannot send a good answer down the failure path.
void KFLumoraRC::OnResponse(const eng::HttpResponse& response, const FetchCallback& callback) {
    // A failure half-way must not leave part of this answer applied under the cached values.
    const std::optional<KFValueTable> before = KFRemoteConfig::ValuesDictionary();
    const std::string& body = response.body;
    try {
        // Sent before the answer is checked, so it counts answers received rather than answers
        // accepted.
        Analytics::KFAnalytics::NewDesignEvent("RemoteConfigResponseRecived", 0.0f);
        _responseInfo = body;
        Log(body);
        // The service answers JSON by its type: a page of another kind (a portal's, a proxy's)
        // that happens to parse is still not its answer.
        if (!response.HasMediaType("application/json")) {
            throw std::runtime_error(
                "the response is not JSON: " +
                (response.contentType.empty()
                     ? std::string("it has no Content-Type")
                     : "its Content-Type is \"" + response.contentType + "\""));
        }
        // The order matters: the merge needs both the cached and the new entries, and the file is
        // written last. An answer that fails to parse therefore leaves the previous file as it
        // was.
        GetCache();
        GetResponse(body);
        MergeCacheWithResponse();
        UpdateLocalConfig();
        eng::WriteTextFileAtomic(CachePath(), eng::DumpJson(_cache));
        eng::Log::Info("[Remote Config] Fetch OK");
    } catch (const std::exception& error) {
        // Only the values table is restored here; OnFetchFailed reads the file again, which
        // discards a half-merged _cache.
        KFRemoteConfig::SetValuesDictionary(before);
        OnFetchFailed(error.what(), callback);
        return;
    }
    EndExchange(callback);
}

// Applies what the file holds without writing it. A failure here is logged only, so the exchange
// still ends and the callback still runs.
void KFLumoraRC::OnFetchFailed(std::string_view error, const FetchCallback& callback) {
    eng::Log::Info("[Remote Config] Fetch KO");
    eng::Log::Warning(error);
    try {
        GetCache();
        UpdateLocalConfig();
    } catch (const std::exception& failure) {
        LogError(std::string("The cached values could not be applied: ") + failure.what());
    }
    EndExchange(callback);
}

void KFLumoraRC::EndExchange(const FetchCallback& callback) {
    // Raised once per exchange whatever its subscribers or the callback do: a failure there
    // is theirs, not the exchange's.
    KFRemoteConfig::ValuesFetched();
    // Subscribers have been told by now; a fetch started without a callback ends here.
    if (!callback) return;
    try {
        callback();
    } catch (const std::exception& error) {
        eng::Log::Error(std::string("KFRemoteConfig.FetchValue: the fetch callback failed: ") +
                        error.what());
    } catch (...) {
        eng::Log::Error("KFRemoteConfig.FetchValue: the fetch callback failed");
    }
}

void KFLumoraRC::ReportCacheProblem(const std::string& problem) {
    if (cacheProblemReported_) return;
    cacheProblemReported_ = true;
    LogError("The cache file " + CachePath().string() + " " + problem +
             ": it counts as empty until the next successful fetch replaces it");
}

void KFLumoraRC::GetCache() {
    // Begins empty, so every problem below leaves a usable empty object instead of the previous
    // exchange's entries.
    _cache = eng::Json::object();
    _cacheAbtest.reset();
    _cacheConfigs.clear();

    const std::filesystem::path path = CachePath();
    if (const auto text = eng::ReadTextFile(path)) {
        std::string error;
        auto parsed = eng::ParseJson(*text, &error);
        if (!parsed) {
            ReportCacheProblem("is not valid JSON (" + error + ")");
        } else if (!parsed->is_object()) {
            ReportCacheProblem("does not hold a JSON object");
        } else {
            _cache = std::move(*parsed);
        }
    } else {
        // A missing file is normal and stays silent; one that exists but cannot be read is
        // reported.
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
            ReportCacheProblem("cannot be read");
        }
    }

    // Keys are collected first because erasing during the loop would invalidate the iteration. The
    // untyped entry of kEmptyCache is removed this way, which leaves the cache empty.
    std::vector<std::string> dropped;
    for (const auto& [key, entry] : _cache.items()) {
        if (isNode(entry, VALUE_ABTEST)) {
            // If the file holds several tests, the last one in its order is taken.
            _cacheAbtest = key;
        } else if (isNode(entry, VALUE_CONFIG)) {
            _cacheConfigs.push_back(key);
        } else {
            dropped.push_back(key);
        }
    }
    EraseMembers(_cache, {dropped.begin(), dropped.end()});
}

// Both checks throw before the members are cleared. Entries of any other type are ignored, and of
// several A/B tests the last one counts.
void KFLumoraRC::GetResponse(std::string_view body) {
    std::string error;
    auto parsed = eng::ParseJson(body, &error);
    if (!parsed) throw std::runtime_error("the response is not JSON: " + error);
    if (!parsed->is_array()) throw std::runtime_error("the response is not a JSON array");
    _responseAbtest.reset();
    _responseConfigs.clear();
    for (auto& entry : *parsed) {
        if (isNode(entry, VALUE_CONFIG)) {
            _responseConfigs.push_back(std::move(entry));
        } else if (isNode(entry, VALUE_ABTEST)) {
            _responseAbtest = std::move(entry);
        }
    }
}

void KFLumoraRC::MergeCacheWithResponse() {
    UpdateCacheConfigs();
    UpdateCacheAbtest();
}

// The answer replaces the cached configurations as a whole, so one that the service no longer
// sends disappears. Two entries with the same name end up as one, holding the later content.
void KFLumoraRC::UpdateCacheConfigs() {
    EraseMembers(_cache, {_cacheConfigs.begin(), _cacheConfigs.end()});
    _cacheConfigs.clear();
    std::vector<std::pair<std::string, eng::Json>> configs;
    configs.reserve(_responseConfigs.size());
    for (const auto& entry : _responseConfigs) {
        std::string name = Field(entry, KEY_NAME);
        _cacheConfigs.push_back(name);
        configs.emplace_back(std::move(name), entry);
    }
    SetMembers(_cache, std::move(configs));
}

// Decides whether the player keeps, leaves or changes A/B test. An expired test makes room for a
// new one at once, while a running test is kept, refreshed or withdrawn but never swapped for
// another.
void KFLumoraRC::UpdateCacheAbtest() {
    if (!_cacheAbtest) {
        ChangeAbtestCohort();
        return;
    }
    // Key and entry are copied because the code below erases the entry and resets _cacheAbtest;
    // references would dangle.
    const std::string cachedKey = *_cacheAbtest;
    const eng::Json cached = _cache.value(cachedKey, eng::Json::object());
    if (isExpired(cached)) {
        Log("Last A/B Test is expired");
        _cache.erase(cachedKey);
        _cacheAbtest.reset();
        // The same answer may already carry the next test; if it has none, the player is left
        // without one.
        ChangeAbtestCohort();
        return;
    }
    if (!_responseAbtest) {
        // The service withdrew the test: the player leaves it.
        _cache.erase(cachedKey);
        _cacheAbtest.reset();
        return;
    }
    const std::string cachedName = Field(cached, KEY_NAME);
    Log("User already affected to a valid A/B Test : " + cachedName);
    // The same test only gets its content refreshed: the player is not newly assigned, so no
    // cohort event is sent.
    if (Field(*_responseAbtest, KEY_NAME) == cachedName) {
        _cache.erase(cachedKey);
        _cache[cachedName] = *_responseAbtest;
        _cacheAbtest = cachedName;
        return;
    }
    // The service offered a different test while the cached one still runs. The player stays in
    // the cached one, and the event records the request and answer.
    Analytics::KFAnalytics::NewDesignEvent(
        "MultipleCohortWarning",
        KFValueTable{{"RequestInfo", _requestInfo}, {"ResponseInfo", _responseInfo}}, 0.0f);
}

void KFLumoraRC::ChangeAbtestCohort() {
    if (!_responseAbtest) {
        Log("Response doesn't contain any A/B Test");
        return;
    }
    const std::string name = Field(*_responseAbtest, KEY_NAME);
    Log("Attribution changed with new A/B Test : " + name);
    _cache[name] = *_responseAbtest;
    _cacheAbtest = name;
    // Reached only on a new assignment, so a player is not reported again at each fetch.
    SendCohortToAnalytics(*_responseAbtest);
}

void KFLumoraRC::SendCohortToAnalytics(const eng::Json& test) {
    // A test with id 12 and name "blue" gives "RemoteConfigCohort:12:blue".
    Analytics::KFAnalytics::NewDesignEvent(
        "RemoteConfigCohort:" + Field(test, KEY_ID) + ":" + Field(test, KEY_NAME), 0.0f);
}

// Changes the entries of _cache in place, so a write after this call stores them without the
// dropped fields. Name, type and end time must stay: the next exchange uses them to classify the
// entry, match the test and tell whether it has expired.
void KFLumoraRC::UpdateLocalConfig() {
    for (eng::Json* entry : SortCache()) {
        if (!entry->is_object()) continue;
        for (std::string_view dropped :
             {KEY_ID, KEY_START_TS, KEY_COHORT, KEY_APP_ID, KEY_UPDATE_TIME}) {
            entry->erase(std::string(dropped));
        }
        MergeVariables(*entry);
    }
}

// The pointers lead into _cache and hold only until a member is added to it or removed. For
// configurations A and B with a test T between them, the result is B, A, T; later entries
// overwrite earlier ones, so A beats B and T beats both.
std::vector<eng::Json*> KFLumoraRC::SortCache() {
    // A/B tests last, so they override every configuration; configurations in reverse, so of
    // two the one earlier in the cache wins. The entries themselves, not their keys: finding a
    // key again in the cache is a walk through it.
    std::vector<eng::Json*> configs;
    std::vector<eng::Json*> tests;
    for (eng::Json& entry : _cache)
        (isNode(entry, VALUE_ABTEST) ? tests : configs).push_back(&entry);
    std::reverse(configs.begin(), configs.end());
    configs.insert(configs.end(), tests.begin(), tests.end());
    return configs;
}

// An entry carries either an object of several parameters or a single name and value. The object
// takes precedence, and if that field is present but is not an object, the whole entry is skipped.
void KFLumoraRC::MergeVariables(const eng::Json& entry) {
    if (const auto params = entry.find(KEY_PARAMS); params != entry.end()) {
        if (!params->is_object()) return;
        for (const auto& [name, value] : params->items()) MergeVariable(name, value);
        return;
    }
    if (const auto name = entry.find(KEY_PARAM_NAME); name != entry.end()) {
        const auto value = entry.find(KEY_PARAM_VALUE);
        // A name without a value passes null, which GetNodeValue turns into an empty text,
        // replacing the default.
        MergeVariable(NodeText(*name), value == entry.end() ? eng::Json() : *value);
    }
}

void KFLumoraRC::MergeVariable(const std::string& name, const eng::Json& value) {
    // Only names with a default: the service cannot add keys.
    auto& values = KFRemoteConfig::GetValuesDictionary();
    if (!values) return;
    const auto it = values->find(name);
    // The type may change too: a default number becomes text if the service sends text.
    if (it != values->end()) it->second = GetNodeValue(value);
}

bool KFLumoraRC::isExpired(const eng::Json& test) const {
    const std::string endTs = Field(test, KEY_END_TS);
    const auto end = eng::ParseIso8601Utc(endTs);
    if (!end) {
        // Treating it as an error would send every later fetch down the failure path and the
        // cache would never change again.
        LogWarning("The A/B Test " + Field(test, KEY_NAME) + " has no readable \"endTs\" (\"" +
                   endTs + "\"): it is taken as running");
        return false;
    }
    // Strictly later, so a test is still running at the exact moment of its end.
    return eng::NowUtc() > *end;
}

// The type is compared as text, so a numeric type 1 matches "1". Entries that are not objects
// match nothing.
bool KFLumoraRC::isNode(const eng::Json& entry, std::string_view type) {
    if (!entry.is_object()) return false;
    const auto it = entry.find(KEY_TYPE);
    return it != entry.end() && NodeText(*it) == type;
}

// Every number becomes a double, so 3 is stored as 3.0 and integers beyond 2^53 may be rounded.
// Arrays and objects are kept as their JSON text.
KFValue KFLumoraRC::GetNodeValue(const eng::Json& value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_boolean()) return value.get<bool>();
    return NodeText(value);
}

}  // namespace KiteflySdk::RemoteConfig
