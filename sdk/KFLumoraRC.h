#pragma once
// The remote-config module: fetches the studio's configurations and A/B tests from the
// configuration service, keeps them in the cache file "remoteConfig.json" in the data folder,
// and applies them over the game's default values. A player stays in an A/B test until it
// ends or the service withdraws it. Every exchange, successful or not, ends with exactly one
// KFRemoteConfig.ValuesFetched, so the start-up chain always goes on.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/http_client.h"
#include "engine/platform/json.h"
#include "sdk/KFModuleChild.h"
#include "sdk/KFRemoteConfig.h"
#include "sdk/KFServiceSettings.h"
#include "sdk/KFTypes.h"

namespace KiteflySdk::RemoteConfig {

class KFLumoraRC : public KFModuleChild<KFLumoraRC> {
    ENG_COMPONENT(KFLumoraRC)
public:
    static constexpr std::string_view kFullTypeName = "KiteflySdk::RemoteConfig::KFLumoraRC";

    // Keys and values of the service's entries.
    static constexpr std::string_view KEY_ID = "id";
    static constexpr std::string_view KEY_NAME = "name";
    static constexpr std::string_view KEY_START_TS = "startTs";
    static constexpr std::string_view KEY_END_TS = "endTs";
    static constexpr std::string_view KEY_COHORT = "cohort";
    static constexpr std::string_view KEY_APP_ID = "app_id";
    static constexpr std::string_view KEY_TYPE = "type";
    static constexpr std::string_view KEY_OS = "os";
    static constexpr std::string_view KEY_BUILD = "build";
    static constexpr std::string_view KEY_STATUS = "status";
    static constexpr std::string_view KEY_QUALITY = "quality";
    static constexpr std::string_view KEY_LAST_UPDATE_USERID = "lastUpdateUserId";
    static constexpr std::string_view KEY_UPDATE_TIME = "updateTime";
    static constexpr std::string_view KEY_PARAMS = "params";
    static constexpr std::string_view KEY_PARAM_NAME = "param_name";
    static constexpr std::string_view KEY_PARAM_VALUE = "param_value";
    static constexpr std::string_view VALUE_CONFIG = "CONFIG";
    static constexpr std::string_view VALUE_ABTEST = "ABTEST";
    static constexpr std::string_view VALUE_CANCELED = "CANCELED";

    static constexpr std::string_view kCacheFileName = "remoteConfig.json";
    // The service's answer is a list of entries; anything larger is not its answer.
    static constexpr std::size_t kMaxAnswerBytes = 1024 * 1024;

    KFLumoraRC();
    ~KFLumoraRC() override;

    std::string_view ModuleVersion() const override { return "3.1"; }
    std::string_view ModuleName() const override { return "LM RemoteConfig"; }
    glm::vec4 LogColor() const override { return KFDebugSettings::settings().LumoraRemoteConfig; }
    eng::Json Describe() const override;
    void OnDestroy() override;

    // The request address: the service's base address + "/v1/abtests/" + the package id.
    const std::string& RemoteConfigApiPath() const { return _remoteConfigApi; }
    static bool IsInit() { return isInit; }
    static std::filesystem::path CachePath();
    static void Reset();  // not initialised (tests, process reset)

protected:
    void InitializeCallbacks() override;
    void Initialize() override;

private:
    void SetDefaultValues(KFValueTable defaultValues);
    void FetchVariables(FetchCallback callback);
    void OnResponse(const eng::HttpResponse& response, const FetchCallback& callback);
    void OnFetchFailed(std::string_view error, const FetchCallback& callback);
    void EndExchange(const FetchCallback& callback);

    void GetCache();
    void GetResponse(std::string_view body);
    void MergeCacheWithResponse();
    void UpdateCacheConfigs();
    void UpdateCacheAbtest();
    void ChangeAbtestCohort();
    void SendCohortToAnalytics(const eng::Json& test);
    void UpdateLocalConfig();
    // The cache's entries in the order they are applied (the cache must not change meanwhile).
    std::vector<eng::Json*> SortCache();
    void MergeVariables(const eng::Json& entry);
    void MergeVariable(const std::string& name, const eng::Json& value);
    bool isExpired(const eng::Json& test) const;
    void ReportCacheProblem(const std::string& problem);

    static bool isNode(const eng::Json& entry, std::string_view type);
    static KFValue GetNodeValue(const eng::Json& value);

    static constinit inline bool isInit = false;

    KFServiceSettings settings_;
    std::unique_ptr<eng::HttpClient> client_;  // this service's own: its headers go nowhere else
    std::string _remoteConfigApi;
    eng::Json _cache = eng::Json::object();
    std::optional<std::string> _cacheAbtest;  // the test's key in _cache
    std::vector<std::string> _cacheConfigs;   // keys in _cache
    std::optional<eng::Json> _responseAbtest;
    std::vector<eng::Json> _responseConfigs;
    std::string _requestInfo;
    std::string _responseInfo;
    bool cacheProblemReported_ = false;  // one report per exchange
};

}  // namespace KiteflySdk::RemoteConfig
