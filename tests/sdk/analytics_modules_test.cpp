// The analytics modules against their vendor stand-ins: what each service receives for every
// kind of event (read back from the vendors' outboxes), events kept until a service is ready
// and then sent in order, nothing sent before the consent answer or after a refusal, and the
// failures that must not hold the start-up chain. The tracking service's exchanges over
// loopback are in tests/service/tracking_post_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/device_info.h"
#include "module_fixture.h"
#include "sdk/KFAPIManager.h"
#include "sdk/KFAnalytics.h"
#include "sdk/KFAnalyticsManager.h"
#include "sdk/KFFireBase.h"
#include "sdk/KFGameAnalytics.h"
#include "sdk/KFGameAnalyticsSettings.h"
#include "sdk/KFMediation.h"
#include "sdk/KFTrackingAutorization.h"
#include "sdk/vendors/AnalyticsServiceA.h"
#include "sdk/vendors/AnalyticsServiceB.h"
#include "sdk/vendors/AnalyticsServiceBObject.h"
#include "sdk/vendors/VendorOutbox.h"

namespace sdk_test {
namespace {

using eng::Json;
using eng::LogLevel;
using KiteflySdk::KFValueTable;
using KiteflySdk::Ads::KFadInfo;
using KiteflySdk::Ads::KFMediation;
using KiteflySdk::TrackingAutorization::KFTrackingAutorization;
using Vendors::VendorOutbox;
using namespace KiteflySdk::Analytics;

// Raises progression, design, ad and revenue events through the static hooks of KFAnalytics and
// KFMediation and checks what the modules hand to two vendor services, read back as outbox rows.
// CreateModules builds the scene objects, whose modules keep events until SdkReady raises the
// start-up hook; the second service starts within that call, while the first needs one more frame.
// Tests therefore create, then call SdkReady, then pass a frame, and change settings, consent or
// vendor state before the start. The last test stands apart and checks tracking addresses as plain
// text.
constexpr const char* kGameKey = "test-game-key-7f3a";
// Like the game key, this must be text that occurs nowhere else, since tests search the log and
// the outbox rows for it and expect no match.
constexpr const char* kSecretKey = "test-secret-key-91cd";

// The unit id is built from the format, so Impression("BANNER", 0.0006) has the unit
// "unit-BANNER"; the expected rows rely on that and on the fixed network name.
KFadInfo Impression(std::string format, double revenue) {
    return KFadInfo("unit-" + format, format, "NetworkOne", "net-placement", "level_end",
                    "creative-1", revenue, "exact");
}

class AnalyticsModulesTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        // Rows() reads this same folder, so it has to be set before any service writes.
        VendorOutbox::SetFolder(Outbox());
        // The game key is written with spaces before it and a line break after it, which gives the
        // trimming test something to trim.
        WriteAsset(KFGameAnalyticsSettings::path,
                   {{"gameAnalyticsAndroidGameKey", std::string("  ") + kGameKey + "\n"},
                    {"gameAnalyticsAndroidSecretKey", kSecretKey}});
    }

    std::filesystem::path Outbox() const { return dir_ / "outbox"; }

    // The loading scene's analytics objects, in their creation order.
    void CreateModules(bool withServiceObject = true) {
        engine().CreateObject("KFAnalyticsManager").AddComponent<KFAnalyticsManager>();
        firebase_ = &engine().CreateObject("KFFireBase").AddComponent<KFFireBase>();
        // Left out, this is the scene object whose absence the second service's module has to
        // survive.
        if (withServiceObject) {
            engine()
                .CreateObject("AnalyticsServiceBObject")
                .AddComponent<Vendors::AnalyticsServiceBObject>();
        }
        gameAnalytics_ = &engine().CreateObject("KFGameAnalytics").AddComponent<KFGameAnalytics>();
        api_ = &engine().CreateObject("KFAPIManager").AddComponent<KFAPIManager>();
    }

    // The consent answer is in: the start-up chain starts the analytics area.
    void SdkReady() { KFTrackingAutorization::Initialized(); }

