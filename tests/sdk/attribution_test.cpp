// The attribution module over several runs of the game on one data folder: retention days,
// session counters and play time, rewarded milestones, ad revenue, and what reaches the
// attribution service's outbox.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/platform/prefs.h"
#include "engine/platform/text_format.h"
#include "engine/platform/wall_clock.h"
#include "module_fixture.h"
#include "sdk/KFAdjust.h"
#include "sdk/KFMMP.h"
#include "sdk/KFMMPManager.h"
#include "sdk/KFMediation.h"
#include "sdk/KFTrackingAutorization.h"
#include "sdk/vendors/AttributionService.h"
#include "sdk/vendors/VendorOutbox.h"

namespace sdk_test {
namespace {

using eng::LogLevel;
using eng::Prefs;
using KiteflySdk::Ads::KFadInfo;
using KiteflySdk::Ads::KFMediation;
using KiteflySdk::MMP::KFAdjust;
using KiteflySdk::MMP::KFAdjustSettings;
using KiteflySdk::MMP::KFMMPManager;
using KiteflySdk::TrackingAutorization::KFTrackingAutorization;
using Vendors::AttributionService;
using Vendors::VendorOutbox;
using namespace std::chrono_literals;

// A word that appears nowhere else in the settings, so the tests can search logs and outbox rows
// for it and be sure that a hit means the app token itself leaked.
constexpr std::string_view kToken = "AppTokenOfTheTest";

// Noon in mid-June: no daylight-saving change falls in the weeks the runs span.
const eng::WallClock::TimePoint kFirstRun = *eng::WallClock::ParseIso8601("2026-06-08T12:00:00Z");

// Builds a new object on each call, so a test may erase or change keys without touching what other
// tests get. nbRV1 and nbRV2 share the value 4 to create a tie, and nbRV3 is smaller than both, so
// the milestones are reached in a different order from the one they are listed in.
eng::Json Settings() {
    return {{"AppToken", kToken},
            {"environment", "sandbox"},
            {"logLevel", "info"},
            {"AdjustEventInterID", "inter"},
            {"AdjustEventRewardedID", "rewarded"},
            {"AdjustTokenRet1", "ret1"},
            {"AdjustTokenRet3", "ret3"},
            {"AdjustTokenRet5", "ret5"},
            {"AdjustTokenRet7", "ret7"},
            {"nbRV1", 4},
            {"nbRV1Token", "rv-first"},
            {"nbRV2", 4},
            {"nbRV2Token", "rv-second"},
            {"nbRV3", 2},
            {"nbRV3Token", "rv-third"}};
}

// Simulates several launches of the game inside one test. What must survive a launch lives in the
// data folder (prefs.db and the outbox); NewRun builds the rest again. The usual order is
// WriteAsset, then StartRun, or NewRun followed by Ready when the test has to look at or change
// something before the SDK is ready.
class AttributionTest : public ModuleTest {
protected:
    void SetUp() override {
        // A token in the developer's own environment would take the place of the one in the test
        // asset, so the variable is removed before the base fixture sets up. Tests that need it
        // set it themselves.
        const char* token = std::getenv(KFAdjustSettings::kAppTokenVariable);
        // The text is copied because the pointer from getenv may no longer be valid after
        // unsetenv. The optional keeps a variable that was unset apart from one that was set to an
        // empty text.
        savedToken_ = token ? std::optional<std::string>(token) : std::nullopt;
        ::unsetenv(KFAdjustSettings::kAppTokenVariable);
        ModuleTest::SetUp();
    }
    void TearDown() override {
        ModuleTest::TearDown();
        // The last argument 1 overwrites the value a test may have put there; with 0, setenv would
        // leave that value in place.
        if (savedToken_) ::setenv(KFAdjustSettings::kAppTokenVariable, savedToken_->c_str(), 1);
    }

    std::filesystem::path OutboxDir() const { return DataDir() / "outbox"; }

    // A player who never ran the game: every file of the earlier runs closed and gone.
    void FreshDataFolder() {
        // The order matters: the engine and its modules go first, then the process state and the
        // outbox, and the folder is removed last, when nothing should be using its files any more.
        engine_.reset();
        eng::ResetProcessState();
        VendorOutbox::Reset();
        std::filesystem::remove_all(DataDir());
    }

