// The ad pacing in the real game scene: the time-based interstitial with its countdown badge,
// the end-of-level and give-up placements with their gaps, rewarded offers and what each
// answer pays, and the connectivity check with its offline overlay, against a loopback server.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/support/scenario.h"
#include "engine/base/main_thread.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/platform/http_client.h"
#include "engine/ui/button.h"
#include "fake_mediation.h"
#include "game/ads/CheckInternet.h"
#include "game/ads/GorskAds.h"
#include "game/flow/GameManager.h"
#include "game/outcome/WinOrDead.h"
#include "scene_fixture.h"

namespace {

using namespace std::chrono_literals;
using testing_ads::FakeMediation;

// Steps the game scene at 30 frames a second and measures in frames when ads are asked for, what
// they pause and which callbacks run. A fake ad network stands in for the real one; with hold set,
// its answer waits for Finish, which lets a test look at the game while an ad is up. The
// connectivity tests swap the probe that the check asks, first for a canned answer, then for a
// real request to a local HTTP server. Pause, ad flags and the started flag live in statics or the
// engine, so tests that loop over cases reset the process and boot again for each one.
class PacingTest : public GameSceneTest {
protected:
    GorskAds& Ads() { return *GameManager::GorskAds; }
    float Scale() { return engine.time().TimeScale(); }
    std::string Countdown() { return Ads().timerTxt ? Ads().timerTxt->text : "<none>"; }
    // Adding 0.5 rounds to the nearest frame instead of truncating: 19.5 s gives 585 frames.
    void Seconds(float s) { Frames(static_cast<int>(s * 30.0f + 0.5f)); }
    // Frames until `done` holds (at most `limit` seconds); how many it took.
    template <class Pred>
    int FramesUntil(Pred done, float limit = 40.0f) {
        // The condition is tested before each frame, so one that already holds gives 0. One that
        // never holds gives the limit, 1200 frames for 40 s, which then fails the caller's timing
        // check. Callers also use the predicate to sample state once per frame.
        int n = 0;
        while (!done() && n < static_cast<int>(limit * 30.0f)) {
            Frames(1);
            ++n;
        }
        return n;
    }
    // Picks the arguments of the ad events out of the recorded SDK calls, in order. The entry at
    // index 3 is the placement, as the full event in the first test shows.
    eng::Json AdEvents() const {
        eng::Json out = eng::Json::array();
        for (const auto& e : KiteflySdk::KFCallRecord::Entries()) {
            if (e["hook"] == "KFAnalytics.AdEvent") out.push_back(e["args"]);
        }
        return out;
    }
    // Starts the level without a tap, from a flag known to be false, and gives the scene one frame
    // to react.
    void StartTheLevel() {
        GameManager::Start = false;
        engine.FindObjectOfType<GameManager>()->StartLevel();
        Frames(1);
    }
};

TEST_F(PacingTest, TheBadgeCountsDownFromFiveThenTheHalfTimeAdPausesPlayUntilHidden) {
    Boot();
    FakeMediation ads;
    ads.hold = true;
    StartTheLevel();
    // A death count above zero is planted here so that the check for 0 below shows the half-time
    // ad clears it.
    WinOrDead::DeathNumber = 1;
    std::vector<std::string> shown;
    float badgeAt = -1.0f;
    const int frames = FramesUntil([&] {
        // Keeps the count from the first frame with the badge up; -1 marks that it has not been
        // seen yet.
        if (Ads().BadgeShown() && badgeAt < 0.0f) badgeAt = Ads().timer;
        const std::string t = Countdown();
        // The same text stays up for many frames, so it is stored only when it changes, leaving
        // one entry for each step of the countdown.
        if (Ads().BadgeShown() && (shown.empty() || shown.back() != t)) shown.push_back(t);
        return !ads.interAsked.empty();
    });
    // The badge comes up at 18 s of a 23 s interval, so five seconds remain and the first text is
    // 0:05.
    EXPECT_NEAR(badgeAt, 18.0f, 0.1f);
    EXPECT_EQ(shown, (std::vector<std::string>{"0:05", "0:04", "0:03", "0:02", "0:01", "0:00"}));
    EXPECT_NEAR(frames / 30.0f, 23.0f, 0.1f);
    EXPECT_EQ(ads.interAsked, std::vector<std::string>{"HalfTime"});
    EXPECT_EQ(WinOrDead::DeathNumber, 0);

    // While the ad is up the game stands still and the count does not run.
    EXPECT_EQ(Scale(), 0.0f);
    EXPECT_TRUE(GorskAds::InAds);
    Frames(30);
    // The count went back to zero when the ad was asked for, and 30 more frames at time scale 0
    // add nothing to it.
    EXPECT_EQ(Ads().timer, 0.0f);
    EXPECT_FALSE(Ads().BadgeShown());
    EXPECT_EQ(AdEvents(), eng::Json::parse(R"([["Show", "Interstitial", "network", "HalfTime"]])"));

    ads.Finish();
    EXPECT_EQ(ads.hiddenRaised, 1);
    EXPECT_EQ(Scale(), 1.0f);
    EXPECT_FALSE(GorskAds::InAds);
    // The next one comes a full interval later.
    const int next = FramesUntil([&] { return ads.pending.size() == 1; });
    EXPECT_NEAR(next / 30.0f, 23.0f, 0.1f);
}

TEST_F(PacingTest, BeforeTheStartTheAfkAdComesWithoutABadgeAndAStartTapRestartsTheCount) {
    Boot();
    FakeMediation ads;
    bool badge = false;
    const int frames = FramesUntil([&] {
        badge = badge || Ads().BadgeShown();
        return !ads.interAsked.empty();
    });
    EXPECT_NEAR(frames / 30.0f, 23.0f, 0.1f);
    EXPECT_EQ(ads.interAsked, std::vector<std::string>{"AFK"});
    EXPECT_FALSE(badge);
    EXPECT_EQ(Scale(), 1.0f);  // shown and hidden at once by the fake

    // 15 s into the next count, a tap in the play band starts the level and the count anew.
    Seconds(15.0f);
    Tap({600, 896});
    ASSERT_TRUE(GameManager::Start);
    EXPECT_LT(Ads().timer, 0.1f);
    const int afterTap = FramesUntil([&] { return ads.interAsked.size() == 2; });
    EXPECT_NEAR(afterTap / 30.0f, 23.0f, 0.15f);
    EXPECT_EQ(ads.interAsked.back(), "HalfTime");
}

TEST_F(PacingTest, PlacementsAfterARaceRespectTheirGapsAndRunTheirCallbacks) {
    // Rows on either side of a gap show that it exists and differs by placement: End is refused at
    // 10 s and taken at 24, CloseTimeDeath is refused at 15 and taken at 21, and TooManyDeath is
    // taken after just 5. No interstitial has run in these rounds, so the time counts from the
    // start of the level.
    const struct {
        const char* placement;
        float after;  // seconds since the last interstitial
        bool shown;
        bool callbackAtOnce;  // when not shown
        bool blocks;          // later requests are dropped until the scene reloads
    } cases[] = {
        {"End", 10.0f, false, true, false},
        {"End", 24.0f, true, false, false},
        {"CloseTimeDeath", 15.0f, false, false, true},
        {"CloseTimeDeath", 21.0f, true, false, false},
        {"TooManyDeath", 5.0f, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.placement) + " after " + std::to_string(c.after));
        // A refused CloseTimeDeath leaves InAds set, and that static would carry over into the
        // next row. The call record is switched on again after the reset because AdEvents reads
        // from it.
        eng::ResetProcessState();
        KiteflySdk::KFCallRecord::Enable(true);
        Boot();
        FakeMediation ads;
        ads.hold = true;
        StartTheLevel();
        // Needed for the 24 s row above all: at 23 s the HalfTime ad would be asked for first and
        // restart the count.
        GorskAds::StopInterTimer = true;  // the race is over: no time-based ad, the count goes on
        Seconds(c.after);
        int ran = 0;
        Ads().LaunchInterstitial(c.placement, [&ran] { ++ran; });
        if (c.shown) {
            EXPECT_EQ(ads.interAsked, std::vector<std::string>{c.placement});
            // The callback waits for the ad to close; it runs once, in Finish.
            EXPECT_EQ(ran, 0);
            EXPECT_EQ(Scale(), 0.0f);
            EXPECT_EQ(Ads().stoptime, std::string(c.placement) == "End");
            ads.Finish();
            EXPECT_EQ(ran, 1);
            EXPECT_EQ(Scale(), 1.0f);
            EXPECT_FALSE(GorskAds::InAds);
            ASSERT_EQ(AdEvents().size(), 1u);
            EXPECT_EQ(AdEvents()[0][3], c.placement);
        } else {
            EXPECT_TRUE(ads.interAsked.empty());
            // The two refusals differ: End runs its callback at once so the flow goes on, while
            // CloseTimeDeath drops it and keeps InAds set.
            EXPECT_EQ(ran, c.callbackAtOnce ? 1 : 0);
            EXPECT_FALSE(Ads().stoptime);
            EXPECT_EQ(GorskAds::InAds, c.blocks);
        }
        // A rewarded request shows from outside whether ads are blocked: with InAds still set it
        // does not even reach the network, so nothing is paid.
        bool paid = false;
        Ads().LaunchRewarded(
            "Revive", [&paid] { paid = true; }, "Revive", 0);
        ads.Finish();
        EXPECT_EQ(paid, !c.blocks);
        EXPECT_EQ(ads.rewardedAsked.size(), c.blocks ? 0u : 1u);
    }
}