    // Every kind of event the game and the SDK raise, once.
    static void RaiseOneOfEach() {
        // Five events in all: one progression, two design, one ad and one impression. The pool
        // counts and expected rows in the tests follow from this number and order, so an event
        // added here changes them.
        KFAnalytics::NewProgressionEvent(LevelStatus::Start, "Level 3");
        KFAnalytics::NewDesignEvent("RemoteConfigResponseRecived", 0.0f);
        KFAnalytics::NewDesignEvent("Shop", KFValueTable{{"item", std::string("hat")}}, 2.5f);
        KFAnalytics::NewAdEvent(AdAction::Show, AdType::RewardedVideo, "network", "ShopHat");
        // Revenue comes in through the mediation's hook and not through KFAnalytics, so modules
        // have to subscribe to it separately.
        KFMediation::OnBannerAdRevenuePaidEvent.Raise("BANNER", Impression("BANNER", 0.0006));
    }

    // Returns the rows as they are at the call; a list taken earlier does not grow with later
    // events.
    std::vector<Json> Rows(std::string_view vendor) const {
        return VendorOutbox::Read(Outbox(), vendor);
    }
    // (kind, payload) of each row, for comparing whole outboxes.
    Json Received(std::string_view vendor) const {
        // Starts as an array, so that an empty outbox compares as [] and not as null.
        Json out = Json::array();
        for (const auto& row : Rows(vendor)) out.push_back({row["kind"], row["payload"]});
        return out;
    }

    // These are null until CreateModules has run; the components belong to the engine's objects,
    // and the tests just look at them through these.
    KFFireBase* firebase_ = nullptr;
    KFGameAnalytics* gameAnalytics_ = nullptr;
    KFAPIManager* api_ = nullptr;
};

// --- Mappings, pooling and order ----------------------------------------------------------

