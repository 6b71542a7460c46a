/*
 * Drives the SDK's static facades through their public calls and checks them through one registry,
 * which can describe all registered state as JSON and reset it. The fixture registers that state
 * and resets it before and after each test, so subscribers and values held in statics don't leak
 * from one test into the next. The tests take a description, change or reset the state, then
 * describe it again, since a description is a snapshot that doesn't follow later changes.
 */
#include <gtest/gtest.h>

#include "engine/base/process_state.h"
#include "sdk/KFAnalytics.h"
#include "sdk/KFMediation.h"
#include "sdk/KFRemoteConfig.h"
#include "sdk/KFTrackingAutorization.h"
#include "sdk/vendors/FacebookSdk.h"
#include "sdk_test.h"

namespace {

using eng::Json;
using KiteflySdk::KFValueTable;
using KiteflySdk::Ads::KFMediation;
using KiteflySdk::Analytics::KFAnalytics;
using KiteflySdk::RemoteConfig::KFRemoteConfig;
using KiteflySdk::TrackingAutorization::KFTrackingAutorization;
using KiteflySdk::TrackingAutorization::Location;
using Vendors::FacebookSdk;

using ProcessStateTest = sdk_test::SdkTest;

// Receiver for the member-function form of Subscribe. The empty body is enough: only the number of
// subscribers is examined, and no event is raised here.
struct Module {
    void OnProgression(KiteflySdk::Analytics::LevelStatus, std::string, std::string, int) {}
};

TEST_F(ProcessStateTest, FreshProcessDescribesEmptyFacades) {
    const Json all = eng::ProcessState::DescribeAll();

    EXPECT_EQ(all["KFRemoteConfig"], Json::parse(R"({"ValuesDictionary": null})"));
    EXPECT_EQ(all["KFTrackingAutorization"], Json::parse(R"({
        "isGDPRAlreadyAnswered": false, "isATTCompliant": false, "isGDPRCompliant": false,
        "isAnalyticsTrackingAccepted": true, "TcfV2String": "", "location": null})"));
    // An event is described by its number of subscribers, hence 0 for each in a fresh process.
    EXPECT_EQ(all["KFAnalytics"], Json::parse(R"({"Initialisation": 0, "ProgressionEvent": 0,
        "DesignEventSimple": 0, "DesignEventDictio": 0, "AdEvent": 0})"));
    EXPECT_EQ(all["KFMediation"].size(), 12u);
    EXPECT_EQ(all["FacebookSdk"],
              Json::parse(R"({"initialized": false, "inits": 0, "activations": 0})"));
    // Checked by key, because the comparisons above would still pass with an extra entry present.
    EXPECT_FALSE(all.contains("KFCallRecord"));
}

TEST_F(ProcessStateTest, DescriptionsFollowTheStateAndResetRestoresIt) {
    Module module;
    // One subscriber of each form, a bound member and a lambda, so the count of 2 below shows that
    // both land in the same event. ResetAll empties it while module is still alive.
    KFAnalytics::ProgressionEvent.Subscribe(&module, &Module::OnProgression);
    KFAnalytics::ProgressionEvent.Subscribe([](auto...) {});
    KFMediation::ShowRV.Subscribe([](auto...) {});
    KFRemoteConfig::SetValuesDictionary(
        KFValueTable{{"Plat", std::string("2")}, {"EndLevel", 40.0}});
    KFTrackingAutorization::AttInitialized(true);
    KFTrackingAutorization::SetTcfV2String("CPtcf");
    KFTrackingAutorization::SetLocation(Location{"FR", "IDF"});
    FacebookSdk::Init({}, {});
    FacebookSdk::ActivateApp();

    Json all = eng::ProcessState::DescribeAll();
    EXPECT_EQ(all["KFAnalytics"]["ProgressionEvent"], 2);
    EXPECT_EQ(all["KFMediation"]["ShowRV"], 1);
    // Comparing text also pins order and number format: Plat stays ahead of EndLevel, as inserted,
    // and 40.0 keeps its decimal.
    EXPECT_EQ(all["KFRemoteConfig"]["ValuesDictionary"].dump(), R"({"Plat":"2","EndLevel":40.0})");
    EXPECT_EQ(all["KFTrackingAutorization"]["isATTCompliant"], true);
    EXPECT_EQ(all["KFTrackingAutorization"]["TcfV2String"], "CPtcf");
    EXPECT_EQ(all["KFTrackingAutorization"]["location"],
              Json::parse(R"({"countryCode": "FR", "regionCode": "IDF"})"));
    EXPECT_EQ(all["FacebookSdk"]["activations"], 1);

    const Json before = all;
    eng::ProcessState::ResetAll();
    all = eng::ProcessState::DescribeAll();
    EXPECT_NE(all, before);
    EXPECT_EQ(all["KFAnalytics"]["ProgressionEvent"], 0);
    EXPECT_EQ(all["KFMediation"]["ShowRV"], 0);
    EXPECT_EQ(all["KFRemoteConfig"]["ValuesDictionary"], nullptr);
    EXPECT_EQ(all["KFTrackingAutorization"]["isATTCompliant"], false);
    EXPECT_EQ(all["KFTrackingAutorization"]["location"], nullptr);
    EXPECT_EQ(all["FacebookSdk"]["activations"], 0);
}

TEST_F(ProcessStateTest, RegisteringTwiceKeepsOneEntryPerStatic) {
    KiteflySdk::RegisterProcessState();
    const std::size_t once = eng::ProcessState::DescribeAll().size();
    // Subscribed between the two registrations, so the reset must still reach this event after the
    // second one.
    KFMediation::ShowBan.Subscribe([] {});
    KiteflySdk::RegisterProcessState();

    eng::ProcessState::ResetAll();

    EXPECT_TRUE(KFMediation::ShowBan.Empty());
    // The facades and the described vendor stand-ins, each once.
    EXPECT_GE(once, 7u);
    EXPECT_EQ(eng::ProcessState::DescribeAll().size(), once);
}

}  // namespace