TEST_F(PacingTest, AFailedHalfTimeAdRewindsTheCountToTryAgainThreeSecondsLater) {
    Boot();
    // With no fill and no hold, each request fails at once, so the state right after the first one
    // can be checked.
    FakeMediation ads(FakeMediation::Rewarded::Reward, FakeMediation::Inter::NoFill);
    StartTheLevel();
    const int first = FramesUntil([&] { return ads.interAsked.size() == 1; });
    EXPECT_NEAR(first / 30.0f, 23.0f, 0.1f);
    EXPECT_FALSE(GorskAds::InAds);
    EXPECT_EQ(Scale(), 1.0f);
    // The count goes back from 23 to 20 rather than to 0, which leaves the three seconds until the
    // second request.
    EXPECT_NEAR(Ads().timer, 20.0f, 0.1f);
    // The text is refreshed by the frame, so one more is needed before it reads 23 - 20 = 3
    // seconds.
    Frames(1);
    EXPECT_EQ(Countdown(), "0:03");
    const int second = FramesUntil([&] { return ads.interAsked.size() == 2; });
    EXPECT_NEAR(second / 30.0f, 3.0f, 0.1f);
    EXPECT_TRUE(AdEvents().empty());  // nothing was shown
}

TEST_F(PacingTest, TheOutcomeStopsTheCountAndHidesTheBadge) {
    // A loss stops the time-based ad; the end of a won level stops it for good.
    for (bool won : {false, true}) {
        SCOPED_TRACE(won ? "won" : "lost");
        eng::ResetProcessState();
        Boot();
        FakeMediation ads;
        StartTheLevel();
        // 19.5 s lies between the badge at 18 and the ad at 23, so the badge is up when the
        // outcome arrives.
        Seconds(19.5f);
        ASSERT_TRUE(Ads().BadgeShown());
        if (won) {
            GameManager::Wod->CheckKeysGame();  // after the end-of-level ad
        } else {
            GameManager::Wod->YouLose(0, GameManager::Ennemy->transform(), false, true);
        }
        Frames(1);
        EXPECT_FALSE(Ads().BadgeShown());
        // Both outcomes stop the ad, but only the win sets stoptime.
        EXPECT_EQ(Ads().stoptime, won);
        if (won) {
            EXPECT_EQ(Countdown(), "");
        }
        // Runs on to 29.5 s, well past the 23 s at which the ad would have come.
        Seconds(10.0f);
        EXPECT_TRUE(ads.interAsked.empty());
    }
}