TEST_F(AnalyticsModulesTest, EventsWaitUntilEachServiceIsReadyThenArriveInOrder) {
    CreateModules();
    RaiseOneOfEach();
    Frames(3);
    EXPECT_TRUE(Rows("analytics-a").empty());
    EXPECT_TRUE(Rows("analytics-b").empty());
    EXPECT_EQ(firebase_->PooledCount(), 5u);
    EXPECT_EQ(gameAnalytics_->PooledCount(), 4u);  // impressions reach this service otherwise
    // Two design events were raised, but just the one without a field table is logged as simple.
    EXPECT_EQ(CountMentions("[KF FireBase] Simple Design Event added to pool : module has not been "
                            "initialized !\n"),
              1);

    SdkReady();
    // The first service's dependency check answers from a worker thread: its answer is
    // handled on the main thread, in the next frame, and not before.
    EXPECT_FALSE(firebase_->IsReady());
    // The second service has no answer to wait for and is ready before SdkReady returns.
    EXPECT_TRUE(gameAnalytics_->IsReady());
    Frames(1);
    EXPECT_TRUE(firebase_->IsReady());
    EXPECT_EQ(firebase_->PooledCount(), 0u);

    // This service gets a level as one text of name, second part and score, joined by semicolons:
    // "Level 3;;-1" has no second part, and -1 stands where no score was given.
    const Json a = Json::parse(R"([
        ["event", {"name": "Start", "params": {"level_name": "Level 3;;-1"}}],
        ["event", {"name": "DesignEvent:RemoteConfigResponseRecived", "params": {"value": 0}}],
        ["event", {"name": "DesignEvent:Shop", "params": {"value": 2.5}}],
        ["event", {"name": "Show-RewardedVideo",
                   "params": {"ad_Placement": "ShopHat", "ad_Network": "network"}}],
        ["event", {"name": "ad_impression",
                   "params": {"ad_platform": "AppLovin", "ad_source": "NetworkOne",
                              "ad_unit_name": "unit-BANNER", "ad_format": "BANNER",
                              "currency": "USD", "value": 0.0006}}]
    ])");
    EXPECT_EQ(Received("analytics-a"), a);
    // The start row comes before the kept events. There is no impression row, because the banner
    // impression was raised before this service was ready and its module does not keep those.
    const Json b = Json::parse(R"([
        ["start", {"platform": "Android", "build": ")" +
                               eng::DeviceInfo::AppVersion() + R"("}],
        ["progression", {"status": "Start", "progression01": "Level 3", "progression02": ""}],
        ["design", {"eventId": "RemoteConfigResponseRecived", "value": 0}],
        ["design", {"eventId": "Shop", "value": 2.5, "fields": {"item": "hat"}}],
        ["ad", {"action": "Show", "type": "RewardedVideo", "sdkName": "network",
                "placement": "ShopHat"}]
    ])");
    EXPECT_EQ(Received("analytics-b"), b);

    // Once ready, events go straight through, to both services.
    KFMediation::OnInterAdRevenuePaidEvent.Raise("INTER", Impression("INTER", 0.008));
    const auto rowsA = Rows("analytics-a");
    // Five rows each so far, so one impression makes six in both outboxes, with no frame needed in
    // between.
    ASSERT_EQ(rowsA.size(), 6u);
    EXPECT_EQ(rowsA.back()["payload"]["params"]["ad_format"], "INTER");
    EXPECT_EQ(rowsA.back()["payload"]["params"]["value"], 0.008);
    const auto rowsB = Rows("analytics-b");
    ASSERT_EQ(rowsB.size(), 6u);
    // The same impression has its own row kind here and other field names: `format` and `revenue`
    // where the first service has `ad_format` and `value`.
    EXPECT_EQ(rowsB.back()["kind"], "impression");
    EXPECT_EQ(rowsB.back()["payload"]["format"], "INTER");
    EXPECT_EQ(rowsB.back()["payload"]["revenue"], 0.008);

    // The log names each event as it is sent.
    const auto info = Lines(LogLevel::Info);
    for (const char* line :
         {"[KF FireBase] Initialization started", "[KF GameAnalytics] Initialization started",
          "[KF FireBase] Initialization Completed with result :True !",
          "[KF FireBase] Progression Event triggered : { Start ; Level 3 ;  ; -1}",
          "[KF GameAnalytics] Design Event triggered : {RemoteConfigResponseRecived ; 0}",
          "[KF GameAnalytics] Design Event triggered : {Shop ; {\"item\":\"hat\"} ; 2.5}",
          "[KF FireBase] Ad Event triggered : {Show ; RewardedVideo ; network ; ShopHat}",
          "[KF FireBase] Show-RewardedVideo"}) {
        // Exactly once: a kept event is logged as triggered when it is sent, and not a second time
        // for having waited.
        EXPECT_EQ(CountMentions(line), 1) << line;
    }
}

