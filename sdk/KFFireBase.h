#pragma once
// The first analytics service's module. The service must check its dependencies before use;
// that check answers on a worker thread, so the answer is handed to the main thread before it
// touches the kept events. Collection follows the player's analytics consent. The module also
// reports the revenue of every paid ad impression; impressions wait with the other events
// until the service is ready (and its collection setting applied), so none leaves before the
// consent answer.
#include <string>
#include <string_view>

#include "sdk/KFAnalyticsAbstract.h"
#include "sdk/KFadInfo.h"
#include "sdk/vendors/AnalyticsServiceA.h"

namespace KiteflySdk::Analytics {

class KFFireBase : public KFAnalyticsAbstract<KFFireBase> {
    ENG_COMPONENT(KFFireBase)
public:
    static constexpr std::string_view kFullTypeName = "KiteflySdk::Analytics::KFFireBase";

    KFFireBase();

    std::string_view ModuleVersion() const override { return "3.1"; }
    std::string_view ModuleName() const override { return "FireBase"; }
    glm::vec4 LogColor() const override { return KFDebugSettings::settings().Firebase; }
    eng::Json Describe() const override;
    void OnDestroy() override;

    void ProgressionEvent(LevelStatus statusKF, const std::string& level,
                          const std::string& subLevel = "", int score = -1) override;
    void DesignEventSimple(const std::string& eventId, float eventValue) override;
    void DesignEventDictio(const std::string& eventId, const KFValueTable& customFields,
                           float eventValue) override;
    void AdEvent(AdAction adAction, AdType adType, const std::string& adSdkName,
                 const std::string& adPlacement) override;

    static bool IsInit() { return isInit; }
    static void Reset();  // not initialised, no revenue handlers (tests, process reset)

protected:
    void InitializeCallbacks() override;
    void Initialize() override;

private:
    void OnDependencies(Vendors::AnalyticsServiceA::DependencyStatus status);
    void SendImpression(const std::string& format, const Ads::KFadInfo& info);
    bool Initialised() const;  // warns while the service is not initialised

    void OnBannerRevenue(std::string format, Ads::KFadInfo info);
    void OnInterRevenue(std::string format, Ads::KFadInfo info);
    void OnRewardedRevenue(std::string format, Ads::KFadInfo info);
    void OnCrosspromoRevenue(std::string format, Ads::KFadInfo info);
    void OnMrecRevenue(std::string format, Ads::KFadInfo info);
    void OnRvInterRevenue(std::string format, Ads::KFadInfo info);

    static constinit inline bool isInit = false;
    static constinit inline bool _subscribed = false;

    bool subscribedHere_ = false;  // this module holds the revenue handlers
    bool checking_ = false;        // a dependency check is under way
};

}  // namespace KiteflySdk::Analytics