TEST_F(PacingTest, ARewardedOfferPaysOnlyWhenTheAdCompletedAndAlwaysResumesPlay) {
    const struct {
        FakeMediation::Rewarded answer;
        bool paid;
    } cases[] = {{FakeMediation::Rewarded::Reward, true},
                 {FakeMediation::Rewarded::Close, false},
                 {FakeMediation::Rewarded::NoFill, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paid ? "reward" : "no reward");
        eng::ResetProcessState();
        KiteflySdk::KFCallRecord::Enable(true);
        Boot();
        FakeMediation ads(c.answer);
        // Holding the answer opens the time between request and result, in which the pause and the
        // inert button can be seen.
        ads.hold = true;
        auto& offer = engine.CreateObject("Offer");
        auto& button = offer.AddComponent<eng::ui::Button>();
        int paid = 0;
        Ads().LaunchRewarded(
            "SizeDonut", [&paid] { ++paid; }, "size", 10, eng::Ref<eng::GameObject>(&offer));
        int second = 0;
        // With no fill there is no ad up, so nothing is paused or locked and these checks do not
        // apply.
        if (c.answer != FakeMediation::Rewarded::NoFill) {
            // While it is up: play stands still, the offer is inert, a second offer is dropped.
            EXPECT_EQ(Scale(), 0.0f);
            EXPECT_FALSE(button.interactable);
            Ads().LaunchRewarded(
                "ShopGem", [&second] { ++second; }, "Gem", 500);
            EXPECT_EQ(ads.rewardedAsked, std::vector<std::string>{"SizeDonut"});
            // The list of requests keeps the dropped offer too; only the network's own list shows
            // that it was not passed on.
            EXPECT_EQ(Ads().rewarded, (std::vector<std::string>{"SizeDonut", "ShopGem"}));
        }
        ads.Finish();
        EXPECT_EQ(paid, c.paid ? 1 : 0);
        // The dropped offer's callback is lost, not queued: it does not run when the first ad
        // ends.
        EXPECT_EQ(second, 0);
        EXPECT_EQ(Scale(), 1.0f);
        EXPECT_FALSE(GorskAds::InAds);
        // A paid start-bigger offer goes away and starts the level; otherwise it can be retried.
        EXPECT_EQ(offer.ActiveSelf(), !c.paid);
        EXPECT_EQ(button.interactable, !c.paid);
        EXPECT_EQ(GameManager::Start, c.paid);
        // The event is logged for the completed ad alone; one closed early leaves the list empty,
        // as does no fill.
        EXPECT_EQ(AdEvents(), c.paid ? eng::Json::parse(
                                           R"([["Show", "RewardedVideo", "network", "SizeDonut"]])")
                                     : eng::Json::array());
        // The next request is taken.
        Ads().LaunchRewarded(
            "ShopGem", [&second] { ++second; }, "Gem", 500);
        ads.Finish();
        EXPECT_EQ(ads.rewardedAsked.size(), 2u);
        // The fake gives the same kind of answer again, so the second offer pays only in the
        // reward row. This shows that the first answer freed the way for new requests.
        EXPECT_EQ(second, c.paid ? 1 : 0);
    }
}

