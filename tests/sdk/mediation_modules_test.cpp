// The mediation modules against the desktop ad network: start-up through the chain, loads and
// their back-off, the ad callback's sequences, the banner, paid impressions and bids.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "sdk/KFAmazonWithMax.h"
#include "sdk/KFMax.h"
#include "sdk/KFMediation.h"
#include "sdk/KFMediationManager.h"
#include "sdk/KFTrackingAutorization.h"
#include "tests/sdk/ad_fixture.h"

namespace sdk_test {
namespace {

using KiteflySdk::Ads::KFadInfo;
using KiteflySdk::Ads::KFAmazonWithMax;
using KiteflySdk::Ads::KFMax;
using KiteflySdk::Ads::KFMediation;
using KiteflySdk::Ads::KFMediationManager;
using KiteflySdk::TrackingAutorization::KFTrackingAutorization;
using Vendors::AdNetwork;
using Vendors::BidNetwork;

// What an ad callback heard: "status argString argInt" per call.
struct Heard {
    // Entries join status, argString and argInt with single spaces, so an empty argString shows as
    // two spaces in a row: "success  0".
    std::vector<std::string> calls;
    // The returned callback holds a pointer to this object, so a Heard has to outlive each show it
    // is handed to; the tests keep it as a local until their last tick.
    KiteflySdk::Ads::AdCallback Callback() {
        return [this](std::string status, std::string s, int i) {
            calls.push_back(status + " " + s + " " + std::to_string(i));
        };
    }
};

// Most tests here tick KFMax by hand instead of running engine frames, so the seconds they count
// are exactly the ones passed to Tick() and no other part of the engine adds to them.
class MediationTest : public AdTest {
protected:
    KFMax& AddMax() { return engine().CreateObject("KFMax").AddComponent<KFMax>(); }

    // The mediation module, started as the chain's end starts it.
    KFMax& StartedMax() {
        // The component is added first, so that it is already there to hear Initialize(). The load
        // requests go out within that call, before any tick.
        KFMax& max = AddMax();
        KFMediation::Initialize();
        return max;
    }

    // Real time in steps of `step` seconds.
    static void Run(KFMax& max, double seconds, double step = 0.25) {
        // The 1e-9 absorbs rounding: ten additions of 0.1 give slightly less than 1.0, and without
        // the margin Run(max, 1.0, 0.1) would tick an eleventh time. With the default step, one
        // second is four ticks.
        for (double t = 0; t < seconds - 1e-9; t += step) max.Tick(static_cast<float>(step));
    }

