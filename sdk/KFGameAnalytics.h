#pragma once
// The second analytics service's module. The service needs its own object in the scene and
// the game's keys for the platform; its event submission follows the player's analytics
// consent. A service that cannot start (no object, no keys) is reported as a failed start:
// the error is logged and the rest of the start-up chain goes on.
#include <string>
#include <string_view>

#include "sdk/KFAnalyticsAbstract.h"
#include "sdk/KFadInfo.h"

namespace KiteflySdk::Analytics {

class KFGameAnalytics : public KFAnalyticsAbstract<KFGameAnalytics> {
    ENG_COMPONENT(KFGameAnalytics)
public:
    static constexpr std::string_view kFullTypeName = "KiteflySdk::Analytics::KFGameAnalytics";

    KFGameAnalytics();

    std::string_view ModuleVersion() const override { return "3.1"; }
    std::string_view ModuleName() const override { return "GameAnalytics"; }
    glm::vec4 LogColor() const override { return KFDebugSettings::settings().GameAnalytics; }
    eng::Json Describe() const override;

    void ProgressionEvent(LevelStatus statusKF, const std::string& level,
                          const std::string& subLevel = "", int score = -1) override;
    void DesignEventSimple(const std::string& eventId, float eventValue) override;
    void DesignEventDictio(const std::string& eventId, const KFValueTable& customFields,
                           float eventValue) override;
    void AdEvent(AdAction adAction, AdType adType, const std::string& adSdkName,
                 const std::string& adPlacement) override;

    static bool IsInit() { return isInit; }
    static void Reset();  // not initialised (tests, process reset)

protected:
    void Initialize() override;

private:
    bool Initialised() const;  // warns while the service is not initialised
    void SubscribeImpressionListener();
    void OnImpression(std::string format, Ads::KFadInfo info);

    static constinit inline bool isInit = false;
    bool listening_ = false;
};

}  // namespace KiteflySdk::Analytics