TEST_F(PacingTest, AnAdAnsweredAfterAReloadTouchesNothingOfTheOldSceneAndPlayResumes) {
    Boot();
    FakeMediation ads;
    ads.hold = true;
    bool rewardRan = false, interRan = false;
    Ads().LaunchRewarded(
        "Revive", [&rewardRan] { rewardRan = true; }, "Revive", 0);
    ASSERT_EQ(Scale(), 0.0f);
    // The reload replaces the pacing component while its ad is still up, so the answer in Finish
    // comes for an owner that is gone. The reward must not run, yet the pause must still be
    // lifted.
    engine.LoadSceneNow(content::kPlaygroundScene);
    Frames(1);
    ads.Finish();
    EXPECT_FALSE(rewardRan);
    EXPECT_EQ(Scale(), 1.0f);

    // An interstitial up across the reload: the new scene's pacing hears it close.
    GameManager::GorskAds->LaunchInterstitial("TooManyDeath", [&interRan] { interRan = true; });
    ASSERT_EQ(Scale(), 0.0f);
    engine.LoadSceneNow(content::kPlaygroundScene);
    Frames(1);
    // One subscriber: the old scene's pacing left the hidden event when it was destroyed.
    EXPECT_EQ(Vendors::AdNetwork::OnInterstitialHiddenEvent.size(), 1u);
    ads.Finish();
    EXPECT_FALSE(interRan);
    EXPECT_EQ(Scale(), 1.0f);
    EXPECT_FALSE(GorskAds::InAds);
}

// --- The connectivity check ---

CheckInternet::Probe Answering(bool online, int* asked = nullptr) {
    // Answers inside the call, so the result is known as soon as the check has asked. The counter
    // is held by pointer and must outlive the probe.
    return [online, asked](const CheckInternet::Answer& answer) {
        if (asked) ++*asked;
        answer(online);
    };
}

