/*
 * Checks the record that KFCallRecord keeps of the SDK's calls while it is enabled: a JSON array
 * with one object for each raised hook, holding its name and its arguments. The tests switch
 * recording on, call the facades and compare the entries. Both the switch and the entries are
 * process state, which a process reset clears.
 */
#include "sdk/KFCallRecord.h"

#include <gtest/gtest.h>

#include "sdk/KFAnalytics.h"
#include "sdk/KFMediation.h"
#include "sdk/KFRemoteConfig.h"
#include "sdk/KFTrackingAutorization.h"
#include "sdk_test.h"

namespace {

using eng::Json;
using KiteflySdk::KFCallRecord;
using KiteflySdk::KFValueTable;
using KiteflySdk::Ads::AdCallback;
using KiteflySdk::Ads::KFMediation;
using KiteflySdk::RemoteConfig::KFRemoteConfig;
using KiteflySdk::TrackingAutorization::KFTrackingAutorization;
using namespace KiteflySdk::Analytics;

using CallRecordTest = sdk_test::SdkTest;

// Only the middle one of the three calls is recorded. The entry is read after recording was
// switched off, so switching off stops new entries but keeps the old ones.
TEST_F(CallRecordTest, RecordsNothingUntilEnabled) {
    EXPECT_FALSE(KFCallRecord::Enabled());
    KFAnalytics::NewProgressionEvent(LevelStatus::Start, "Level 1");
    EXPECT_EQ(KFCallRecord::Entries(), Json::array());

    KFCallRecord::Enable(true);
    KFAnalytics::NewProgressionEvent(LevelStatus::Start, "Level 2");
    KFCallRecord::Enable(false);
    KFAnalytics::NewProgressionEvent(LevelStatus::Start, "Level 3");

    EXPECT_EQ(KFCallRecord::Entries().size(), 1u);
}

// Ten calls give eleven entries, because Initialize() raises two hooks. Only ShowBan has a
// subscriber, and its entry looks like the others.
TEST_F(CallRecordTest, EveryOperationIsRecordedInCallOrderWithOrWithoutSubscribers) {
    KFCallRecord::Enable(true);
    int shows = 0;
    KFMediation::ShowBan.Subscribe([&] { ++shows; });

    KFAnalytics::NewProgressionEvent(LevelStatus::Start, "Level 1");
    KFAnalytics::NewDesignEvent(
        "Shop", KFValueTable{{"item", std::string("hat")}, {"price", 300.0}, {"new", true}}, 0.1f);
    KFAnalytics::NewAdEvent(AdAction::Show, AdType::RewardedVideo, "network", "shop_keys");
    KFMediation::ShowInterstial([](std::string, std::string, int) {}, "level_end");
    KFMediation::ShowRewarded(AdCallback{}, "shop_keys", "Keys", 3);
    KFMediation::ShowBanner();
    KFMediation::Initialize();
    KFRemoteConfig::FetchValue();
    KFRemoteConfig::ValuesFetched();
    KFTrackingAutorization::AttInitialized(false);

    // A callback has no JSON form, so a set one is written as "callback" and an empty one as null.
    // The float 0.1f has to appear as 0.1; widened directly to double it would be
    // 0.10000000149011612 and the comparison would fail.
    const Json expected = Json::parse(R"([
        {"hook": "KFAnalytics.ProgressionEvent", "args": ["Start", "Level 1", "", -1]},
        {"hook": "KFAnalytics.DesignEventDictio",
         "args": ["Shop", {"item": "hat", "price": 300.0, "new": true}, 0.1]},
        {"hook": "KFAnalytics.AdEvent", "args": ["Show", "RewardedVideo", "network", "shop_keys"]},
        {"hook": "KFMediation.ShowInter", "args": ["callback", "level_end", "", 0]},
        {"hook": "KFMediation.ShowRV", "args": [null, "shop_keys", "Keys", 3]},
        {"hook": "KFMediation.ShowBan", "args": []},
        {"hook": "KFMediation.Initialisation", "args": []},
        {"hook": "KFMediation.InitializeAds", "args": []},
        {"hook": "KFRemoteConfig.FetchVariables", "args": [null]},
        {"hook": "KFRemoteConfig.OnValueFetched", "args": []},
        {"hook": "KFTrackingAutorization.OnATTInitialized", "args": [false]}
    ])");
    EXPECT_EQ(KFCallRecord::Entries(), expected) << KFCallRecord::Entries().dump(2);
    EXPECT_EQ(shows, 1);
    // Key order is part of the report's format.
    EXPECT_EQ(KFCallRecord::Entries()[1]["args"][1].dump(),
              R"({"item":"hat","price":300.0,"new":true})");
}

TEST_F(CallRecordTest, ResetStopsRecordingAndForgetsEntries) {
    KFCallRecord::Enable(true);
    KFMediation::HideBanner();
    // Makes sure there is something to forget; otherwise the empty list after the reset would
    // prove nothing.
    ASSERT_EQ(KFCallRecord::Entries().size(), 1u);

    eng::ProcessState::ResetAll();

    EXPECT_FALSE(KFCallRecord::Enabled());
    EXPECT_EQ(KFCallRecord::Entries(), Json::array());
}

}  // namespace