    // The game starting again at `now` on the same data folder, its attribution modules created
    // in the loading scene; the SDK is not ready yet.
    void NewRun(eng::WallClock::TimePoint now) {
        // The process state is renewed before the rest, then preferences, clock and outbox folder
        // are put in place, and the modules come last. Modules created earlier could see the wrong
        // saved values or the real time.
        NewProcess();
        Prefs::Install(eng::KeyValueStore::OpenFile(DataDir() / "prefs.db"));
        eng::WallClock::SetFixed(now);
        VendorOutbox::SetFolder(OutboxDir());
        engine().CreateObject("KFMMPManager").AddComponent<KFMMPManager>();
        adjust_ = eng::Ref<KFAdjust>(engine().CreateObject("KFAdjust").AddComponent<KFAdjust>());
    }
    // Consent settled as given; the SDK announces it is ready, as the start-up chain does.
    static void Ready(bool consent = true) {
        // Initialized() comes last because its handlers act on the answers given before it: the
        // consent passed here ends up in the partner_sharing row. The handlers run inside that
        // call, so tests can check the outbox straight after Ready() without letting a frame pass.
        // The tracking answer is fixed to true and the GDPR one varies.
        KFTrackingAutorization::Init();
        KFTrackingAutorization::AttInitialized(true);
        KFTrackingAutorization::GDPRInitialized(consent);
        KFTrackingAutorization::Initialized();
    }
    void StartRun(eng::WallClock::TimePoint now) {
        NewRun(now);
        Ready();
        Frames(1);
    }

    // Reads the rows back from the folder, not from memory. The result therefore covers all runs
    // since the folder was last emptied, and a test interested in the latest run has to skip the
    // rows that were there before it.
    std::vector<eng::Json> Outbox() const {
        return VendorOutbox::Read(OutboxDir(), AttributionService::kVendor);
    }
    // The payloads of one kind, in order.
    std::vector<eng::Json> Sent(std::string_view kind) const {
        std::vector<eng::Json> out;
        for (const auto& row : Outbox()) {
            if (row["kind"] == kind) out.push_back(row["payload"]);
        }
        return out;
    }
    // Tokens of the "event" rows in the order they were sent, accumulated over the runs on this
    // folder. Ad revenue rows carry no token and are left out.
    std::vector<std::string> EventTokens() const {
        std::vector<std::string> out;
        for (const auto& payload : Sent("event")) out.push_back(payload["token"]);
        return out;
    }
    std::vector<std::string> Kinds() const {
        std::vector<std::string> out;
        for (const auto& row : Outbox()) out.push_back(row["kind"]);
        return out;
    }

    // The unit name is what lets a test tell one impression from another in the outbox; the other
    // fields are fillers, and the revenue matters where a test passes its own.
    static KFadInfo Impression(std::string unit, double revenue = 0.02) {
        return KFadInfo(std::move(unit), "format", "net", "netPlacement", "place", "creative",
                        revenue, "exact");
    }