class ConnectivityTest : public PacingTest {
protected:
    CheckInternet& Check() { return *Find<CheckInternet>("CheckInternet"); }
    bool OverlayShown() {
        // The search includes inactive objects because the hidden overlay is inactive; a missing
        // one counts as not shown.
        auto* o = engine.FindIncludingInactive("BtnTryAgain");
        return o && o->ActiveInHierarchy();
    }
};

TEST_F(ConnectivityTest, OfflineShowsTheOverlayPausesTheStartedLevelAndTryAgainAsksAgain) {
    int asked = 0;
    // Set before Boot, because the scene asks its one question while it comes up.
    ConnectivityProbe::Of(engine).probe = Answering(false, &asked);
    Boot();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(Check().connected);
    EXPECT_TRUE(OverlayShown());
    for (const char* name : {"OfflineTitle", "OfflineHint"}) {
        auto* o = engine.FindIncludingInactive(name);
        ASSERT_NE(o, nullptr);
        EXPECT_TRUE(o->ActiveInHierarchy());
    }
    EXPECT_EQ(Find<eng::ui::Text>("OfflineTitle")->text, "No internet connection");
    EXPECT_EQ(Find<eng::ui::Text>("OfflineHint")->text, "Please check your connection");
    EXPECT_EQ(Scale(), 1.0f);  // the level has not started
    StartTheLevel();
    // The offline answer came before the start, so it is the start that brings the pause into
    // force.
    EXPECT_EQ(Scale(), 0.0f);
    Frames(30);
    EXPECT_EQ(asked, 1);  // nothing asks again by itself

    // Still offline: the retry asks and the game stays paused.
    auto* retry = Find<eng::ui::Button>("BtnTryAgain");
    ASSERT_NE(retry, nullptr);
    retry->Click();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Scale(), 0.0f);
    EXPECT_TRUE(OverlayShown());

    // Swapping the engine's probe is enough for the retry to use it: the check looks the probe up
    // when it asks, not once at the start.
    ConnectivityProbe::Of(engine).probe = Answering(true, &asked);
    retry->Click();
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(Check().connected);
    EXPECT_FALSE(OverlayShown());
    EXPECT_EQ(Scale(), 1.0f);
}

TEST_F(ConnectivityTest, ComingBackOnlineWhileAnAdIsUpLeavesTheAdsPause) {
    ConnectivityProbe::Of(engine).probe = Answering(false);
    Boot();
    FakeMediation ads;
    ads.hold = true;
    StartTheLevel();
    // Play is now held back for two reasons, the missing connection and the ad. The empty callback
    // is allowed; only the pause matters here.
    Ads().LaunchRewarded("Revive", nullptr, "Revive", 0);
    Check().probe = Answering(true);  // the component's own probe wins over the engine's
    Check().TestAgain();
    EXPECT_FALSE(OverlayShown());
    // Going online removes the overlay but not the pause, which belongs to the ad until it closes.
    EXPECT_EQ(Scale(), 0.0f);
    ads.Finish();
    EXPECT_EQ(Scale(), 1.0f);
}

TEST_F(ConnectivityTest, WithoutAProbeTheGamePlaysOnlineAndTheSplashInstanceDoesNothing) {
    Boot();
    EXPECT_TRUE(Check().connected);
    EXPECT_TRUE(Check().HasAnswer());
    EXPECT_FALSE(OverlayShown());

    int asked = 0;
    auto& splash = engine.CreateObject("SplashCheck");
    auto& child = splash.AddChild("Overlay");
    auto& check = splash.AddComponent<CheckInternet>();
    // Set before the first frame runs, so the component comes up as a splash instance. Its probe
    // would answer offline, and any question asked would show in the counter.
    check.splashScreen = true;
    check.probe = Answering(false, &asked);
    Frames(3);
    check.TestAgain();
    EXPECT_EQ(asked, 0);
    // The child stays as it was made: a splash instance neither hides nor shows it.
    EXPECT_TRUE(child.ActiveSelf());
    EXPECT_FALSE(check.HasAnswer());
}

