/*
 * Puts a bid request in front of each format's first load. InitializeAds chooses, per format,
 * between a request and an immediate SetUpFormat; LoadBid carries the vendor's answer to Answered,
 * which writes it on the ad unit and then calls SetUpFormat. Initialize has to run before
 * InitializeAds, because it copies the slot ids that decide the choice. Update must keep running
 * while requests are pending, as it drives the vendor's clock.
 */
#include "sdk/KFAmazonWithMax.h"

#include <utility>

#include "engine/core/time.h"
#include "sdk/KFAmazonSettings.h"
#include "sdk/KFMax.h"
#include "sdk/KFMediation.h"
#include "sdk/vendors/AdNetwork.h"

namespace KiteflySdk::Ads {
namespace {

using Vendors::BidNetwork;

constexpr int kBannerWidth = 320, kBannerHeight = 50;
// One size for both video requests, the interstitial video and the rewarded one.
constexpr int kVideoWidth = 320, kVideoHeight = 480;

}  // namespace

// A flag turns false once that format's request has been sent, answered or not. The banner has no
// flag because its request may be repeated.
eng::Json KFAmazonWithMax::Describe() const {
    return {{"appId", _appId},
            {"isFirstInterRequest", _isFirstInterRequest},
            {"isFirstInterVideoRequest", _isFirstInterVideoRequest},
            {"isFirstRewardedVideoRequest", _isFirstRewardedVideoRequest}};
}

void KFAmazonWithMax::InitializeCallbacks() {
    KFMediation::Initialisation.Subscribe(this, &KFAmazonWithMax::Initialize);
    KFMediation::InitializeAds.Subscribe(this, &KFAmazonWithMax::InitializeAds);
}

void KFAmazonWithMax::Initialize() {
    Log("Initialization started");
    const auto& settings = KFAmazonSettings::settings();
    if (settings) {
        _appId = settings->androidAppID;
        _bannerSlotId = settings->androidBannerSlotId;
        _interstitialSlotId = settings->androidInterSlotId;
        _interstitialVideoSlotId = settings->androidInterVideoSlotId;
        _rewardedVideoSlotId = settings->androidRewardedVideoSlotId;
    }
    // Also covers a missing asset: on a fresh module the id is then still empty, and returning
    // here keeps the settings-> reads below from touching an empty optional.
    if (_appId.empty()) return;
    BidNetwork::Initialize(_appId);
    BidNetwork::SetMediationNetwork("MAX");
    BidNetwork::SetUseGeoLocation(settings->useGeoLocation);
    BidNetwork::EnableTesting(settings->enableTesting);
    BidNetwork::EnableLogging(settings->enableLogging);
}

// Unscaled time keeps bid answers coming while the game is paused or slowed by its time scale.
void KFAmazonWithMax::Update() { Tick(time().UnscaledDeltaTime()); }

void KFAmazonWithMax::Tick(float unscaledSeconds) { BidNetwork::Tick(unscaledSeconds); }

void KFAmazonWithMax::InitializeAds() {
    // With no slot there is nothing to bid on, so the format is set up at once and loads without a
    // bid.
    if (_bannerSlotId.empty()) {
        SetUpFormat(Format::Banner);
    } else {
        RequestBanner();
    }
    // The video slot wins when both interstitial ids are set: only RequestInterstitialVideo runs.
    // Both kinds answer onto the same interstitial ad unit, so sending both would set that unit up
    // twice.
    if (!_interstitialVideoSlotId.empty()) {
        RequestInterstitialVideo();
    } else if (_interstitialSlotId.empty()) {
        SetUpFormat(Format::Interstitial);
    } else {
        RequestInterstitial();
    }
    if (_rewardedVideoSlotId.empty()) {
        SetUpFormat(Format::Rewarded);
    } else {
        RequestRewardedVideo();
    }
}

void KFAmazonWithMax::SetUpFormat(Format format) {
    KFMax* max = KFMax::Instance();
    if (max == nullptr) return;
    switch (format) {
        case Format::Banner: max->InitializeBannerAds(); break;
        case Format::Interstitial:
        case Format::InterstitialVideo: max->InitializeInterstitialAds(); break;
        case Format::Rewarded: max->InitializeRewardedAds(); break;
    }
}

void KFAmazonWithMax::Answered(eng::Ref<KFAmazonWithMax> self, Format format, bool succeeded,
                               const std::string& value) {
    // The module lives for the process; a test may still end it before the answer comes.
    if (!self) return;
    // Without the mediation module there is no ad unit to attach the answer to and no format to
    // set up, so the answer is dropped.
    KFMax* max = KFMax::Instance();
    if (max == nullptr) return;
    // The last branch serves both Interstitial and InterstitialVideo, which share one ad unit.
    const std::string& adUnit = format == Format::Banner     ? max->bannerAdUnitId
                                : format == Format::Rewarded ? max->rewardedAdUnitId
                                                             : max->interstitialAdUnitId;
    // Has to precede SetUpFormat below, so that the bid is already on the ad unit when its first
    // load starts.
    Vendors::AdNetwork::SetLocalExtraParameter(adUnit, succeeded ? kBidKey : kErrorKey, value);
    switch (format) {
        case Format::Banner:
            self->Log(succeeded ? "Ad Banner Request - succeeded" : "Ad Banner Request - error");
            break;
        case Format::Interstitial:
            self->Log(succeeded ? "Ad Interstitial Request - succeeded"
                                : "Ad Interstitial Request - error");
            break;
        case Format::Rewarded:
            self->Log(succeeded ? "Ad Rewarded Request - succeded" : "Ad Rewarded Request - error");
            break;
        case Format::InterstitialVideo: break;
    }
    // Runs after a failed bid as well, so an error delays the format but does not keep it from
    // loading.
    self->SetUpFormat(format);
}

namespace {

// The two answers of a bid request, bound to the module by a weak handle.
template <class F>
void LoadBid(BidNetwork::RequestId request, eng::Ref<KFAmazonWithMax> self, F answered) {
    // Both callbacks hold the weak handle rather than a raw pointer, and Answered tests it before
    // use.
    BidNetwork::LoadAd(
        request, [self, answered](BidNetwork::Bid bid) { answered(self, true, bid.payload); },
        [self, answered](BidNetwork::BidError error) {
            // Code and message become one text: code 3 with message "no fill" is attached as "3 no
            // fill".
            answered(self, false, std::to_string(error.code) + " " + error.message);
        });
}

}  // namespace

void KFAmazonWithMax::RequestBanner() {
    // Gives back the previous request before its id is overwritten below; on the first call there
    // is none.
    if (_bannerRequest) BidNetwork::Release(*_bannerRequest);
    _bannerRequest = BidNetwork::CreateBannerRequest(kBannerWidth, kBannerHeight, _bannerSlotId);
    // The lambda is written inside the member function because Answered and Format are private and
    // LoadBid, a free function, could not name them.
    LoadBid(*_bannerRequest, eng::Ref<KFAmazonWithMax>(this),
            [](eng::Ref<KFAmazonWithMax> self, bool ok, const std::string& value) {
                Answered(self, Format::Banner, ok, value);
            });
}

void KFAmazonWithMax::RequestInterstitial() {
    // A bid is requested once per module; a later call sets the format up directly, even if the
    // first answer is still pending.
    if (!_isFirstInterRequest) {
        SetUpFormat(Format::Interstitial);
        return;
    }
    _isFirstInterRequest = false;
    _interstitialRequest = BidNetwork::CreateInterstitialRequest(_interstitialSlotId);
    LoadBid(*_interstitialRequest, eng::Ref<KFAmazonWithMax>(this),
            [](eng::Ref<KFAmazonWithMax> self, bool ok, const std::string& value) {
                Answered(self, Format::Interstitial, ok, value);
            });
}

void KFAmazonWithMax::RequestInterstitialVideo() {
    // This flag is separate from the plain interstitial's, so a request of one kind does not use
    // up the other's.
    if (!_isFirstInterVideoRequest) {
        SetUpFormat(Format::InterstitialVideo);
        return;
    }
    _isFirstInterVideoRequest = false;
    _interstitialVideoRequest =
        BidNetwork::CreateVideoRequest(kVideoWidth, kVideoHeight, _interstitialVideoSlotId);
    LoadBid(*_interstitialVideoRequest, eng::Ref<KFAmazonWithMax>(this),
            [](eng::Ref<KFAmazonWithMax> self, bool ok, const std::string& value) {
                Answered(self, Format::InterstitialVideo, ok, value);
            });
}

void KFAmazonWithMax::RequestRewardedVideo() {
    if (!_isFirstRewardedVideoRequest) {
        SetUpFormat(Format::Rewarded);
        return;
    }
    // Cleared before the request goes out, so it records that a request was sent, not that it
    // succeeded: a failed bid is not asked for again.
    _isFirstRewardedVideoRequest = false;
    _rewardedVideoRequest =
        BidNetwork::CreateVideoRequest(kVideoWidth, kVideoHeight, _rewardedVideoSlotId);
    LoadBid(*_rewardedVideoRequest, eng::Ref<KFAmazonWithMax>(this),
            [](eng::Ref<KFAmazonWithMax> self, bool ok, const std::string& value) {
                Answered(self, Format::Rewarded, ok, value);
            });
}

}  // namespace KiteflySdk::Ads
