#pragma once
// The attribution module. Once the player's consent is settled (KFMMP.Initialisation) it starts
// the attribution service, tells it whether the player's data may be shared with partners, and
// reports the retention days (1, 3, 5 and 7 days after the first run, each once for good), the
// rewarded-ad milestones of a run and the revenue of every paid impression. It keeps the
// session counters in the key-value store: runs on the same day, play time, rewarded ads seen.
//
// Paid impressions that arrive before the service has started, and before it knows the
// player's consent, wait in a pool and are reported in order once it has.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/platform/json.h"
#include "engine/platform/text_format.h"
#include "sdk/KFModuleChild.h"
#include "sdk/KFadInfo.h"

namespace Vendors {
struct AttributionRecord;
}

namespace KiteflySdk::MMP {

// The attribution settings asset. The tokens name the app and its events to the attribution
// service; the app token is a setting of the build (KITEFLY_ADJUST_APP_TOKEN wins over the
// asset) and goes nowhere but into the service's configuration: no log, event or report.
struct KFAdjustSettings {
    static constexpr std::string_view path = "Kitefly/KFAdjustSettings";
    static constexpr const char* kAppTokenVariable = "KITEFLY_ADJUST_APP_TOKEN";
    static constexpr int kMilestones = 5;

    // The asset, then the environment. A missing asset gives the defaults below.
    static KFAdjustSettings Load();
    // A missing field keeps its default; a malformed one is reported naming `source` and the
    // field (never its value) and keeps its default.
    static KFAdjustSettings FromJson(const eng::Json& asset, std::string_view source);

    struct Milestone {
        int count = 0;      // rewarded ads seen in a run
        std::string token;  // the event sent when the count is reached
    };

    std::string version = "1.0";
    std::string AppToken;
    std::string logLevel = "info";
    std::string environment = "sandbox";
    bool sendInBackground = false;
    std::string AdjustEventInterID;
    std::string AdjustEventRewardedID;
    std::string AdjustTokenRet1;
    std::string AdjustTokenRet3;
    std::string AdjustTokenRet5;
    std::string AdjustTokenRet7;
    // "nbRV1"/"nbRV1Token" ... "nbRV5"/"nbRV5Token" in the asset, in this order.
    std::array<Milestone, kMilestones> nbRV{};
};

class KFAdjust : public KFModuleChild<KFAdjust> {
    ENG_COMPONENT(KFAdjust)
public:
    static constexpr std::string_view kFullTypeName = "KiteflySdk::MMP::KFAdjust";

    // Saved keys.
    static constexpr std::string_view kDateFirstCoKey = "dateFirstCo";
    static constexpr std::string_view kDateLastCoKey = "dateLastCo";
    static constexpr std::string_view kPlaytimeKey = "playtime";
    static constexpr std::string_view kNbSessionKey = "nbSession";
    static constexpr std::string_view kNbRVKey = "nbRV";
    static constexpr std::string_view kSessionLenghtKey = "sessionLenght";

    // The revenue source and currency the mediation's impressions are reported with.
    static constexpr std::string_view kRevenueSource = "applovin_max_sdk";
    static constexpr std::string_view kCurrency = "USD";

    KFAdjust();

    std::string_view ModuleVersion() const override { return "3.1"; }
    std::string_view ModuleName() const override { return "Adjust"; }
    glm::vec4 LogColor() const override { return KFDebugSettings::settings().Adjust; }
    eng::Json Describe() const override;

    // Counts play time once the module has started: whole seconds of this run in
    // "sessionLenght", of every run in "playtime". A paused app does not count.
    void Update() override;
    void OnApplicationPause(bool paused) override;

    static bool IsSubscribed() { return _subscribed; }
    static void Reset();  // not subscribed (tests, process reset)

    // Retention and counting state of the current run.
    int daysSinceFirstConnection = 0;
    int daysSinceLastConnection = 0;
    int nbSessionToday = 0;
    int nbRV = 0;

protected:
    void InitializeCallbacks() override;
    void Initialize() override;

private:
    void UpdateRetention();
    void SendRetention(int day, std::string_view flagKey, const std::string& token);
    // The saved date under key, or nullopt when there is none; a text that is not a date is
    // reported and also answers nullopt.
    std::optional<eng::DateTime> ReadDate(std::string_view key) const;

    void OnRevenue(std::string_view kind, Ads::KFadInfo info);
    void ReportRevenue(std::string_view kind, const Ads::KFadInfo& info);
    void TrackEvent(const std::string& token, std::optional<double> revenue = std::nullopt);
    void OnAttributionChanged(const Vendors::AttributionRecord& attribution);

    void WritePlayTime();

    static constinit inline bool _subscribed = false;

    KFAdjustSettings settings_;
    bool initialized_ = false;  // Initialize has run: impressions are reported at once
    bool started_ = false;      // the service accepted the configuration
    std::vector<std::pair<std::string, Ads::KFadInfo>> pooled_;

    // Play time.
    bool counting_ = false;
    bool paused_ = false;
    double sessionSeconds_ = 0.0;
    int playtimeBefore_ = 0;  // "playtime" when this run started counting
    int writtenSeconds_ = 0;
};

}  // namespace KiteflySdk::MMP