TEST_F(AnalyticsModulesTest, EachEventKindMapsToWhatEachServiceExpects) {
    CreateModules();
    SdkReady();
    Frames(1);
    ASSERT_TRUE(firebase_->IsReady() && gameAnalytics_->IsReady());
    // The start row puts the second outbox one ahead: after the third case the first has 3 rows
    // and the second has 1 + 3 = 4.
    const std::size_t before = Rows("analytics-b").size();  // its start row

    // Each case is one event with the payload expected on either side. The level cases show the
    // difference in scores: 120 reaches both, but a missing score is written as -1 for the first
    // service and left out for the second.
    struct Case {
        std::function<void()> raise;
        const char* a;  // the first service's event, or "" for none
        const char* b;  // the second service's
    } cases[] = {
        {[] { KFAnalytics::NewProgressionEvent(LevelStatus::Complete, "Level 4", "boss", 120); },
         R"({"name":"Complete","params":{"level_name":"Level 4;boss;120"}})",
         R"({"status":"Complete","progression01":"Level 4","progression02":"boss","score":120})"},
        {[] { KFAnalytics::NewProgressionEvent(LevelStatus::Fail, "Level 9"); },
         R"({"name":"Fail","params":{"level_name":"Level 9;;-1"}})",
         R"({"status":"Fail","progression01":"Level 9","progression02":""})"},
        {[] { KFAnalytics::NewDesignEvent("Boost", 0.1f); },
         R"({"name":"DesignEvent:Boost","params":{"value":0.1}})",
         R"({"eventId":"Boost","value":0.1})"},
        {[] { KFAnalytics::NewAdEvent(AdAction::Show, AdType::Interstitial, "network", "end"); },
         R"({"name":"Show-Interstitial","params":{"ad_Placement":"end","ad_Network":"network"}})",
         R"({"action":"Show","type":"Interstitial","sdkName":"network","placement":"end"})"},
        {[] { KFAnalytics::NewAdEvent(AdAction::Undefined, AdType::Undefined, "network", "x"); },
         R"({"name":"Undefined-Undefined","params":{"ad_Placement":"x","ad_Network":"network"}})",
         R"({"action":"Undefined","type":"Undefined","sdkName":"network","placement":"x"})"},
        // A value outside the enumerations prints as its number and is the second service's
        // undefined value.
        {[] {
             KFAnalytics::NewAdEvent(static_cast<AdAction>(42), static_cast<AdType>(43), "n", "p");
         },
         R"({"name":"42-43","params":{"ad_Placement":"p","ad_Network":"n"}})",
         R"({"action":"Undefined","type":"Undefined","sdkName":"n","placement":"p"})"},
    };
    std::size_t n = 0;
    for (const auto& c : cases) {
        ++n;
        SCOPED_TRACE(c.b);
        c.raise();
        const auto rowsA = Rows("analytics-a");
        const auto rowsB = Rows("analytics-b");
        // The exact counts make sure that back() below is this case's row and not one left from
        // the case before.
        ASSERT_EQ(rowsA.size(), n);
        ASSERT_EQ(rowsB.size(), before + n);
        // Compared as parsed JSON, so spacing and key order do not matter. Numbers do: the event
        // raised with 0.1f must arrive as 0.1 and not as the float widened to 0.10000000149.
        EXPECT_EQ(rowsA.back()["payload"], Json::parse(c.a));
        EXPECT_EQ(rowsB.back()["payload"], Json::parse(c.b));
    }
}

TEST_F(AnalyticsModulesTest, LongFieldTextsAreCutBeforeTheyReachAServiceOrTheLog) {
    CreateModules();
    SdkReady();
    Frames(1);
    // What the remote config sends when the service offers a second test: a whole answer.
    const std::string body(5000, 'x');
    KFAnalytics::NewDesignEvent(
        "MultipleCohortWarning",
        KFValueTable{{"RequestInfo", std::string("GET /v1/abtests")}, {"ResponseInfo", body}},
        0.0f);

    const auto rows = Rows("analytics-b");
    ASSERT_FALSE(rows.empty());
    const Json fields = rows.back()["payload"]["fields"];
    // A text within the limit passes unchanged, even beside one that is cut.
    EXPECT_EQ(fields["RequestInfo"], "GET /v1/abtests");
    const std::string sent = fields["ResponseInfo"].get<std::string>();
    // The limit counts the kept text; the three dots come on top of it.
    EXPECT_EQ(sent.size(), KFGameAnalytics::kMaxFieldText + 3);
    EXPECT_TRUE(sent.ends_with("xxx..."));
    for (const auto& entry : eng::Log::Entries()) {
        // Leaves room for two fields at their limit and some 200 characters of the line's own
        // words.
        EXPECT_LT(entry.text.size(), 2 * KFGameAnalytics::kMaxFieldText + 200);
    }

    // A cut never splits a character.
    std::string accents;
    while (accents.size() < 3000) accents += "\xC3\xA9";  // é
    // The single "a" moves each two-byte character to an odd offset, so a plain cut at an even
    // length would fall between its two bytes.
    const KFValueTable capped =
        KFGameAnalytics::CappedFields(KFValueTable{{"t", std::string("a") + accents}});
    const std::string& text = std::get<std::string>(capped.at("t"));
    // Half a character is not valid UTF-8, so a text cut that way would not survive the trip
    // through JSON.
    EXPECT_TRUE(eng::ParseJson(Json(text).dump()).has_value());
    // Five bytes: the two of the last whole character and the three dots.
    EXPECT_EQ(text.substr(text.size() - 5), "\xC3\xA9...");
}

