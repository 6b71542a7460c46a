/*
 * Checks that the static calls of KFAnalytics and KFMediation raise the hooks other code
 * subscribes to, and what a caller sees when nobody has subscribed. The tests subscribe lambdas
 * that append to a local vector, make the calls, and compare the whole vector, so arguments, order
 * and number of calls are checked together. An ad request also carries a callback. Without a
 * subscriber it is answered with "fail" before the request returns; with one it is handed over, to
 * be answered later. Subscriptions have to come before the calls they are meant to hear.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "sdk/KFAnalytics.h"
#include "sdk/KFMediation.h"
#include "sdk_test.h"

namespace {

using KiteflySdk::KFValueTable;
using KiteflySdk::Ads::AdCallback;
using KiteflySdk::Ads::KFMediation;
using namespace KiteflySdk::Analytics;

using FacadeTest = sdk_test::SdkTest;

// One answer as an ad callback receives it. The defaulted equality lets a vector of answers be
// compared in one step, which also catches a callback that is answered twice.
struct AdAnswer {
    std::string status;
    std::string argString;
    int argInt = 0;
    bool operator==(const AdAnswer&) const = default;
};

TEST_F(FacadeTest, ProgressionEventWithTwoArgumentsSendsNoSubLevelAndNoScore) {
    std::vector<std::string> heard;
    KFAnalytics::ProgressionEvent.Subscribe(
        [&](LevelStatus status, std::string level, std::string subLevel, int score) {
            heard.push_back(ToString(status) + "|" + level + "|" + subLevel + "|" +
                            std::to_string(score));
        });

    KFAnalytics::NewProgressionEvent(LevelStatus::Start, "Level 1");
    KFAnalytics::NewProgressionEvent(LevelStatus::Complete, "Level 1", "boss", 120);

    // The arguments left out of the first call arrive as an empty sub-level and a score of -1, so
    // a missing score stays different from a real score of 0.
    EXPECT_EQ(heard, (std::vector<std::string>{"Start|Level 1||-1", "Complete|Level 1|boss|120"}));
}

TEST_F(FacadeTest, AnalyticsOperationsReachTheirOwnHooks) {
    std::vector<std::string> heard;
    KFAnalytics::Initialisation.Subscribe([&] { heard.push_back("init"); });
    KFAnalytics::DesignEventSimple.Subscribe(
        [&](std::string id, float value) { heard.push_back(id + "=" + std::to_string(value)); });
    // The form with a table has a hook of its own, so a subscriber to the simple hook does not
    // hear it. The expected list would show a second line for "Shop" if both were raised.
    KFAnalytics::DesignEventDictio.Subscribe([&](std::string id, KFValueTable fields, float value) {
        heard.push_back(id + " with " + std::to_string(fields.size()) +
                        " fields=" + std::to_string(value));
    });
    KFAnalytics::AdEvent.Subscribe(
        [&](AdAction action, AdType type, std::string sdk, std::string place) {
            heard.push_back(ToString(action) + " " + ToString(type) + " " + sdk + " " + place);
        });

    KFAnalytics::Init();
    KFAnalytics::NewDesignEvent("RemoteConfigResponseRecived");
    KFAnalytics::NewDesignEvent("Shop",
                                KFValueTable{{"item", std::string("hat")}, {"price", 300.0}}, 2.0f);
    KFAnalytics::NewAdEvent(AdAction::Show, AdType::Interstitial, "network", "level_end");

    // An event sent with an id alone goes to the simple hook with the value 0; std::to_string
    // prints a float with six decimals, hence 0.000000.
    EXPECT_EQ(heard, (std::vector<std::string>{"init", "RemoteConfigResponseRecived=0.000000",
                                               "Shop with 2 fields=2.000000",
                                               "Show Interstitial network level_end"}));
}

TEST_F(FacadeTest, WithoutModulesEveryOperationReturnsQuietly) {
    EXPECT_NO_THROW({
        KFAnalytics::Init();
        KFAnalytics::NewProgressionEvent(LevelStatus::Fail, "Level 3");
        KFAnalytics::NewDesignEvent("Event", 1.0f);
        KFAnalytics::NewDesignEvent("Event", KFValueTable{}, 1.0f);
        KFAnalytics::NewAdEvent(AdAction::Request, AdType::Banner, "network", "banner");
        KFMediation::Initialize();
        KFMediation::ShowBanner();
        KFMediation::HideBanner();
    });
    // A missing subscriber is a normal state, so it must not leave even a warning behind.
    EXPECT_TRUE(eng::Log::Entries().empty());
}

TEST_F(FacadeTest, AdRequestWithoutMediationModuleFailsAtOnceWithItsArguments) {
    using Show = void (*)(AdCallback, std::string_view, std::string_view, int);
    struct Case {
        const char* name;
        Show show;
    };
    // Lambdas without captures convert to the plain function pointer type, which lets both kinds
    // of request run through the same checks.
    const std::vector<Case> cases = {
        {"interstitial", [](AdCallback cb, std::string_view p, std::string_view s,
                            int i) { KFMediation::ShowInterstial(std::move(cb), p, s, i); }},
        {"rewarded", [](AdCallback cb, std::string_view p, std::string_view s,
                        int i) { KFMediation::ShowRewarded(std::move(cb), p, s, i); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<AdAnswer> answers;
        c.show(
            [&](std::string status, std::string s, int i) {
                answers.push_back({status, s, i});
            },
            "placement", "Gems", 150);
        // Compared straight after the call because the failure is delivered inside it. The string
        // and the number come back unchanged, so the caller can tell which request failed; the
        // placement is not part of the answer.
        EXPECT_EQ(answers, (std::vector<AdAnswer>{{"fail", "Gems", 150}}));

        // A request without a callback has nobody to answer.
        EXPECT_NO_THROW(c.show(AdCallback{}, "placement", "", 0));
    }
}

TEST_F(FacadeTest, AdRequestDefaultsToEmptyArguments) {
    std::vector<AdAnswer> answers;
    KFMediation::ShowInterstial([&](std::string status, std::string s, int i) {
        answers.push_back({status, s, i});
    });
    EXPECT_EQ(answers, (std::vector<AdAnswer>{{"fail", "", 0}}));
}

// Once a handler is subscribed, the request itself must not answer: a "fail" sent here as well
// would give the caller two answers for one ad.
TEST_F(FacadeTest, AdRequestWithAModuleIsLeftToTheModule) {
    std::vector<std::string> requests;
    AdCallback pending;
    KFMediation::ShowRV.Subscribe(
        [&](AdCallback callback, std::string placement, std::string s, int i) {
            requests.push_back(placement + "|" + s + "|" + std::to_string(i));
            // The callback has to outlive the handler, so it is moved out of the by-value
            // parameter into the test's own variable.
            pending = std::move(callback);
        });
    std::vector<AdAnswer> answers;

    KFMediation::ShowRewarded(
        [&](std::string status, std::string s, int i) {
            answers.push_back({status, s, i});
        },
        "shop_keys", "Keys", 3);

    EXPECT_EQ(requests, (std::vector<std::string>{"shop_keys|Keys|3"}));
    EXPECT_TRUE(answers.empty());  // the module answers later, when the ad has played
    // Ends the test here if no callback was handed over, since the next line calls it.
    ASSERT_TRUE(pending);
    pending("success", "Keys", 3);
    EXPECT_EQ(answers, (std::vector<AdAnswer>{{"success", "Keys", 3}}));
}

// The immediate "fail" answer runs the caller's own code inside the request. An exception from it
// must stay there, and the log entry has to name both the hook and the exception's text so that
// the cause can be found.
TEST_F(FacadeTest, FailingAdCallbackWithoutModuleIsLoggedNotThrown) {
    EXPECT_NO_THROW(KFMediation::ShowInterstial(
        [](std::string, std::string, int) { throw std::runtime_error("pause screen missing"); },
        "level_end"));
    EXPECT_TRUE(ErrorMentions({"KFMediation.ShowInter", "pause screen missing"}));
}

// The ads handlers are subscribed first yet run last, so the order comes from Initialize() and not
// from the subscriptions. InitializeAds keeps one handler, and the second subscription replaces
// "old ads handler"; Initialisation keeps both of its own.
TEST_F(FacadeTest, InitializeRaisesTheListThenTheSingleAdsHandler) {
    std::vector<std::string> heard;
    KFMediation::InitializeAds.Subscribe([&] { heard.push_back("old ads handler"); });
    KFMediation::InitializeAds.Subscribe([&] { heard.push_back("ads"); });
    KFMediation::Initialisation.Subscribe([&] { heard.push_back("init 1"); });
    KFMediation::Initialisation.Subscribe([&] { heard.push_back("init 2"); });

    KFMediation::Initialize();

    EXPECT_EQ(heard, (std::vector<std::string>{"init 1", "init 2", "ads"}));
}

TEST_F(FacadeTest, BannerOperationsReachTheirHooks) {
    std::vector<std::string> heard;
    KFMediation::ShowBan.Subscribe([&] { heard.push_back("show"); });
    KFMediation::HideBan.Subscribe([&] { heard.push_back("hide"); });

    KFMediation::ShowBanner();
    KFMediation::HideBanner();

    // Two entries and no more: showing a banner does not raise the hide hook, nor the other way
    // round.
    EXPECT_EQ(heard, (std::vector<std::string>{"show", "hide"}));
}

}  // namespace