TEST(ConnectivityAddress, OnlyHttpsOrLoopbackHttpIsAsked) {
    const struct {
        const char* base;
        const char* url;  // empty: refused
    } cases[] = {
        {"https://svc.example.com", "https://svc.example.com/v1/health"},
        {"https://svc.example.com/", "https://svc.example.com/v1/health"},
        {"HTTPS://svc.example.com/api", "HTTPS://svc.example.com/api/v1/health"},
        {"http://127.0.0.1:8787", "http://127.0.0.1:8787/v1/health"},
        {"http://127.9.3.1", "http://127.9.3.1/v1/health"},
        {"http://localhost:9000", "http://localhost:9000/v1/health"},
        {"http://[::1]:9000", "http://[::1]:9000/v1/health"},
        {"http://svc.example.com", ""},
        {"http://127.0.0.1.example.com", ""},
        {"http://127.0.0.1@example.com", ""},
        {"http://10.0.0.1", ""},
        {"ftp://127.0.0.1", ""},
        {"https://svc.example.com/?x=1", ""},
        {"svc.example.com", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        std::string why;
        EXPECT_EQ(CheckInternet::HealthUrl(c.base, &why), c.url);
        // A reason is given exactly when the address is refused.
        EXPECT_EQ(why.empty(), std::string(c.url).size() > 0);
    }
}

// A loopback service: "/ok" and "/big" answer 200, "/down" 503, "/moved" redirects to another
// host, "/slow" answers only when released.
class HealthServer {
public:
    // Binds before the thread starts, so the port is known and Base can build addresses as soon as
    // the constructor returns.
    HealthServer() {
        // The first path segment picks the behaviour, so one server can play every kind of
        // service.
        server_.Get(R"(/(\w+)/v1/health)",
                    [this](const httplib::Request& req, httplib::Response& res) {
                        const std::string kind = req.matches[1];
                        {
                            // Locked in a scope of its own, since the slow branch below locks the
                            // same mutex again and would deadlock if it were still held.
                            std::lock_guard lock(mutex_);
                            ++asked_[kind];
                        }
                        if (kind == "ok") {
                            res.set_content(R"({"status":"ok"})", "application/json");
                        } else if (kind == "big") {
                            res.set_content(std::string(256 * 1024, 'x'), "text/plain");
                        } else if (kind == "down") {
                            res.status = 503;
                        } else if (kind == "moved") {
                            // Read when the request comes in, so a test can set the target after
                            // the server is up.
                            res.set_redirect(redirectTo);
                        } else if (kind == "slow") {
                            std::unique_lock lock(mutex_);
                            // The wait gives up the mutex meanwhile, so Asked and the destructor
                            // can still take it. The predicate covers a release that came before
                            // the wait began, and 10 s is the upper limit.
                            released_.wait_for(lock, 10s, [this] { return release_; });
                            res.set_content(R"({"status":"ok"})", "application/json");
                        } else {
                            res.status = 404;
                        }
                    });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        // Waits until the server runs, for at most 5 s; past that, construction goes on
        // regardless.
        while (!server_.is_running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
    }
    // The order matters: slow handlers are let go first, or the join could be held up for as long
    // as they wait. The thread must be joined, since destroying a joinable std::thread ends the
    // program.
    ~HealthServer() {
        {
            std::lock_guard lock(mutex_);
            release_ = true;
        }
        released_.notify_all();
        server_.stop();
        thread_.join();
    }
    std::string Base(const std::string& kind, const std::string& host = "127.0.0.1") const {
        return "http://" + host + ":" + std::to_string(port_) + "/" + kind;
    }
    // Takes the lock because the handlers count on the server's threads. A kind that was not asked
    // for reads as 0, as the map creates the entry.
    int Asked(const std::string& kind) {
        std::lock_guard lock(mutex_);
        return asked_[kind];
    }

    std::string redirectTo;

private:
    httplib::Server server_;
    int port_ = -1;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
    std::map<std::string, int> asked_;
};

// Asks once and waits (as the frame loop would) for the answer on the main thread.
std::optional<bool> AskOnce(const CheckInternet::Probe& probe) {
    std::optional<bool> answer;
    probe([&answer](bool online) { answer = online; });
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Two things have to happen: the request has to finish, and its answer, queued for the main
    // thread, has to be run there. Each pass waits for the first and then drains the queue.
    while (!answer && std::chrono::steady_clock::now() < deadline) {
        eng::HttpClient::WaitWhileInFlight();
        eng::MainThread::Drain();
    }
    // Empty when nothing came within 10 s, which callers can tell apart from an answer of false.
    return answer;
}

TEST(ConnectivityProbeHttp, OnlyATwoHundredFromTheServiceItselfCountsAsOnline) {
    eng::MainThread::Clear();
    HealthServer service;
    HealthServer elsewhere;
    // The target differs in host name and port and would answer 200, so a followed redirect would
    // be counted as online and leave a mark in the second server's count.
    service.redirectTo = elsewhere.Base("ok", "localhost") + "/v1/health";
    const struct {
        std::string base;
        bool online;
    } cases[] = {
        {service.Base("ok"), true},
        {service.Base("big"), false},  // a page, not the service's health answer
        {service.Base("down"), false},
        {service.Base("moved"), false},  // never followed, to any host
        {service.Base("slow"), false},   // past the time-out
        {"http://127.0.0.1:1/none", false},
        {"http://svc.example.com", false},  // refused before asking
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        // 400 ms is far below the 10 s that the slow handler may wait, so that row ends by the
        // probe's time-out.
        const auto answer = AskOnce(CheckInternet::ServiceProbe(c.base, 400ms));
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, c.online);
    }
    // Exactly one request each: the probe does not retry, and the redirect target was not
    // contacted.
    EXPECT_EQ(service.Asked("ok"), 1);
    EXPECT_EQ(service.Asked("moved"), 1);
    EXPECT_EQ(elsewhere.Asked("ok"), 0);
    EXPECT_EQ(CheckInternet::kProbeTimeout, 3000ms);
    eng::MainThread::Clear();
}

TEST_F(ConnectivityTest, TheGameSceneAsksTheServiceAndTheRetryFindsItBack) {
    HealthServer service;
    CheckInternet::Probe down = CheckInternet::ServiceProbe(service.Base("down"), 1000ms);
    ConnectivityProbe::Of(engine).probe = down;
    Boot();
    // The answer arrives over several frames here: each pass lets the request finish, then runs a
    // frame to deliver the result, for at most 100 frames.
    for (int i = 0; i < 100 && !Check().HasAnswer(); ++i) {
        eng::HttpClient::WaitWhileInFlight();
        Frames(1);
    }
    ASSERT_TRUE(Check().HasAnswer());
    EXPECT_FALSE(Check().connected);
    EXPECT_TRUE(OverlayShown());

    ConnectivityProbe::Of(engine).probe = CheckInternet::ServiceProbe(service.Base("ok"), 1000ms);
    Find<eng::ui::Button>("BtnTryAgain")->Click();
    // Waits for connected rather than HasAnswer, which is already true from the first question and
    // would end the loop too early.
    for (int i = 0; i < 100 && !Check().connected; ++i) {
        eng::HttpClient::WaitWhileInFlight();
        Frames(1);
    }
    EXPECT_TRUE(Check().connected);
    EXPECT_FALSE(OverlayShown());
    // One request at boot and one for the retry; the frames spent waiting asked nothing more.
    EXPECT_EQ(service.Asked("down"), 1);
    EXPECT_EQ(service.Asked("ok"), 1);
}

TEST(ConnectivityScenario, TheNetworkKeyChoosesWhatTheCheckHears) {
    const auto dir = std::filesystem::temp_directory_path() / "torus-pacing-scenario";
    // Clears what an interrupted earlier run may have left in the folder.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const auto& [network, connected] : std::vector<std::pair<eng::Json, bool>>{
             {nullptr, true}, {"online", true}, {"offline", false}}) {
        SCOPED_TRACE(network.dump());
        eng::Json scenario = {
            {"scene", 2}, {"steps", {{{"frames", 2}}}}, {"report", {"CheckInternet"}}};
        // The null row leaves the key out altogether, to show that a scenario without it counts as
        // online.
        if (!network.is_null()) scenario["network"] = network;
        const eng::Json report = app::RunScenario(scenario, {dir});
        EXPECT_EQ(report["objects"]["CheckInternet"]["components"]["CheckInternet"]["connected"],
                  connected);
    }
    // An unknown word and a value of the wrong type are both rejected with an error instead of
    // falling back to online.
    for (const eng::Json& bad : {eng::Json("maybe"), eng::Json(1)}) {
        eng::Json scenario = {{"scene", 2}, {"network", bad}};
        EXPECT_THROW(app::RunScenario(scenario, {dir}), app::ScenarioError);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
