// The desktop ad network on its own: its settings, loads in real time, seeded fill, what a
// shown ad does with and without a script, the overlay and its close button under a finger,
// the banner, and the record of every call and event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "sdk/vendors/AdOverlay.h"
#include "tests/sdk/ad_fixture.h"

namespace sdk_test {
namespace {

using Vendors::AdNetwork;
using Vendors::AdOverlay;

// Drives the ad network by hand: the tests pass time to it through Tick, so latencies, countdowns
// and refreshes are reached in exact steps and not by waiting. Started takes it through key,
// initialisation and two loads, and Run passes longer stretches of time. Outcomes are read in
// three places: the events a test subscribes to, the overlay's description and its engine objects,
// and the call record, which the base fixture clears and filters. Handlers capture a test's locals
// by reference, so the tests that loop call NewProcess before they subscribe again.
class AdNetworkTest : public AdTest {
protected:
    // Initialised, and one load of each full-screen format answered.
    void Started() {
        AdNetwork::SetSdkKey(kAdKey);
        AdNetwork::InitializeSdk();
        AdNetwork::LoadInterstitial(kInterUnit);
        AdNetwork::LoadRewardedAd(kRewardedUnit);
        // Both loads wait side by side, so the fixture's one second of latency answers the two of
        // them.
        Run(1.0);
    }
    static void Run(double seconds, double step = 0.25) {
        // The small margin stops rounding from adding a step: ten steps of 0.1 add up to just
        // under 1.0 and would otherwise bring an eleventh. A length that is no multiple of the
        // step is rounded up, so Run(0.3) passes 0.5 seconds.
        for (double t = 0; t < seconds - 1e-9; t += step) AdNetwork::Tick(static_cast<float>(step));
    }
    // Gives the first object of that name, or null when there is none; callers that use the result
    // directly rely on the overlay having built the part.
    eng::GameObject* OverlayPart(const char* name) {
        for (auto* o : engine().AllObjects()) {
            if (o->name() == name) return o;
        }
        return nullptr;
    }
    // A finger taps the centre of the named element through the event system.
    void Tap(const char* name) {
        eng::GameObject* o = OverlayPart(name);
        // A failed ASSERT leaves this helper and not the test that called it, so the test's later
        // checks still run.
        ASSERT_NE(o, nullptr);
        const glm::vec2 at = o->GetComponent<eng::ui::RectTransform>()->ScreenCenter();
        // Press and release each get a frame of their own, at the same point, so that they are
        // seen as two phases of one tap.
        engine().input().InjectTouch(0, eng::TouchPhase::Began, at);
        engine().Step(kFrame);
        engine().input().InjectTouch(0, eng::TouchPhase::Ended, at);
        engine().Step(kFrame);
    }
};

TEST_F(AdNetworkTest, SettingsComeFromTheAssetAndBadFieldsKeepTheirDefaults) {
    // One number out of range, one text in place of a number and one good value: a bad field must
    // not take the good ones down with it.
    WriteNetwork({{"fillRate", 2.0}, {"showLengthSeconds", "long"}, {"loadLatencySeconds", 0.5}});
    const auto& s = AdNetwork::settings();
    // The fallback is the struct's own default and not the fixture's value, which `over` has
    // replaced in the asset.
    EXPECT_DOUBLE_EQ(s.fillRate, AdNetwork::Settings{}.fillRate);
    EXPECT_DOUBLE_EQ(s.showLengthSeconds, AdNetwork::Settings{}.showLengthSeconds);
    EXPECT_DOUBLE_EQ(s.loadLatencySeconds, 0.5);
    EXPECT_EQ(s.networkName, "Test Exchange");
    EXPECT_TRUE(ErrorMentions({"AdNetworkSettings", "\"fillRate\""}));
    EXPECT_TRUE(ErrorMentions({"AdNetworkSettings", "\"showLengthSeconds\""}));
}

TEST_F(AdNetworkTest, TheBuildsAssetsAreRealistic) {
    KiteflySdk::KFSettingsAsset::Reset();  // the build's own assets folder
    // Settings are cached, so the network has to forget the test's values before settings() can
    // read the build's.
    AdNetwork::Reset();
    const auto& s = AdNetwork::settings();
    EXPECT_GT(s.fillRate, 0.5);
    EXPECT_DOUBLE_EQ(s.interstitialEcpm, 8.0);
    EXPECT_DOUBLE_EQ(s.rewardedEcpm, 14.0);
    EXPECT_DOUBLE_EQ(s.bannerEcpm, 0.6);
    // A button due after the end of the ad would never be seen.
    EXPECT_LT(s.closeButtonDelaySeconds, s.showLengthSeconds);
    const auto& max = KiteflySdk::Ads::KFMaxSettings::settings();
    ASSERT_TRUE(max.has_value());
    EXPECT_TRUE(max->SdkKeyWellFormed());
    EXPECT_FALSE(max->androidInterstitialAdUnitId.empty());
    EXPECT_TRUE(KiteflySdk::Ads::KFAmazonSettings::settings().has_value());
    EXPECT_TRUE(eng::Log::Entries().empty() || !ErrorMentions({"Settings asset"}));
}

TEST_F(AdNetworkTest, LoadsAnswerAfterTheirLatencyInTheTicksRealTime) {
    AdNetwork::SetSdkKey(kAdKey);
    AdNetwork::InitializeSdk();
    AdNetwork::LoadInterstitial(kInterUnit);
    AdNetwork::Tick(0.5f);
    // That makes 0.99 seconds, just short of the latency of 1; the last 0.01 reaches it.
    AdNetwork::Tick(0.49f);
    EXPECT_FALSE(AdNetwork::IsInterstitialReady(kInterUnit));
    AdNetwork::Tick(0.01f);
    EXPECT_TRUE(AdNetwork::IsInterstitialReady(kInterUnit));
    // The load was asked for before any tick, yet the initialised event still comes ahead of its
    // answer.
    EXPECT_EQ(Names("AdNetwork.On"),
              (std::vector<std::string>{"AdNetwork.OnSdkInitializedEvent",
                                        "AdNetwork.OnInterstitialLoadedEvent"}));
    // An empty unit id is a caller's mistake and throws at once, where a load that finds no ad
    // reports through an event.
    EXPECT_THROW(AdNetwork::LoadInterstitial(""), std::invalid_argument);
}

TEST_F(AdNetworkTest, WithoutAWellFormedKeyTheNetworkStaysDownAndLoadsFail) {
    // No key, one character too few (85 where kAdKey has 86), and the right length with a
    // character that is not accepted. The trace shows the size, which differs in each round, and
    // not the key.
    for (const std::string& key :
         {std::string(), std::string(85, 'k'), std::string(85, 'k') + "!"}) {
        SCOPED_TRACE(key.size());
        NewProcess();
        WriteNetwork({});
        std::vector<int> codes;
        AdNetwork::OnInterstitialLoadFailedEvent.Subscribe(
            [&](std::string, AdNetwork::ErrorInfo e) { codes.push_back(e.code); });
        AdNetwork::SetSdkKey(key);
        AdNetwork::InitializeSdk();
        AdNetwork::LoadInterstitial(kInterUnit);
        Run(1.0);
        EXPECT_FALSE(AdNetwork::IsInitialized());
        // The load still gets exactly one answer, a failure event with its own code, so a caller
        // waiting for an event is not left hanging.
        EXPECT_EQ(codes, std::vector<int>{AdNetwork::kNotInitialized});
        EXPECT_TRUE(ErrorMentions({"SDK key"}));
        // Searching for an empty string always finds it at position 0, so the check would fail for
        // the first key.
        if (!key.empty()) {
            EXPECT_EQ(LogAndRecordText().find(key), std::string::npos);
        }
    }
}

// Unscripted fill is drawn from the settings' seed: the same settings give the same run.
TEST_F(AdNetworkTest, UnscriptedFillRepeatsFromItsSeed) {
    const auto run = [&] {
        NewProcess();
        WriteNetwork({{"fillRate", 0.5}, {"seed", 99}});
        // With no outcome scripted for either format, the seeded draw decides.
        AdNetwork::Script(std::nullopt, std::nullopt);
        std::string outcomes;
        AdNetwork::OnInterstitialLoadedEvent.Subscribe(
            [&](std::string, AdNetwork::AdInfo) { outcomes += "+"; });
        AdNetwork::OnInterstitialLoadFailedEvent.Subscribe(
            [&](std::string, AdNetwork::ErrorInfo) { outcomes += "-"; });
        AdNetwork::SetSdkKey(kAdKey);
        AdNetwork::InitializeSdk();
        // Each load gets its full second before the next is asked for, so the string holds one
        // sign per load, in order.
        for (int i = 0; i < 24; ++i) {
            AdNetwork::LoadInterstitial(kInterUnit);
            Run(1.0);
        }
        return outcomes;
    };
    const std::string first = run();
    EXPECT_EQ(first, run());
    // Both signs must occur: two runs that always filled would be equal too and prove nothing
    // about the draw.
    EXPECT_NE(first.find('+'), std::string::npos);
    EXPECT_NE(first.find('-'), std::string::npos);
}

TEST_F(AdNetworkTest, ShownAdDrawsTheOverlayCountsDownAndShowsCloseAfterItsDelay) {
    Started();
    AdNetwork::ShowInterstitial(kInterUnit, "End");
    AdOverlay& overlay = AdOverlay::Of(engine());
    EXPECT_TRUE(overlay.FullScreenShown());
    // Before the first tick the countdown stands at the whole ten seconds.
    EXPECT_EQ(overlay.Describe()["countdown"], "10");
    EXPECT_FALSE(AdNetwork::CloseButtonShown());
    EXPECT_NE(OverlayPart("AdLabel"), nullptr);
    EXPECT_EQ(OverlayPart("AdLabel")->GetComponent<eng::ui::Text>()->text, "Advertisement");
    AdNetwork::Tick(0.1f);  // the first frame on screen
    Run(2.5);
    // About 7.5 seconds are left, shown as 8, and the button's three seconds are not yet up; the
    // next half second reaches them.
    EXPECT_EQ(overlay.Describe()["countdown"], "8");
    EXPECT_FALSE(overlay.Describe()["closeButton"].get<bool>());
    Run(0.5);
    EXPECT_TRUE(overlay.Describe()["closeButton"].get<bool>());
    EXPECT_FALSE(overlay.Describe()["product"].get<std::string>().empty());
    // Scripted, it closes itself at the end of its length.
    Run(7.0);
    EXPECT_FALSE(overlay.FullScreenShown());
    EXPECT_FALSE(AdNetwork::IsShowingFullScreenAd());
    EXPECT_EQ(Recorded("AdNetwork.OnInterstitialHiddenEvent").size(), 1u);
}

TEST_F(AdNetworkTest, CloseButtonWorksUnderAFingerOnceItShows) {
    eng::ui::EventSystem::Of(engine());
    Started();
    std::vector<std::string> events;
    // Both handlers write to one list, so it shows the order of the events as well as a missing
    // one.
    AdNetwork::OnRewardedAdReceivedRewardEvent.Subscribe(
        [&](std::string, AdNetwork::Reward, AdNetwork::AdInfo) { events.push_back("reward"); });
    AdNetwork::OnRewardedAdHiddenEvent.Subscribe(
        [&](std::string, AdNetwork::AdInfo) { events.push_back("hidden"); });
    AdNetwork::ShowRewardedAd(kRewardedUnit);
    AdNetwork::Tick(0.1f);
    AdNetwork::CloseAd();  // no button yet: nothing happens
    EXPECT_TRUE(AdNetwork::IsShowingFullScreenAd());
    // This passes the button's three seconds but stays far from the ten the ad lasts, so the tap
    // comes early.
    Run(3.0);
    Tap("AdCloseButton");
    // Closed before the countdown ran out: no reward.
    EXPECT_EQ(events, std::vector<std::string>{"hidden"});
    EXPECT_FALSE(AdNetwork::IsShowingFullScreenAd());
}

TEST_F(AdNetworkTest, ScriptedRewardedOutcomes) {
    // `hiddenAt` is in seconds of ad time: a rewarded run lasts the full ten, a scripted close
    // ends it at five and leaves the reward out.
    struct Case {
        AdNetwork::RewardedOutcome outcome;
        double hiddenAt;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {AdNetwork::RewardedOutcome::Reward, 10.0, {"displayed", "revenue", "reward", "hidden"}},
        {AdNetwork::RewardedOutcome::Close, 5.0, {"displayed", "revenue", "hidden"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hiddenAt);
        NewProcess();
        WriteNetwork({});
        AdNetwork::Script(AdNetwork::InterOutcome::Show, c.outcome);
        Started();
        std::vector<std::string> events;
        double hiddenAt = -1, t = 0;
        AdNetwork::OnRewardedAdDisplayedEvent.Subscribe(
            [&](std::string, AdNetwork::AdInfo) { events.push_back("displayed"); });
        AdNetwork::OnRewardedAdRevenuePaidEvent.Subscribe(
            [&](std::string, AdNetwork::AdInfo) { events.push_back("revenue"); });
        AdNetwork::OnRewardedAdReceivedRewardEvent.Subscribe(
            [&](std::string, AdNetwork::Reward, AdNetwork::AdInfo) { events.push_back("reward"); });
        // Reads `t` by reference when the event fires, which gives the loop's time at that moment.
        AdNetwork::OnRewardedAdHiddenEvent.Subscribe([&](std::string, AdNetwork::AdInfo) {
            events.push_back("hidden");
            hiddenAt = t;
        });
        AdNetwork::ShowRewardedAd(kRewardedUnit);
        // A tick of no length delivers the displayed event without using up ad time, so the loop
        // below starts from zero.
        AdNetwork::Tick(0.0f);  // displayed
        for (; t < 12.0; t += 0.5) AdNetwork::Tick(0.5f);
        EXPECT_EQ(events, c.events);
        // `t` grows after the tick, so the handler sees the time at which that tick began: the
        // step from 9.5 to 10.0 hides the ad and notes 9.5, and for the early close it notes 4.5.
        EXPECT_DOUBLE_EQ(hiddenAt, c.hiddenAt - 0.5);  // the tick that reached it
    }
}

TEST_F(AdNetworkTest, ShowFailsToDisplayWhenNotReadyOrAnotherAdIsUp) {
    Started();
    std::vector<int> codes;
    AdNetwork::OnRewardedAdFailedToDisplayEvent.Subscribe(
        [&](std::string, AdNetwork::ErrorInfo e, AdNetwork::AdInfo) { codes.push_back(e.code); });
    AdNetwork::ShowInterstitial(kInterUnit);
    AdNetwork::ShowRewardedAd(kRewardedUnit);  // the interstitial is up
    AdNetwork::ShowRewardedAd("unknown-unit");
    // The unknown unit gets the same code as the loaded one, so an ad on screen is checked for
    // before readiness. Once the interstitial has run out, the same call reports kNotReady.
    EXPECT_EQ(codes, (std::vector<int>{AdNetwork::kAlreadyShowing, AdNetwork::kAlreadyShowing}));
    Run(11.0);
    AdNetwork::ShowRewardedAd("unknown-unit");
    EXPECT_EQ(codes.back(), AdNetwork::kNotReady);
}

TEST_F(AdNetworkTest, BannerShowsAtTheBottomPaysAndRefreshesWhileShown) {
    AdNetwork::SetSdkKey(kAdKey);
    AdNetwork::InitializeSdk();
    AdNetwork::CreateBanner(kBannerUnit, AdNetwork::BannerPosition::BottomCenter);
    std::vector<double> paid;
    AdNetwork::OnBannerAdRevenuePaidEvent.Subscribe(
        [&](std::string, AdNetwork::AdInfo info) { paid.push_back(info.revenue); });
    Run(1.0);
    EXPECT_EQ(Recorded("AdNetwork.OnBannerAdLoadedEvent").size(), 1u);
    // Loading a banner does not show it; that takes a call of its own.
    EXPECT_FALSE(AdNetwork::BannerShown());
    AdNetwork::ShowBanner(kBannerUnit);
    AdOverlay& overlay = AdOverlay::Of(engine());
    EXPECT_TRUE(overlay.BannerShown());
    EXPECT_FALSE(overlay.Describe()["bannerText"].get<std::string>().empty());
    const auto* rect = OverlayPart("AdBanner")->GetComponent<eng::ui::RectTransform>();
    EXPECT_EQ(rect->anchorMin, glm::vec2(0.5f, 0.0f));
    // Compares the shape, 320 to 50, and not the size, which may be scaled to the screen.
    EXPECT_FLOAT_EQ(rect->sizeDelta.x / rect->sizeDelta.y, 320.0f / 50.0f);
    Run(31.0);  // one refresh: a new creative, a new impression
    EXPECT_EQ(Recorded("AdNetwork.OnBannerAdLoadedEvent").size(), 2u);
    ASSERT_EQ(paid.size(), 2u);
    // The eCPM is the price of a thousand impressions, so 0.6 pays 0.0006 for each.
    EXPECT_DOUBLE_EQ(paid[0], 0.6 / 1000.0);
    AdNetwork::HideBanner(kBannerUnit);
    EXPECT_FALSE(overlay.BannerShown());
    // Sixty seconds would hold two refresh intervals if they still ran.
    Run(60.0);  // hidden: no more refreshes
    EXPECT_EQ(Recorded("AdNetwork.OnBannerAdLoadedEvent").size(), 2u);
}

TEST_F(AdNetworkTest, BannerAndAdControlsKeepClearOfTheNotchAndHomeBar) {
    // A notch at the top, a home bar at the bottom; y counts from the bottom.
    const eng::ScreenRect safe{0, 68, 828, 1652};
    engine().screen().SetSafeArea(safe);
    AdOverlay& overlay = AdOverlay::Of(engine());
    // The overlay is driven directly here, without the network, with banner and full-screen ad up
    // together so that one frame lays out both.
    overlay.ShowBanner("banner", {0, 0, 0, 1});
    overlay.ShowFullScreen({});
    overlay.UpdateFullScreen(0.0, true, false);
    engine().Step(kFrame);
    const eng::ScreenRect banner =
        OverlayPart("AdBanner")->GetComponent<eng::ui::RectTransform>()->ScreenRectPixels();
    EXPECT_NEAR(banner.y, safe.y, 1.0f);  // resting on the home bar, not under it
    for (const char* control : {"AdCloseButton", "AdLabel", "AdCountdown"}) {
        const eng::ScreenRect r =
            OverlayPart(control)->GetComponent<eng::ui::RectTransform>()->ScreenRectPixels();
        // The safe area ends at 68 + 1652 = 1720, and the top edge of each control must stay below
        // that, give or take half a pixel.
        EXPECT_LE(r.y + r.height, safe.y + safe.height + 0.5f) << control;
    }
    // The backdrop still covers the whole screen.
    const eng::ScreenRect backdrop =
        OverlayPart("AdFullScreen")->GetComponent<eng::ui::RectTransform>()->ScreenRectPixels();
    EXPECT_FLOAT_EQ(backdrop.y, 0.0f);
    EXPECT_FLOAT_EQ(backdrop.height, static_cast<float>(engine().screen().Height()));
}

TEST_F(AdNetworkTest, EveryCallAndEventGoesToTheRecordInOrder) {
    Started();
    AdNetwork::ShowInterstitial(kInterUnit, "End");
    Run(11.0);
    // Calls and events share one record. The loads stand before the initialised event because
    // Started makes all its calls before the first tick, and the answers follow in the order of
    // the loads.
    EXPECT_EQ(
        Names("AdNetwork."),
        (std::vector<std::string>{
            "AdNetwork.SetSdkKey", "AdNetwork.InitializeSdk", "AdNetwork.LoadInterstitial",
            "AdNetwork.LoadRewardedAd", "AdNetwork.OnSdkInitializedEvent",
            "AdNetwork.OnInterstitialLoadedEvent", "AdNetwork.OnRewardedAdLoadedEvent",
            "AdNetwork.ShowInterstitial", "AdNetwork.OnInterstitialDisplayedEvent",
            "AdNetwork.OnInterstitialRevenuePaidEvent", "AdNetwork.OnInterstitialHiddenEvent"}));
    const eng::Json shown = Recorded("AdNetwork.OnInterstitialDisplayedEvent").at(0);
    EXPECT_EQ(shown[0], kInterUnit);
    EXPECT_EQ(shown[1]["placement"], "End");
    EXPECT_EQ(shown[1]["adFormat"], "INTER");
    // The record keeps the fact of the call but puts a fixed word in place of the key.
    EXPECT_EQ(Recorded("AdNetwork.SetSdkKey").at(0)[0], "(hidden)");
}

}  // namespace
}  // namespace sdk_test