// --- Consent --------------------------------------------------------------------------------

TEST_F(AnalyticsModulesTest, NothingReachesAServiceBeforeTheConsentAnswer) {
    CreateModules();
    RaiseOneOfEach();
    Frames(30);
    // No outbox exists at all, so not even the second service's start row has been written.
    EXPECT_TRUE(VendorOutbox::List(Outbox()).empty());
    // The first service has not been asked for its dependency check either: waiting covers the
    // start of a service as well as its events.
    EXPECT_EQ(Vendors::AnalyticsServiceA::Describe()["checks"], 0);
    EXPECT_FALSE(Vendors::AnalyticsServiceB::IsInitialized());
    EXPECT_FALSE(KFAPIManager::IsInit());
}

TEST_F(AnalyticsModulesTest, WithAnalyticsRefusedNoServiceRecordsAnythingAndNothingIsKept) {
    // The refusal is in place before the modules exist. Events are then raised on both sides of
    // the start, which covers those that would have been kept and those that would go straight
    // through.
    KFTrackingAutorization::SetAnalyticsConsent(false);
    CreateModules();
    RaiseOneOfEach();
    SdkReady();
    Frames(2);
    RaiseOneOfEach();
    KFMediation::OnRewardedAdRevenuePaidEvent.Raise("REWARDED", Impression("REWARDED", 0.014));
    Frames(2);

    EXPECT_TRUE(Rows("analytics-a").empty());
    // Here even the start row is missing, which an accepted start does write.
    EXPECT_TRUE(Rows("analytics-b").empty());
    // The two services start with collection and submission off, as the player asked.
    EXPECT_EQ(Vendors::AnalyticsServiceA::Describe()["collectionEnabled"], false);
    EXPECT_EQ(Vendors::AnalyticsServiceB::Describe()["submissionEnabled"], false);
    // Refusal does not stop this module from starting; what keeps the rows out is the service's
    // collection switch.
    EXPECT_TRUE(firebase_->IsReady());
    // The tracking service is never started, and its module keeps nothing for it.
    EXPECT_FALSE(KFAPIManager::IsInit());
    // A closed pool takes in no more events, so those raised after the start are not kept either.
    // An open pool would grow for as long as the game runs.
    EXPECT_TRUE(api_->IsPoolClosed());
    EXPECT_EQ(api_->PooledCount(), 0u);
    EXPECT_EQ(api_->FailedPosts(), 0);
}

// --- Services that cannot start ---------------------------------------------------------------

TEST_F(AnalyticsModulesTest, AServiceWhoseDependenciesAreMissingKeepsNothingAndSendsNothing) {
    // Has to be set before SdkReady, which starts the check.
    Vendors::AnalyticsServiceA::SetDependenciesAvailable(false);
    CreateModules();
    RaiseOneOfEach();
    SdkReady();
    Frames(2);
    EXPECT_FALSE(firebase_->IsReady());
    EXPECT_TRUE(firebase_->IsPoolClosed());
    EXPECT_EQ(CountMentions("[KF FireBase] Initialization Completed with result :False !"), 1);
    // The five are those of the one RaiseOneOfEach before the start; closing the pool reports how
    // many went with it.
    EXPECT_EQ(CountMentions("[KF FireBase] 5 kept events were dropped"), 1);

    // Later events and impressions are not kept either: none could ever be sent.
    RaiseOneOfEach();
    KFMediation::OnInterAdRevenuePaidEvent.Raise("INTER", Impression("INTER", 0.008));
    EXPECT_EQ(firebase_->PooledCount(), 0u);
    EXPECT_TRUE(Rows("analytics-a").empty());
    // The other service is not held up.
    EXPECT_TRUE(gameAnalytics_->IsReady());
    // The start row and the four events kept before the start make five; those raised afterwards
    // may add to it.
    EXPECT_GE(Rows("analytics-b").size(), 5u);
}

