#pragma once
// The bid module beside the mediation module: it asks the bidding vendor for a bid for each
// format before the mediation loads that format, and attaches the bid (or the bid's error) to
// the format's ad unit. Created after the mediation module, it holds the InitializeAds
// handler, so every format waits for its bid answer before its first load.
#include <optional>
#include <string>
#include <string_view>

#include "sdk/KFModuleChild.h"
#include "sdk/vendors/BidNetwork.h"

namespace KiteflySdk::Ads {

class KFAmazonWithMax : public KFModuleChild<KFAmazonWithMax> {
    ENG_COMPONENT(KFAmazonWithMax)
public:
    static constexpr std::string_view kFullTypeName = "KiteflySdk::Ads::KFAmazonWithMax";
    // Where the bid goes on the ad unit.
    static constexpr std::string_view kBidKey = "amazon_ad_response";
    static constexpr std::string_view kErrorKey = "amazon_ad_error";

    std::string_view ModuleVersion() const override { return "3.1"; }
    std::string_view ModuleName() const override { return "Amazon"; }
    glm::vec4 LogColor() const override { return KFDebugSettings::settings().Amazon; }
    eng::Json Describe() const override;

    void Update() override;
    void Tick(float unscaledSeconds);  // the bid vendor's answers arrive here

protected:
    void InitializeCallbacks() override;
    void Initialize() override;

private:
    enum class Format { Banner, Interstitial, InterstitialVideo, Rewarded };

    void InitializeAds();
    void RequestBanner();
    void RequestInterstitial();
    void RequestInterstitialVideo();
    void RequestRewardedVideo();
    // The answer of one bid request: attach it, then let the mediation set the format up.
    static void Answered(eng::Ref<KFAmazonWithMax> self, Format format, bool succeeded,
                         const std::string& value);
    void SetUpFormat(Format format);

    std::string _appId;
    std::string _bannerSlotId;
    std::string _interstitialSlotId;
    std::string _interstitialVideoSlotId;
    std::string _rewardedVideoSlotId;
    bool _isFirstInterRequest = true;
    bool _isFirstInterVideoRequest = true;
    bool _isFirstRewardedVideoRequest = true;
    std::optional<Vendors::BidNetwork::RequestId> _bannerRequest;
    std::optional<Vendors::BidNetwork::RequestId> _interstitialRequest;
    std::optional<Vendors::BidNetwork::RequestId> _interstitialVideoRequest;
    std::optional<Vendors::BidNetwork::RequestId> _rewardedVideoRequest;
};

}  // namespace KiteflySdk::Ads