    eng::Ref<KFAdjust> adjust_;

private:
    std::optional<std::string> savedToken_;
};

TEST_F(AttributionTest, RetentionDaysAreEachReportedOnceAcrossRuns) {
    WriteAsset(KFAdjustSettings::path, Settings());
    struct Run {
        // Whole hours, so that hours / 24 gives the expected day by truncation: hour 50 is day 2,
        // and hour 74 is the first run on day 3.
        int hours;  // after the first run
        std::vector<std::string> retention;
        // Sessions already played the same day, starting from 0. The run at hour 50 comes 20 hours
        // after the one at 30, so it counts as the same day and gives 2; hour 74 is 24 hours after
        // 50 and starts again at 0.
        int nbSession;
    };
    // A "day" is 24 hours since the run before: runs closer together count as the same day.
    const std::vector<Run> runs = {
        {0, {}, 0},   {2, {}, 1},         {26, {"ret1"}, 0}, {30, {}, 1},
        {50, {}, 2},  {74, {"ret3"}, 0},  {75, {}, 1},       {122, {"ret5"}, 0},
        {146, {}, 0}, {170, {"ret7"}, 0}, {194, {}, 0},      {218, {}, 0},
    };
    // Grows along with the runs, because EventTokens() returns the events of earlier runs too.
    // Comparing the whole list also catches a retention event sent twice, such as a second ret1 at
    // hour 30, which is still day 1.
    std::vector<std::string> expected;
    for (const Run& run : runs) {
        SCOPED_TRACE("run at hour " + std::to_string(run.hours));
        StartRun(kFirstRun + std::chrono::hours(run.hours));
        expected.insert(expected.end(), run.retention.begin(), run.retention.end());
        EXPECT_EQ(EventTokens(), expected);
        // The default -1 is a value the counter never takes here, so a missing key fails the check
        // instead of passing for a real 0. The other GetInt checks use it the same way.
        EXPECT_EQ(Prefs::GetInt("nbSession", -1), run.nbSession);
        ASSERT_TRUE(adjust_);
        EXPECT_EQ(adjust_->nbSessionToday, run.nbSession);
        EXPECT_EQ(adjust_->daysSinceFirstConnection, run.hours / 24);
        // The clock is fixed for the run, so the saved time and the time computed here match to
        // the second.
        EXPECT_EQ(Prefs::GetString("dateLastCo"),
                  eng::FormatGeneral(eng::NowLocal()));  // "06/08/2026 12:00:00" in UTC
    }
    // Twelve runs later the first date must still be that of the first run; if a later run
    // overwrote it, the day count would start over.
    EXPECT_EQ(Prefs::GetString("dateFirstCo"),
              eng::FormatGeneral(eng::ToLocal(eng::FromUnixSeconds(
                  std::chrono::duration_cast<std::chrono::seconds>(kFirstRun.time_since_epoch())
                      .count()))));
    // The key of a reported retention event holds its day number, which is how later runs know
    // that it was sent.
    for (const auto& [key, day] :
         {std::pair{"AdjustTokenRet1", 1}, std::pair{"AdjustTokenRet3", 3},
          std::pair{"AdjustTokenRet5", 5}, std::pair{"AdjustTokenRet7", 7}}) {
        EXPECT_EQ(Prefs::GetInt(key, -1), day) << key;
    }
}

TEST_F(AttributionTest, FirstRunStartsTheServiceWithTheConsentAndSendsNoRetention) {
    WriteAsset(KFAdjustSettings::path, Settings());
    NewRun(kFirstRun);
    // Drops what was logged while the modules were created, so the checks below see the messages
    // of the start itself.
    eng::Log::Clear();

    Ready(/*consent=*/false);

    // The list is compared whole: the service starts before it is told about sharing, and no event
    // row appears, since day 0 has no retention token.
    EXPECT_EQ(Kinds(), (std::vector<std::string>{"start", "partner_sharing"}));
    EXPECT_EQ(Sent("partner_sharing")[0]["enabled"], false);
    EXPECT_EQ(Sent("start")[0]["environment"], "sandbox");
    EXPECT_EQ(Prefs::GetInt("playtime", -1), 0);
    EXPECT_EQ(Prefs::GetInt("sessionLenght", -1), 0);
    EXPECT_EQ(Prefs::GetInt("nbSession", -1), 0);
    EXPECT_FALSE(Prefs::HasKey("nbRV"));  // only counted once a rewarded ad is seen
    EXPECT_TRUE(LogMentions("[KF Adjust] Initiallization started"));
    EXPECT_TRUE(LogMentions("[KF Adjust] Ignoring duplicate adjust max subscription"));
    // The app token is for the service alone.
    EXPECT_EQ(LogAndRecordText().find(kToken), std::string::npos);
    for (const auto& row : Outbox()) EXPECT_EQ(row.dump().find(kToken), std::string::npos);
}

TEST_F(AttributionTest, UnreadableSavedDateIsReplacedAndTheRestOfTheRunStillCounts) {
    WriteAsset(KFAdjustSettings::path, Settings());
    struct Case {
        const char* name;
        const char* key;
        // Text that is not a date and a value that is not text are two different ways for a read
        // to fail, and both must end in the same replacement.
        bool asText;  // false: the key holds an integer
    };
    const std::vector<Case> cases = {
        {"first date garbage", "dateFirstCo", true},
        {"first date of another type", "dateFirstCo", false},
        {"last date garbage", "dateLastCo", true},
    };
    // The folder is emptied for each case, because the dates repaired and the events sent by one
    // case would change the counts of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshDataFolder();
        StartRun(kFirstRun);
        StartRun(kFirstRun + 1h);  // a second session the same day
        ASSERT_EQ(Prefs::GetInt("nbSession", -1), 1);
        // Values that are easy to recognise later: nbRV must be reset by the new run, while
        // playtime must come through unchanged.
        Prefs::SetInt("nbRV", 3);
        Prefs::SetInt("playtime", 42);
        if (c.asText) {
            // Has the layout of a saved date, but month 13, day 45, hour 25 and minute 61 are all
            // out of range, so a check of the layout alone would let it through.
            Prefs::SetString(c.key, "13/45/2026 25:61:00");
        } else {
            Prefs::SetInt(c.key, 7);
        }

        // One day later: the day-1 event would be due if the first date could be read.
        NewRun(kFirstRun + 25h);
        // The handler refers to a local of this loop pass, so the hook must have dropped it before
        // the next pass raises the event again.
        int laterHandlers = 0;
        KFTrackingAutorization::OnInitialized.Subscribe([&] { ++laterHandlers; });
        eng::Log::Clear();
        Ready();

        EXPECT_EQ(laterHandlers, 1);  // the start-up chain goes on past the attribution module
        EXPECT_TRUE(Lines(LogLevel::Error).empty());
        // An ASSERT, because the next check reads the first element and must not run on an empty
        // list.
        ASSERT_EQ(Lines(LogLevel::Warning).size(), 1u);
        EXPECT_NE(Lines(LogLevel::Warning)[0].find(std::string("\"") + c.key + "\" is not a date"),
                  std::string::npos);
        const std::string now = eng::FormatGeneral(eng::NowLocal());
        EXPECT_EQ(Prefs::GetString(c.key), now);
        EXPECT_EQ(Prefs::GetString("dateLastCo"), now);
        EXPECT_EQ(Prefs::GetInt("nbRV", -1), 0);
        EXPECT_EQ(Prefs::GetInt("sessionLenght", -1), 0);
        EXPECT_EQ(Prefs::GetInt("playtime", -1), 42);  // nothing saved is lost
        // With the first date replaced by now, the player is on day 0 and ret1 is not due. The
        // last date is still readable and lies 24 hours back (hour 1 to hour 25), so the session
        // count restarts.
        if (std::string_view(c.key) == "dateFirstCo") {
            EXPECT_TRUE(EventTokens().empty());
            EXPECT_FALSE(Prefs::HasKey("AdjustTokenRet1"));
            EXPECT_EQ(Prefs::GetInt("nbSession", -1), 0);  // a day since the last run
        } else {
            // Here the first date is intact and 25 hours old, which makes it day 1. The saved
            // session count of 1 goes on to 2.
            EXPECT_EQ(EventTokens(), std::vector<std::string>{"ret1"});
            // An unknown last run counts as today's.
            EXPECT_EQ(Prefs::GetInt("nbSession", -1), 2);
        }
    }
}

TEST_F(AttributionTest, PlayTimeCountsTheSessionAndAddsUpOverRuns) {
    WriteAsset(KFAdjustSettings::path, Settings());
    StartRun(kFirstRun);
    // The fixture's frames last a thirtieth of a second. The one extra frame from StartRun does
    // not add up to another whole second, so the count stays at 10.
    Frames(300);  // ten seconds
    EXPECT_EQ(Prefs::GetInt("sessionLenght", -1), 10);
    EXPECT_EQ(Prefs::GetInt("playtime", -1), 10);

    StartRun(kFirstRun + 26h);
    EXPECT_EQ(Prefs::GetInt("sessionLenght", -1), 0);
    EXPECT_EQ(Prefs::GetInt("playtime", -1), 10);
    // With a time scale of 0, scaled time stands still, so play time has to be measured in
    // unscaled time for these 90 frames to count.
    engine().time().SetTimeScale(0.0f);  // play paused for an ad: the player is still here
    Frames(90);
    engine().SendApplicationPause(true);  // the app in the background: not play time
    Frames(300);
    engine().SendApplicationPause(false);
    Frames(60);
    // 90 frames before the pause and 60 after it make 150, or 5 seconds; the 300 frames in between
    // would have added 10. The total is the 10 seconds of the first run plus these 5.
    EXPECT_EQ(Prefs::GetInt("sessionLenght", -1), 5);
    EXPECT_EQ(Prefs::GetInt("playtime", -1), 15);
}

TEST_F(AttributionTest, PlayTimeIsNotCountedBeforeTheModuleStarts) {
    WriteAsset(KFAdjustSettings::path, Settings());
    NewRun(kFirstRun);
    // The modules exist and receive frames, but Ready() was not called, so not even a zero may be
    // written.
    Frames(300);
    EXPECT_FALSE(Prefs::HasKey("playtime"));
    EXPECT_FALSE(Prefs::HasKey("sessionLenght"));
}

TEST_F(AttributionTest, EachImpressionKindIsReportedWithItsEvents) {
    WriteAsset(KFAdjustSettings::path, Settings());
    struct Case {
        // A reference to the shared hook itself: raising it reaches the handlers the module
        // subscribed, which a copy of the hook might not.
        KiteflySdk::Hook<std::string, KFadInfo>& hook;
        const char* word;
        // Interstitial and rewarded ads send an event of their own besides the revenue row; the
        // other kinds send revenue alone.
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {KFMediation::OnInterAdRevenuePaidEvent, "INTER", {"inter"}},
        {KFMediation::OnRewardedAdRevenuePaidEvent, "REWARDED", {"rewarded"}},
        {KFMediation::OnBannerAdRevenuePaidEvent, "BANNER", {}},
        {KFMediation::OnCrosspromoAdRevenuePaidEvent, "XPROMO", {}},
        {KFMediation::OnMrecAdRevenuePaidEvent, "MREC", {}},
        {KFMediation::OnRvInterAdRevenuePaidEvent, "REWARDED_INTER", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        FreshDataFolder();
        StartRun(kFirstRun);

        c.hook.Raise(c.word, KFadInfo("unit-1", c.word, "SomeNetwork", "np", "level_end",
                                      "creative", 0.0125, "exact"));

        EXPECT_EQ(EventTokens(), c.events);
        for (const auto& event : Sent("event")) {
            // The event carries no amount. The 0.0125 appears in the ad_revenue row and is
            // compared exactly, so it must come back from the outbox unrounded.
            EXPECT_EQ(event["revenue"], 0.0);
            EXPECT_EQ(event["currency"], "USD");
        }
        const auto revenues = Sent("ad_revenue");
        ASSERT_EQ(revenues.size(), 1u);
        EXPECT_EQ(revenues[0], (eng::Json{{"source", "applovin_max_sdk"},
                                          {"revenue", 0.0125},
                                          {"currency", "USD"},
                                          {"network", "SomeNetwork"},
                                          {"adUnit", "unit-1"},
                                          {"placement", "level_end"}}));
        // REWARDED_INTER is a kind of its own and must not move the rewarded counter, even though
        // its name begins with the same word.
        EXPECT_EQ(Prefs::HasKey("nbRV"), std::string_view(c.word) == "REWARDED");
    }
}

TEST_F(AttributionTest, RewardedMilestonesSendTheFirstMatchingTokenAndRestartEachRun) {
    WriteAsset(KFAdjustSettings::path, Settings());  // nbRV1 = nbRV2 = 4, nbRV3 = 2
    StartRun(kFirstRun);
    for (int i = 0; i < 5; ++i) {
        KFMediation::OnRewardedAdRevenuePaidEvent.Raise("REWARDED", Impression("rv"));
    }
    // The plain event goes out before the milestone of the same ad. Ad 2 reaches nbRV3 and sends
    // rv-third; ad 4 matches both nbRV1 and nbRV2, but just rv-first is sent. Five ads and two
    // milestones make seven tokens.
    EXPECT_EQ(EventTokens(),
              (std::vector<std::string>{"rewarded", "rewarded", "rv-third", "rewarded", "rewarded",
                                        "rv-first", "rewarded"}));
    EXPECT_EQ(Prefs::GetInt("nbRV", -1), 5);
    ASSERT_TRUE(adjust_);
    EXPECT_EQ(adjust_->nbRV, 5);

    StartRun(kFirstRun + 2h);
    EXPECT_EQ(Prefs::GetInt("nbRV", -1), 0);
    // The outbox still holds the seven tokens of the first run, so the comparison below starts
    // after them.
    const auto before = EventTokens().size();
    KFMediation::OnRewardedAdRevenuePaidEvent.Raise("REWARDED", Impression("rv"));
    KFMediation::OnRewardedAdRevenuePaidEvent.Raise("REWARDED", Impression("rv"));
    const auto tokens = EventTokens();
    // rv-third comes again because the count restarted at 0. Had it gone on from 5, these two ads
    // would have made 6 and 7, which match no milestone.
    EXPECT_EQ(std::vector<std::string>(tokens.begin() + static_cast<long>(before), tokens.end()),
              (std::vector<std::string>{"rewarded", "rewarded", "rv-third"}));
}

TEST_F(AttributionTest, ImpressionsBeforeTheSdkIsReadyWaitForTheConsent) {
    WriteAsset(KFAdjustSettings::path, Settings());
    StartRun(kFirstRun);
    KFMediation::OnRewardedAdRevenuePaidEvent.Raise("REWARDED", Impression("old"));
    // Leaves a count of 1 on disk, so the next run can show that early impressions neither add to
    // it nor clear it.
    ASSERT_EQ(Prefs::GetInt("nbRV", -1), 1);

    NewRun(kFirstRun + 1h);
    const auto rowsBefore = Outbox().size();
    KFMediation::OnRewardedAdRevenuePaidEvent.Raise("REWARDED", Impression("early-rv", 0.5));
    KFMediation::OnBannerAdRevenuePaidEvent.Raise("BANNER", Impression("early-banner", 0.1));
    Frames(5);

    EXPECT_EQ(Outbox().size(), rowsBefore);   // nothing reaches the service before consent
    EXPECT_EQ(Prefs::GetInt("nbRV", -1), 1);  // nor is last run's count touched
    ASSERT_TRUE(adjust_);
    // Both impressions are held by the module, whatever their kind, until the service may be used.
    EXPECT_EQ(adjust_->Describe()["pooledImpressions"], 2);

    Ready(/*consent=*/true);

    const auto rows = Outbox();
    std::vector<std::string> kinds;
    for (std::size_t i = rowsBefore; i < rows.size(); ++i) kinds.push_back(rows[i]["kind"]);
    // The held impressions follow the start and the consent, in the order they came in: the
    // rewarded one gives an event and its revenue, the banner revenue alone.
    EXPECT_EQ(kinds, (std::vector<std::string>{"start", "partner_sharing", "event", "ad_revenue",
                                               "ad_revenue"}));
    EXPECT_EQ(rows[rowsBefore + 1]["payload"]["enabled"], true);
    const auto revenues = Sent("ad_revenue");
    // The first of the three is the "old" impression of the earlier run, so the held ones are at
    // positions 1 and 2.
    ASSERT_EQ(revenues.size(), 3u);
    EXPECT_EQ(revenues[1]["adUnit"], "early-rv");
    EXPECT_EQ(revenues[2]["adUnit"], "early-banner");
    // The value is 1 as before, but it is a new count: the start sets it to 0 and the held
    // rewarded ad raises it. Replaying before the reset would leave 0, and skipping the reset
    // would give 2.
    EXPECT_EQ(Prefs::GetInt("nbRV", -1), 1);  // counted in this run, after the reset
    EXPECT_EQ(adjust_->Describe()["pooledImpressions"], 0);
}

TEST_F(AttributionTest, WithoutAnAppTokenNothingIsSentAndNoRetentionIsMarked) {
    eng::Json settings = Settings();
    settings.erase("AppToken");
    WriteAsset(KFAdjustSettings::path, settings);
    StartRun(kFirstRun);
    // The first run logs the same error; it is cleared so that the exact comparison below concerns
    // the second run, the one on day 1.
    eng::Log::Clear();
    StartRun(kFirstRun + 25h);
    KFMediation::OnRewardedAdRevenuePaidEvent.Raise("REWARDED", Impression("rv"));

    EXPECT_EQ(Lines(LogLevel::Error),
              std::vector<std::string>{"[KF Adjust] The attribution service did not start: no app "
                                       "token is set (KITEFLY_ADJUST_APP_TOKEN or "
                                       "Kitefly/KFAdjustSettings)"});
    EXPECT_TRUE(Outbox().empty());
    // The day-1 event never reached the service: it is not marked as sent.
    EXPECT_FALSE(Prefs::HasKey("AdjustTokenRet1"));
    // The run's own counters are kept all the same.
    EXPECT_EQ(Prefs::GetInt("nbSession", -1), 0);
    EXPECT_EQ(Prefs::GetInt("nbRV", -1), 1);
}

TEST_F(AttributionTest, TheBuildsAppTokenWinsOverTheAssetAndIsNeverShown) {
    eng::Json settings = Settings();
    settings["AppToken"] = "";
    WriteAsset(KFAdjustSettings::path, settings);
    ::setenv(KFAdjustSettings::kAppTokenVariable, "TokenFromTheBuild", 1);
    StartRun(kFirstRun);

    EXPECT_TRUE(AttributionService::IsStarted());
    EXPECT_TRUE(Lines(LogLevel::Error).empty());
    // Joins the places where a token could show up, the logs, the process state and the module's
    // own description, so that one search covers them all.
    const std::string everything =
        LogAndRecordText() + eng::ProcessState::DescribeAll().dump() + adjust_->Describe().dump();
    EXPECT_EQ(everything.find("TokenFromTheBuild"), std::string::npos);
    for (const auto& row : Outbox())
        EXPECT_EQ(row.dump().find("TokenFromTheBuild"), std::string::npos);
}

TEST_F(AttributionTest, BadServiceSettingsAreNamedAndKeepTheServiceStopped) {
    struct Case {
        const char* name;
        // Merged over the valid settings, so each case differs from a working setup in a single
        // key and the error can be tied to that key.
        eng::Json change;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"environment",
         {{"environment", "staging"}},
         "The attribution service did not start: the environment \"staging\" is neither "
         "\"sandbox\" nor \"production\" (Kitefly/KFAdjustSettings)"},
        {"log level",
         {{"logLevel", "loud"}},
         "The attribution service did not start: the log level \"loud\" is not one of verbose, "
         "debug, info, warn, error, assert, suppress (Kitefly/KFAdjustSettings)"},
        {"token of the wrong type", {{"AppToken", 12}}, "\"AppToken\" must be a text"},
        {"milestone below zero", {{"nbRV2", -1}}, "\"nbRV2\" must be a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Json settings = Settings();
        settings.update(c.change);
        WriteAsset(KFAdjustSettings::path, settings);
        StartRun(kFirstRun);
        EXPECT_TRUE(ErrorMentions({c.error})) << LogAndRecordText();
        // Checked in the failing cases too, since an error message that quoted the settings would
        // give the token away.
        EXPECT_EQ(LogAndRecordText().find(kToken), std::string::npos);
    }
}

TEST_F(AttributionTest, TheInstallsAttributionIsReportedOncePerDataFolder) {
    WriteAsset(KFAdjustSettings::path, Settings());
    NewRun(kFirstRun);
    Ready();
    EXPECT_FALSE(LogMentions("Attribution changed"));  // the service answers later
    // The answer arrives in a later frame, so the checks need a few frames after Ready(); without
    // them the lists would still be empty.
    Frames(2);
    EXPECT_EQ(CountMentions("[KF Adjust] Attribution changed"), 1);
    EXPECT_EQ(DesignEvents(), std::vector<std::string>{"NetworkAttribution:Organic"});

    StartRun(kFirstRun + 3h);
    Frames(2);
    // The network is the one already reported from this folder, so a new run stays silent about
    // it.
    EXPECT_TRUE(DesignEvents().empty());

    NewRun(kFirstRun + 4h);
    // Set before Ready(), so that the service gives this answer when it starts. A network that
    // differs from the saved one is reported again, even on the same folder.
    AttributionService::SetNetwork("PaidCampaign");
    Ready();
    Frames(2);
    EXPECT_EQ(DesignEvents(), std::vector<std::string>{"NetworkAttribution:PaidCampaign"});
    // One row for Organic and one for PaidCampaign; the run in between added none.
    EXPECT_EQ(Sent("attribution").size(), 2u);
}

TEST_F(AttributionTest, TheAreaStartsOnceEvenIfAskedTwice) {
    WriteAsset(KFAdjustSettings::path, Settings());
    StartRun(kFirstRun);
    StartRun(kFirstRun + 1h);
    ASSERT_EQ(Prefs::GetInt("nbSession", -1), 1);

    // Ready() has already started the area in this process. A second start would count another
    // session, giving 2, and would add a third start row.
    KiteflySdk::MMP::KFMMP::Init();

    EXPECT_EQ(Prefs::GetInt("nbSession", -1), 1);
    EXPECT_EQ(Sent("start").size(), 2u);  // one per run
}

}  // namespace
}  // namespace sdk_test