TEST_F(AnalyticsModulesTest, AMissingServiceObjectIsLoggedAndTheChainGoesOn) {
    CreateModules(/*withServiceObject=*/false);
    bool laterSubscriber = false;
    // Subscribes after the modules have been created, so it stands behind them on the hook.
    KFTrackingAutorization::OnInitialized.Subscribe([&] { laterSubscriber = true; });
    RaiseOneOfEach();

    // The failure must end inside the module: an exception leaving its handler would cut off the
    // subscribers behind it.
    EXPECT_NO_THROW(SdkReady());
    Frames(1);
    EXPECT_TRUE(ErrorMentions({"[KF GameAnalytics]", "has not been created in the scene"}));
    EXPECT_EQ(CountMentions("[KF GameAnalytics] Initialization Completed with result :False !"), 1);
    EXPECT_TRUE(gameAnalytics_->IsPoolClosed());
    EXPECT_TRUE(Rows("analytics-b").empty());
    // Every module after it on the hook and every later subscriber still ran.
    EXPECT_TRUE(firebase_->IsReady());
    // This module was created last, so its start line shows that the chain got past the failed
    // one.
    EXPECT_EQ(CountMentions("[KF APIManager] Initialization started"), 1);
    EXPECT_TRUE(laterSubscriber);
}

TEST_F(AnalyticsModulesTest, MissingKeysAreReportedByNameNeverByValue) {
    // Replaces the asset from SetUp before the modules read it. The secret key is nothing but
    // spaces, which trimming leaves empty, and so it counts as not set.
    WriteAsset(KFGameAnalyticsSettings::path, {{"gameAnalyticsAndroidGameKey", kGameKey},
                                               {"gameAnalyticsAndroidSecretKey", "  "}});
    CreateModules();
    SdkReady();
    Frames(1);
    EXPECT_FALSE(gameAnalytics_->IsReady());
    EXPECT_TRUE(ErrorMentions(
        {"[KF GameAnalytics]", "secret key is not set", "Kitefly/KFGameAnalyticsSettings"}));
    EXPECT_FALSE(Vendors::AnalyticsServiceB::IsInitialized());
    EXPECT_TRUE(Rows("analytics-b").empty());
    // The game key is present and valid here, and even so the report about the other key must not
    // print it.
    EXPECT_EQ(LogAndRecordText().find(kGameKey), std::string::npos);
}

TEST_F(AnalyticsModulesTest, TheKeysReachTheServiceObjectTrimmedAndNothingElseShowsThem) {
    CreateModules();
    SdkReady();
    Frames(1);
    const auto* object = engine().FindObjectOfType<Vendors::AnalyticsServiceBObject>(true);
    ASSERT_NE(object, nullptr);
    const auto* android = object->FindPlatform("Android");
    ASSERT_NE(android, nullptr);
    // SetUp wrote this key with spaces and a line break around it; an equal value here shows they
    // were removed on the way.
    EXPECT_EQ(android->gameKey, kGameKey);
    EXPECT_EQ(android->secretKey, kSecretKey);
    EXPECT_EQ(android->build, eng::DeviceInfo::AppVersion());
    EXPECT_FALSE(object->infoLogEditor || object->infoLogBuild);
    EXPECT_TRUE(object->submitFpsAverage && object->submitFpsCritical);

    // Gathers the log, the record, the service object's description, the process state and, below,
    // the outbox rows, so that one search per key covers them all.
    std::string shown =
        LogAndRecordText() + object->Describe().dump() + eng::ProcessState::DescribeAll().dump();
    for (const auto& row : Rows("analytics-b")) shown += row.dump();
    EXPECT_EQ(shown.find(kGameKey), std::string::npos);
    EXPECT_EQ(shown.find(kSecretKey), std::string::npos);
}

// --- Starting twice, copies of a module -------------------------------------------------------

