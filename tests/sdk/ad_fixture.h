#pragma once
// Fixture of the ad suites: the module fixture with the desktop ad network's, the bid
// network's and the mediation vendor's settings written to the test's own assets, short and
// certain (every load fills after one second, an ad shows for ten seconds, its close button
// after three).
#include <string>
#include <vector>

#include "sdk/KFAmazonSettings.h"
#include "sdk/KFCallRecord.h"
#include "sdk/KFMaxSettings.h"
#include "sdk/vendors/AdNetwork.h"
#include "sdk/vendors/BidNetwork.h"
#include "tests/sdk/module_fixture.h"

namespace sdk_test {

// A made-up key of the right form; the build's own key is a setting.
inline const std::string kAdKey(86, 'k');
inline constexpr const char* kInterUnit = "inter-unit-1";
inline constexpr const char* kRewardedUnit = "rewarded-unit-1";
inline constexpr const char* kBannerUnit = "banner-unit-1";

class AdTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        WriteNetwork({});
        WriteMaxSettings(kInterUnit, kRewardedUnit, kBannerUnit);
        WriteAsset(Vendors::BidNetwork::Settings::path,
                   {{"latencySeconds", 0.5}, {"answersWithBid", true}});
    }

    // The network's settings: certain defaults, then `over`.
    void WriteNetwork(const eng::Json& over) const {
        eng::Json asset = {{"networkName", "Test Exchange"},
                           {"fillRate", 1.0},
                           {"loadLatencySeconds", 1.0},
                           {"showLengthSeconds", 10.0},
                           {"closeButtonDelaySeconds", 3.0},
                           {"bannerRefreshSeconds", 30.0},
                           {"ecpm", {{"interstitial", 8.0}, {"rewarded", 14.0}, {"banner", 0.6}}},
                           {"seed", 7},
                           {"consentDialogState", "DoesNotApply"}};
        for (const auto& [k, v] : over.items()) asset[k] = v;
        WriteAsset(Vendors::AdNetwork::Settings::path, asset);
        Vendors::AdNetwork::Reset();  // forget cached settings
        KiteflySdk::KFCallRecord::Clear();
    }

    void WriteMaxSettings(const std::string& inter, const std::string& rewarded,
                          const std::string& banner) const {
        WriteAsset(KiteflySdk::Ads::KFMaxSettings::path, {{"maxSdkKey", kAdKey},
                                                          {"androidInterstitialAdUnitId", inter},
                                                          {"androidRewardedAdUnitId", rewarded},
                                                          {"androidBannerAdUnitId", banner}});
        KiteflySdk::Ads::KFMaxSettings::Reset();
    }

    // The calls recorded under this name, in order, with their arguments.
    static std::vector<eng::Json> Recorded(std::string_view hook) {
        std::vector<eng::Json> out;
        for (const auto& e : KiteflySdk::KFCallRecord::Entries()) {
            if (e["hook"] == hook) out.push_back(e["args"]);
        }
        return out;
    }
    // Hook names of the record, in order, of those starting with `prefix`.
    static std::vector<std::string> Names(std::string_view prefix) {
        std::vector<std::string> out;
        for (const auto& e : KiteflySdk::KFCallRecord::Entries()) {
            const std::string hook = e["hook"].get<std::string>();
            if (hook.rfind(prefix, 0) == 0) out.push_back(hook);
        }
        return out;
    }
    // The ad events sent to analytics, each as "Action Type sdk placement".
    static std::vector<std::string> AdEvents() {
        std::vector<std::string> out;
        for (const auto& args : Recorded("KFAnalytics.AdEvent")) {
            out.push_back(args[0].get<std::string>() + " " + args[1].get<std::string>() + " " +
                          args[2].get<std::string>() + " " + args[3].get<std::string>());
        }
        return out;
    }
};

}  // namespace sdk_test