    // Loaded and ready: the SDK has started and both formats have loaded.
    KFMax& ReadyMax() {
        KFMax& max = StartedMax();
        // One second is what a scripted load takes, so both formats finish on the last of these
        // four ticks.
        Run(max, 1.0);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
        // helper has to return a reference.
        EXPECT_TRUE(max.isInterLoaded());
        EXPECT_TRUE(max.isRewardedLoaded());
        return max;
    }
};

// Runs the start from the end of the consent chain instead of calling KFMediation::Initialize(),
// so the link between the two is covered as well.
TEST_F(MediationTest, StartsThroughTheChainAndKeepsTheKeyOutOfLogsAndRecord) {
    engine().CreateObject("KFMediationManager").AddComponent<KFMediationManager>();
    KFMax& max = AddMax();
    KFTrackingAutorization::Initialized();  // the chain's end

    const std::vector<std::string> calls = Names("AdNetwork.");
    // The whole list is compared, so an added, missing or moved call fails. The order matters: the
    // three privacy flags, the key and the user id must be set before InitializeSdk, and the first
    // loads and the banner follow without waiting for a tick.
    const std::vector<std::string> expected = {
        "AdNetwork.SetHasUserConsent", "AdNetwork.SetIsAgeRestrictedUser",
        "AdNetwork.SetDoNotSell",      "AdNetwork.SetSdkKey",
        "AdNetwork.SetUserId",         "AdNetwork.InitializeSdk",
        "AdNetwork.LoadInterstitial",  "AdNetwork.LoadRewardedAd",
        "AdNetwork.CreateBanner",      "AdNetwork.SetBannerBackgroundColor"};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(Recorded("AdNetwork.SetIsAgeRestrictedUser").at(0)[0], false);
    // No consent given yet: nothing may be sold.
    EXPECT_EQ(Recorded("AdNetwork.SetHasUserConsent").at(0)[0], false);
    // The do-not-sell flag is the inverse of consent: consent false gives true here.
    EXPECT_EQ(Recorded("AdNetwork.SetDoNotSell").at(0)[0], true);
    EXPECT_TRUE(LogMentions("[KF Mediation] Initialization started"));
    EXPECT_TRUE(LogMentions("[KF ApplovinMax] Initialize started"));
    EXPECT_TRUE(LogMentions("[KF ApplovinMax] Initialize Ads"));
    EXPECT_TRUE(LogMentions("Initializing KiteflyAds"));
    EXPECT_EQ(max.interstitialAdUnitId, kInterUnit);

    Run(max, 1.0);
    EXPECT_TRUE(AdNetwork::IsInitialized());
    EXPECT_TRUE(max.isInterLoaded());
    // Checked last, after the network has started, so the text searched also covers what start-up
    // and the first loads wrote. The call record holds an entry for SetSdkKey, so that entry must
    // not carry the key itself.
    EXPECT_EQ(LogAndRecordText().find(kAdKey), std::string::npos);
}

// A5.1: the network's word on where the regulation applies never replaces the player's answer.
TEST_F(MediationTest, ConsentAnswerSurvivesTheNetworkStarting) {
    struct Case {
        bool consent;
        const char* dialog;
    };
    // Each dialog state is paired with both answers. Code that derived consent from the dialog
    // state alone would therefore get at least one of the four pairs wrong.
    for (const Case c : {Case{true, "DoesNotApply"}, Case{false, "Applies"}, Case{true, "Applies"},
                         Case{false, "DoesNotApply"}}) {
        SCOPED_TRACE(std::string(c.dialog) + (c.consent ? " consent" : " refusal"));
        // The answer and the network's state are process-wide, so each pair needs a new process.
        // The settings file outlives it, which is why the next line writes this pair's dialog
        // state again.
        NewProcess();
        WriteNetwork({{"consentDialogState", c.dialog}});
        // Tracking is authorised in all four pairs, so HasFullConsent() below can differ only
        // through the GDPR answer.
        KFTrackingAutorization::AttInitialized(true);
        KFTrackingAutorization::GDPRInitialized(c.consent);
        KFMax& max = StartedMax();
        Run(max, 0.5);
        // Stops here if the network has not started: before that it has had no chance to replace
        // the answer, and the checks below would prove nothing.
        ASSERT_TRUE(AdNetwork::IsInitialized());
        EXPECT_EQ(KFTrackingAutorization::isGDPRCompliant(), c.consent);
        EXPECT_EQ(KFTrackingAutorization::HasFullConsent(), c.consent);
        EXPECT_EQ(max.consentDialogApplies(), std::string(c.dialog) == "Applies");
        EXPECT_EQ(Recorded("AdNetwork.SetHasUserConsent").at(0)[0], c.consent);
    }
}

// Follows the interstitial's requests over 18 seconds and switches its outcome to a success while
// the fourth load is under way; the rewarded ad keeps failing for comparison.
TEST_F(MediationTest, FailedLoadsBackOffTwoFourEightSecondsAndASuccessResetsTheCount) {
    AdNetwork::Script(AdNetwork::InterOutcome::NoFill, AdNetwork::RewardedOutcome::NoFill);
    KFMax& max = StartedMax();
    // When each load request went out, ticking in quarter seconds.
    std::vector<double> requests{0.0};
    double t = 0;
    // The first request went out during StartedMax() and is entered by hand as 0.0, so counting
    // starts from the requests already recorded.
    std::size_t seen = Recorded("AdNetwork.LoadInterstitial").size();
    while (t < 18.0) {
        // True for one pass only, at t = 17.0. The fourth request went out on the tick before, so
        // the new outcome applies to a load already in progress, which ends at 18 s.
        if (t >= 16.9 && t < 17.1) {
            AdNetwork::Script(AdNetwork::InterOutcome::Show, AdNetwork::RewardedOutcome::NoFill);
        }
        max.Tick(0.25f);
        // 0.25 has an exact binary form, so t gathers no rounding error and the request times can
        // be compared with ==.
        t += 0.25;
        const std::size_t now = Recorded("AdNetwork.LoadInterstitial").size();
        if (now != seen) requests.push_back(t);
        seen = now;
    }
    // Fails at 1 s, then waits 2; fails at 4, waits 4; fails at 9, waits 8.
    EXPECT_EQ(requests, (std::vector<double>{0.0, 3.0, 8.0, 17.0}));
    // A failed load is reported as "FailedShow". It has no placement, which leaves the space at
    // the end.
    EXPECT_EQ(AdEvents().front(), "FailedShow Interstitial Max ");
    Run(max, 1.0);
    EXPECT_TRUE(max.isInterLoaded());
    EXPECT_EQ(max.interstitialRetryAttempt(), 0);
    // The rewarded ad failed at 1, 4, 9 and 18 s. The test ends at 19 s, well inside the 16-second
    // wait, so the count stands at 4.
    EXPECT_EQ(max.rewardedRetryAttempt(), 4);  // still failing: 2, 4, 8, then 16
}

// An ad shown with the game's clock stopped must still end, and so must the retry of a
// failed load: both run on the frames' real time.
TEST_F(MediationTest, RetryAndShowRunWhileTheTimeScaleIsZero) {
    AdNetwork::Script(AdNetwork::InterOutcome::NoFill, AdNetwork::RewardedOutcome::Reward);
    StartedMax();
    // Stopped only after the start, and the test then runs engine frames instead of calling
    // Tick(), because the time scale has its effect through the engine.
    engine().time().SetTimeScale(0.0f);
    Heard heard;
    // 60 frames of 1/30 s make 2 s: past the end of both loads at 1 s, but short of the first
    // retry at 3 s.
    engine().RunFrames(30 * 2, kFrame);  // the rewarded ad loads, the interstitial fails
    KFMediation::ShowRewarded(heard.Callback(), "Revive", "Revive", 1);
    // Another 11 s brings the total to 13 s. The retries due at 3 and 8 s fall inside it; the
    // next, at 17 s, does not.
    engine().RunFrames(30 * 11, kFrame);
    EXPECT_EQ(heard.calls, (std::vector<std::string>{"succeeded Revive 1", "success Revive 1"}));
    EXPECT_GE(Recorded("AdNetwork.LoadInterstitial").size(), 3u);  // 0 s, 3 s and 8 s
    // Confirms that the scaled clock really stood still; otherwise the checks above would say
    // nothing about real time.
    EXPECT_EQ(engine().time().SceneTime(), 0.0);
}

TEST_F(MediationTest, InterstitialSucceedsOnDisplayAndReloadsWhenHidden) {
    KFMax& max = ReadyMax();
    // Drops the start-up entries, so the single LoadInterstitial expected further down can only be
    // the reload after hiding.
    KiteflySdk::KFCallRecord::Clear();
    Heard heard;
    std::vector<std::string> hidden;
    AdNetwork::OnInterstitialHiddenEvent.Subscribe(
        [&](std::string unit, AdNetwork::AdInfo) { hidden.push_back(unit); });

    KFMediation::ShowInterstial(heard.Callback(), "End", "", 0);
    EXPECT_TRUE(heard.calls.empty());  // answered by the display, on the next frame
    max.Tick(0.25f);
    EXPECT_EQ(heard.calls, std::vector<std::string>{"success  0"});
    EXPECT_EQ(AdEvents(), std::vector<std::string>{"Show Interstitial Test Exchange End"});
    // Long enough for the ad to close by itself. Hiding sends the dismissed event and one new load
    // request, but no second answer to the caller.
    Run(max, 10.0);
    EXPECT_EQ(hidden, std::vector<std::string>{kInterUnit});
    EXPECT_EQ(heard.calls.size(), 1u);
    EXPECT_EQ(DesignEvents(), std::vector<std::string>{"Interstitial:Dismissed"});
    EXPECT_EQ(Recorded("AdNetwork.LoadInterstitial").size(), 1u);
    Run(max, 1.0);
    EXPECT_TRUE(max.isInterLoaded());
}

// No tick runs before the two requests, so both are refused inside the call, and each refusal
// hands back the caller's own argString and argInt.
TEST_F(MediationTest, RequestWithNoAdReadyFailsAtOnceWithItsArguments) {
    KFMax& max = StartedMax();  // nothing has loaded yet
    Heard inter, rewarded;
    KFMediation::ShowInterstial(inter.Callback(), "Time", "x", 4);
    KFMediation::ShowRewarded(rewarded.Callback(), "Shop", "Gems", 500);
    EXPECT_EQ(inter.calls, std::vector<std::string>{"fail x 4"});
    EXPECT_EQ(rewarded.calls, std::vector<std::string>{"fail Gems 500"});
    // The three literals join into one id, "RewardedNoAdGems:NoAdReady", so one event is expected.
    // It carries the argument "Gems", not the placement "Shop", and the refused interstitial sends
    // none.
    EXPECT_EQ(DesignEvents(), std::vector<std::string>{"RewardedNoAd"
                                                       "Gems"
                                                       ":NoAdReady"});
    Run(max, 12.0);  // the loads that follow answer nobody
    EXPECT_EQ(inter.calls.size(), 1u);
    EXPECT_EQ(rewarded.calls.size(), 1u);
}

// Pins how overlapping requests are answered: the second hears its "fail" at once, and the display
// that follows answers neither the first caller nor the second one again.
TEST_F(MediationTest, SecondInterstitialWhileTheFirstIsUpFailsAndTheFirstGetsNoAnswer) {
    KFMax& max = ReadyMax();
    Heard first, second;
    KFMediation::ShowInterstial(first.Callback(), "End", "a", 1);
    // No tick separates the two calls, so the first ad has been requested but its display has not
    // yet been reported.
    KFMediation::ShowInterstial(second.Callback(), "End", "b", 2);
    EXPECT_EQ(second.calls, std::vector<std::string>{"fail b 2"});
    Run(max, 12.0);
    EXPECT_TRUE(first.calls.empty());
    EXPECT_EQ(second.calls.size(), 1u);
}

// A rewarded request gets two answers: "succeeded" as soon as the show is accepted, then "success"
// or "fail" when the ad ends, depending on whether the reward was earned. Callers must not grant
// anything on the first.
TEST_F(MediationTest, RewardedSequences) {
    struct Case {
        AdNetwork::RewardedOutcome outcome;
        std::vector<std::string> calls;
        std::vector<std::string> adEvents;  // after the load
    };
    const Case cases[] = {
        {AdNetwork::RewardedOutcome::Reward,
         {"succeeded Gems 500", "success Gems 500"},
         {"Show RewardedVideo Test Exchange Shop",
          "RewardReceived RewardedVideo Test Exchange Shop",
          "Loaded RewardedVideo Test Exchange Shop"}},
        {AdNetwork::RewardedOutcome::Close,
         {"succeeded Gems 500", "fail Gems 500"},
         {"Show RewardedVideo Test Exchange Shop", "Loaded RewardedVideo Test Exchange Shop"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.calls.back());
        NewProcess();
        WriteNetwork({});
        AdNetwork::Script(AdNetwork::InterOutcome::Show, c.outcome);
        KFMax& max = ReadyMax();
        // Clears the events of the start-up loads; the "Loaded" event expected at the end of each
        // case is the reload after closing.
        KiteflySdk::KFCallRecord::Clear();
        Heard heard;
        KFMediation::ShowRewarded(heard.Callback(), "Shop", "Gems", 500);
        // Checked before any tick, to show that the first answer comes from within the call
        // itself.
        EXPECT_EQ(heard.calls, std::vector<std::string>{"succeeded Gems 500"});
        EXPECT_EQ(DesignEvents(), std::vector<std::string>{"RewardedShop:succeeded"});
        Run(max, 12.0);  // shown, closed, loaded again
        EXPECT_EQ(heard.calls, c.calls);
        EXPECT_EQ(AdEvents(), c.adEvents);
        EXPECT_TRUE(max.isRewardedLoaded());
    }
}

TEST_F(MediationTest, PaidImpressionReachesTheRevenueHookAsAdInfo) {
    engine().CreateObject("KFMediationManager").AddComponent<KFMediationManager>();
    KFMax& max = ReadyMax();
    std::vector<std::pair<std::string, KFadInfo>> paid;
    // One handler serves both hooks, so the vector keeps the order across formats and the first
    // field shows which word each hook passed.
    const auto keep = [&](std::string word, KFadInfo info) {
        paid.emplace_back(std::move(word), std::move(info));
    };
    KFMediation::OnInterAdRevenuePaidEvent.Subscribe(keep);
    KFMediation::OnRewardedAdRevenuePaidEvent.Subscribe(keep);
    // An empty callback is passed: the revenue report must arrive even when nobody waits for the
    // show's answer.
    KFMediation::ShowInterstial({}, "End");
    // Lets the interstitial run to its end before the rewarded ad is asked for. One second is
    // enough for the second ad, since the impression is paid early in the show and not at its
    // close.
    Run(max, 11.0);
    KFMediation::ShowRewarded({}, "Revive", "Revive", 1);
    Run(max, 1.0);
    // ASSERT, because the lines below index both entries.
    ASSERT_EQ(paid.size(), 2u);
    EXPECT_EQ(paid[0].first, "INTER");
    EXPECT_EQ(paid[0].second.AdUnitIdentifier, kInterUnit);
    EXPECT_EQ(paid[0].second.AdFormat, "INTER");
    EXPECT_EQ(paid[0].second.NetworkName, "Test Exchange");
    EXPECT_EQ(paid[0].second.Placement, "End");
    EXPECT_DOUBLE_EQ(paid[0].second.Revenue, 0.008);  // 8 USD per thousand
    EXPECT_EQ(paid[1].first, "REWARDED");
    // The same reckoning as above: 14 USD per thousand is 14 / 1000 = 0.014 for one impression.
    EXPECT_DOUBLE_EQ(paid[1].second.Revenue, 0.014);
    EXPECT_TRUE(LogMentions("[KF Mediation] Interstitial Impression validated"));
    EXPECT_TRUE(LogMentions("[KF Mediation] Rewarded Impression validated"));
}

// A banner request made too early is remembered, not refused: nothing reaches the network until
// the load ends, and then ShowBanner goes out once.
TEST_F(MediationTest, BannerAskedBeforeItsFirstLoadShowsOnLoad) {
    KFMax& max = StartedMax();
    KFMediation::ShowBanner();
    EXPECT_TRUE(Recorded("AdNetwork.ShowBanner").empty());
    EXPECT_FALSE(max.isBannerShowing());
    Run(max, 1.0);
    EXPECT_TRUE(max.isBannerShowing());
    EXPECT_EQ(Recorded("AdNetwork.ShowBanner").size(), 1u);
    std::vector<std::string> banner;
    for (const std::string& e : AdEvents()) {
        // The other two formats load in the same second and add their own events, so only those
        // whose format field is Banner are kept.
        if (e.find(" Banner ") != std::string::npos) banner.push_back(e);
    }
    EXPECT_EQ(banner, (std::vector<std::string>{"Loaded Banner Test Exchange default",
                                                "Show Banner Max default"}));
    EXPECT_TRUE(AdNetwork::BannerShown());

    KFMediation::HideBanner();
    EXPECT_FALSE(AdNetwork::BannerShown());
    KFMediation::HideBanner();  // nothing on screen: the log line only
    // Two hide requests, one network call: the second finds no banner showing and stops after its
    // log line, hence the count of 2 below.
    EXPECT_EQ(Recorded("AdNetwork.HideBanner").size(), 1u);
    EXPECT_EQ(CountMentions("[KF ApplovinMax] Hide Banner Ad"), 2);
}

// A2.3: a failure while showing ends with the request's "fail"; nothing reaches the caller.
TEST_F(MediationTest, ErrorWhileShowingAnswersFailOnceAndGoesNoFurther) {
    KFMax& max = ReadyMax();
    int after = 0;
    // Subscribed after KFMax, so these handlers come later in the raise and are counted only if
    // the failing show did not cut it short.
    KFMediation::ShowInter.Subscribe([&](auto, std::string, std::string, int) { ++after; });
    KFMediation::ShowRV.Subscribe([&](auto, std::string, std::string, int) { ++after; });
    Heard inter, rewarded;
    AdNetwork::FailNextShow("the surface was lost");
    KFMediation::ShowInterstial(inter.Callback(), "End", "e", 3);
    // Armed again, because the first failure was used up by the interstitial.
    AdNetwork::FailNextShow("the surface was lost");
    KFMediation::ShowRewarded(rewarded.Callback(), "Revive", "Revive", 1);
    // Twelve more seconds give a late or second answer time to turn up; each caller must still
    // have heard a single "fail".
    Run(max, 12.0);
    EXPECT_EQ(inter.calls, std::vector<std::string>{"fail e 3"});
    EXPECT_EQ(rewarded.calls, std::vector<std::string>{"fail Revive 1"});
    EXPECT_EQ(after, 2);  // the raise went on to the next handlers
    EXPECT_FALSE(ErrorMentions({"a handler failed"}));
    EXPECT_EQ(DesignEvents(),
              (std::vector<std::string>{"Error:UserQuitBeforeEndingAd",
                                        "RewardedErrorRevive:UserQuitBeforeEndingAd"}));
    EXPECT_TRUE(LogMentions("the surface was lost"));
}

// Covers the two ways ad unit ids can be missing, no settings file and a file with blank ids. Both
// must log the same three set-up errors and still answer each request, so that no caller is left
// waiting.
TEST_F(MediationTest, MissingSettingsFailTheSetUpAndEveryRequest) {
    struct Case {
        const char* name;
        bool asset;
    };
    for (const Case c : {Case{"no asset", false}, Case{"empty ad unit ids", true}}) {
        SCOPED_TRACE(c.name);
        NewProcess();
        WriteNetwork({});
        if (c.asset) {
            WriteMaxSettings("", "", "");
        } else {
            std::filesystem::remove(
                KiteflySdk::KFSettingsAsset::FileFor(KiteflySdk::Ads::KFMaxSettings::path));
            // Goes with the removal of the file, so that settings read earlier cannot stand in for
            // it.
            KiteflySdk::Ads::KFMaxSettings::Reset();
        }
        KFMax& max = StartedMax();
        EXPECT_TRUE(
            ErrorMentions({"[KF ApplovinMax] Failed Load Interstitials : Please Check Ad Unit"}));
        EXPECT_TRUE(
            ErrorMentions({"[KF ApplovinMax] Failed Load Rewarded : Please Check Ad Unit"}));
        EXPECT_TRUE(
            ErrorMentions({"[KF ApplovinMax] Failed Create Banner : Please Check Ad Unit"}));
        if (!c.asset) {
            EXPECT_TRUE(ErrorMentions({"KFMaxSettings", "missing"}));
        }
        // Five seconds would be enough for loads and early retries, so the refusals below show
        // that nothing became ready later.
        Run(max, 5.0);
        Heard inter, rewarded;
        KFMediation::ShowInterstial(inter.Callback(), "End", "", 0);
        KFMediation::ShowRewarded(rewarded.Callback(), "Revive", "Revive", 1);
        KFMediation::ShowBanner();
        EXPECT_EQ(inter.calls, std::vector<std::string>{"fail  0"});
        EXPECT_EQ(rewarded.calls, std::vector<std::string>{"fail Revive 1"});
        // ShowBanner() takes no callback, so its refusal can be seen only in the network's state.
        EXPECT_FALSE(AdNetwork::BannerShown());
    }
}

class BidTest : public MediationTest {
protected:
    // With slots false the app id stays set and only the slot ids are blank, so the bid network is
    // configured but has nothing to ask bids for. The video interstitial slot is blank in both
    // forms.
    void WriteAmazon(bool slots) const {
        WriteAsset(KiteflySdk::Ads::KFAmazonSettings::path,
                   {{"androidAppID", "app-1"},
                    {"androidBannerSlotId", slots ? "slot-banner" : ""},
                    {"androidInterSlotId", slots ? "slot-inter" : ""},
                    {"androidInterVideoSlotId", ""},
                    {"androidRewardedVideoSlotId", slots ? "slot-video" : ""},
                    {"useGeoLocation", true}});
        KiteflySdk::Ads::KFAmazonSettings::Reset();
    }
};

// Runs once with bids and once with bid errors, since an error must release the load just as a bid
// does; otherwise a failing bid network would leave the game without ads.
TEST_F(BidTest, EveryFormatWaitsForItsBidAnswerBeforeLoading) {
    for (const bool bids : {true, false}) {
        SCOPED_TRACE(bids ? "bids" : "bid errors");
        NewProcess();
        WriteNetwork({});
        WriteAmazon(true);
        BidNetwork::ScriptAnswers(bids);
        KFMax& max = AddMax();
        // Created last: its handler is the one InitializeAds keeps.
        auto& amazon = engine().CreateObject("KFAmazonWithMax").AddComponent<KFAmazonWithMax>();
        KFMediation::Initialize();
        EXPECT_EQ(Recorded("BidNetwork.Initialize").at(0)[0], "app-1");
        EXPECT_EQ(Recorded("BidNetwork.CreateBannerRequest").at(0)[0], 320);
        EXPECT_EQ(Recorded("BidNetwork.CreateBannerRequest").at(0)[1], 50);
        EXPECT_EQ(Recorded("BidNetwork.CreateVideoRequest").at(0)[1], 480);
        EXPECT_EQ(Recorded("BidNetwork.CreateInterstitialRequest").size(), 1u);
        // Initialize() has returned and the bids are requested but unanswered, so none of the
        // three formats may have reached the ad network yet.
        EXPECT_TRUE(Recorded("AdNetwork.LoadInterstitial").empty());
        EXPECT_TRUE(Recorded("AdNetwork.LoadRewardedAd").empty());
        EXPECT_TRUE(Recorded("AdNetwork.CreateBanner").empty());

        // Only the bid component is ticked, so the loads recorded next were released by the bid
        // answers and not by KFMax's own clock.
        amazon.Tick(0.5f);
        // Each format: its bid (or error) on the ad unit, then its load.
        const std::string key = bids ? "amazon_ad_response" : "amazon_ad_error";
        std::vector<std::string> order;
        // Reduces the record to "extra" and "load" entries in call order. The parameter must come
        // before the load of the same unit, or that load would go out without its bid.
        for (const auto& e : KiteflySdk::KFCallRecord::Entries()) {
            const std::string hook = e["hook"].get<std::string>();
            if (hook == "AdNetwork.SetLocalExtraParameter") {
                EXPECT_EQ(e["args"][1], key);
                order.push_back("extra " + e["args"][0].get<std::string>());
            } else if (hook == "AdNetwork.LoadInterstitial" || hook == "AdNetwork.LoadRewardedAd" ||
                       hook == "AdNetwork.CreateBanner") {
                order.push_back("load " + e["args"][0].get<std::string>());
            }
        }
        EXPECT_EQ(order,
                  (std::vector<std::string>{"extra banner-unit-1", "load banner-unit-1",
                                            "extra inter-unit-1", "load inter-unit-1",
                                            "extra rewarded-unit-1", "load rewarded-unit-1"}));
        const char* suffix = bids ? "succeeded" : "error";
        EXPECT_TRUE(LogMentions(std::string("[KF Amazon] Ad Banner Request - ") + suffix));
        EXPECT_TRUE(LogMentions(std::string("[KF Amazon] Ad Interstitial Request - ") + suffix));
        // The rewarded line is logged as "succeded", unlike the two above, and the check matches
        // the logged text exactly, so the two have to change together.
        EXPECT_TRUE(LogMentions(std::string("[KF Amazon] Ad Rewarded Request - ") +
                                (bids ? "succeded" : "error")));
        Run(max, 1.0);
        EXPECT_TRUE(max.isInterLoaded());
        EXPECT_TRUE(max.isRewardedLoaded());
    }
}

// The counterpart of the test above: with no slot there is no answer to wait for, so each format
// has to load within Initialize(), before any tick.
TEST_F(BidTest, WithoutSlotsTheFormatsLoadAtOnce) {
    WriteAmazon(false);
    KFMax& max = AddMax();
    engine().CreateObject("KFAmazonWithMax").AddComponent<KFAmazonWithMax>();
    KFMediation::Initialize();
    EXPECT_TRUE(Recorded("BidNetwork.LoadAd").empty());
    EXPECT_EQ(Recorded("AdNetwork.LoadInterstitial").size(), 1u);
    EXPECT_EQ(Recorded("AdNetwork.LoadRewardedAd").size(), 1u);
    EXPECT_EQ(Recorded("AdNetwork.CreateBanner").size(), 1u);
    Run(max, 1.0);
    EXPECT_TRUE(max.isInterLoaded());
}

}  // namespace
}  // namespace sdk_test
