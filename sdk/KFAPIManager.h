#pragma once
// The publisher's own tracking service: every analytics event becomes one signed POST of a
// small JSON document to "<service address>/v1/tracking". The module starts only with the
// player's analytics consent; it is ready once the service has stored its "Initialization"
// event, which means a 2xx answer with no body or with the service's JSON object: a refused
// signature, any other error status, or a 2xx page that is not the service's is a failure.
//
// Requests go through the module's own HTTP client with their headers set per request, so
// the signature never travels with another service's requests. The service key is a setting
// and goes into signatures only.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/platform/http_client.h"
#include "sdk/KFAnalyticsAbstract.h"
#include "sdk/KFServiceSettings.h"

namespace KiteflySdk::Analytics {

class KFAPIManager : public KFAnalyticsAbstract<KFAPIManager> {
    ENG_COMPONENT(KFAPIManager)
public:
    static constexpr std::string_view kFullTypeName = "KiteflySdk::Analytics::KFAPIManager";
    static constexpr std::string_view kTrackingPath = "/v1/tracking";
    // The service answers with a line or two; anything longer is not its answer.
    static constexpr std::size_t kMaxAnswerBytes = 16 * 1024;

    using SendCallback = std::function<void(bool stored)>;

    KFAPIManager();
    ~KFAPIManager() override;

    std::string_view ModuleVersion() const override { return "3.1"; }
    std::string_view ModuleName() const override { return "APIManager"; }
    glm::vec4 LogColor() const override { return KFDebugSettings::settings().API; }
    eng::Json Describe() const override;
    void OnDestroy() override;

    void ProgressionEvent(LevelStatus statusKF, const std::string& level,
                          const std::string& subLevel = "", int score = -1) override;
    void DesignEventSimple(const std::string& eventId, float eventValue) override;
    void DesignEventDictio(const std::string& eventId, const KFValueTable& customFields,
                           float eventValue) override;
    void AdEvent(AdAction adAction, AdType adType, const std::string& adSdkName,
                 const std::string& adPlacement) override;

    // Posts that were not stored (no answer, an error status, bad settings).
    int FailedPosts() const { return failedPosts_; }

    static bool IsInit() { return isInit; }
    static const std::string& Idfa() { return _idfa; }
    static const std::string& TrackingUrl() { return AnalyticsUrl; }
    static void Reset();  // not started, no identifier, no address (tests, process reset)

    // Why requests cannot go to `url`: anything but https, except plain http to this machine.
    // Empty when they can.
    static std::string TransportProblem(std::string_view url);

protected:
    void Initialize() override;

private:
    void SendEvent(const std::string& evt, const std::string& value, SendCallback callback = {});
    void OnAnswer(const eng::HttpResponse& response, const SendCallback& callback);
    void Failed(const std::string& error, const SendCallback& callback);
    bool Started(std::string_view evt) const;  // warns while the module has not started

    static constinit inline bool isInit = false;
    static inline std::string _idfa;
    static inline std::string AnalyticsUrl;

    KFServiceSettings settings_;
    std::unique_ptr<eng::HttpClient> client_;  // this service's own
    std::string sessionId_;
    int failedPosts_ = 0;
};

}  // namespace KiteflySdk::Analytics