TEST_F(AnalyticsModulesTest, ASecondStartIsIgnoredWithAWarning) {
    CreateModules();
    SdkReady();
    Frames(1);
    // Raises the start a second time, after both services are up.
    KFAnalytics::Init();
    Frames(1);
    const auto warnings = Lines(LogLevel::Warning);
    EXPECT_EQ(
        std::count(warnings.begin(), warnings.end(), "KiteflySDK : Firebase is already initialize"),
        1);
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(),
                         "KiteflySDK : GameAnalytics is already initialize"),
              1);
    // The warnings alone would not show that the second start did nothing; one check and one start
    // row do.
    EXPECT_EQ(Vendors::AnalyticsServiceA::Describe()["checks"], 1);
    EXPECT_EQ(Rows("analytics-b").size(), 1u);  // one start
}

TEST_F(AnalyticsModulesTest, TwoFirstServiceModulesLeaveOneSetOfRevenueHandlers) {
    CreateModules();
    engine().CreateObject("KFFireBase (copy)").AddComponent<KFFireBase>();
    Frames(2);  // the copy removes itself
    // One handler and not two: the copy must leave none of its own behind and must not take the
    // original's away.
    EXPECT_EQ(KFMediation::OnBannerAdRevenuePaidEvent.size(), 1u);
    EXPECT_EQ(KFMediation::OnRvInterAdRevenuePaidEvent.size(), 1u);
    // The three are the two service modules and the tracking module.
    EXPECT_EQ(KFAnalytics::ProgressionEvent.size(), 3u);  // one per module

    SdkReady();
    Frames(1);
    KFMediation::OnBannerAdRevenuePaidEvent.Raise("BANNER", Impression("BANNER", 0.0006));
    // A handler left over from the copy would send the same impression twice and so double the
    // revenue reported.
    EXPECT_EQ(Rows("analytics-a").size(), 1u);
}

TEST_F(AnalyticsModulesTest, EveryRevenueHookCarriesItsOwnFormatWord) {
    CreateModules();
    SdkReady();
    Frames(1);
    // Holds the hooks by pointer, since they are shared statics and the modules have subscribed to
    // those very objects.
    struct Case {
        KiteflySdk::Hook<std::string, KFadInfo>* hook;
        const char* word;
    } cases[] = {
        {&KFMediation::OnBannerAdRevenuePaidEvent, "BANNER"},
        {&KFMediation::OnInterAdRevenuePaidEvent, "INTER"},
        {&KFMediation::OnRewardedAdRevenuePaidEvent, "REWARDED"},
        {&KFMediation::OnCrosspromoAdRevenuePaidEvent, "XPROMO"},
        {&KFMediation::OnMrecAdRevenuePaidEvent, "MREC"},
        {&KFMediation::OnRvInterAdRevenuePaidEvent, "REWARDED_INTER"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        // Neither the first argument nor the impression's own format "x" may decide the word; it
        // has to come from the hook that was raised.
        c.hook->Raise("ignored", Impression("x", 0.01));
        const auto rows = Rows("analytics-a");
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.back()["payload"]["params"]["ad_format"], c.word);
    }
}

// --- The tracking address -----------------------------------------------------------------

TEST(TrackingTransportTest, OnlyHttpsOrPlainHttpToThisMachineIsAccepted) {
    struct Case {
        const char* url;
        bool accepted;
    } cases[] = {
        {"https://tracking.example.net/v1/tracking", true},
        {"http://127.0.0.1:8787/v1/tracking", true},
        {"http://localhost/v1/tracking", true},
        {"http://[::1]:8787/v1/tracking", true},
        {"http://tracking.example.net/v1/tracking", false},
        {"http://127.0.0.1.example.net/v1/tracking", false},
        {"http://127.0.0.1@example.net/v1/tracking", false},
        {"ftp://127.0.0.1/v1/tracking", false},
        {"/v1/tracking", false},
        {"https://", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // TransportProblem answers with a text that says what is wrong, so an empty one means the
        // address is accepted.
        EXPECT_EQ(KFAPIManager::TransportProblem(c.url).empty(), c.accepted);
    }
}

}  // namespace
}  // namespace sdk_test
