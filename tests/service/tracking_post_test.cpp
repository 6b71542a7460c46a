// The tracking module against the real tracking service over loopback: each analytics event
// is one signed post that the service stores; the module is ready only once the service has
// stored its "Initialization" event, a refused signature or any other non-2xx answer being a
// failure; and the signature travels with the tracking post only.
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/device_info.h"
#include "engine/platform/text_format.h"
#include "engine/platform/wall_clock.h"
#include "sdk/KFAPIManager.h"
#include "sdk/KFAnalytics.h"
#include "sdk/KFAnalyticsManager.h"
#include "sdk/KFLumoraRC.h"
#include "sdk/KFRemoteConfig.h"
#include "sdk/KFTrackingAutorization.h"
#include "service_fixture.h"
#include "store_fixture.h"
#include "tests/sdk/module_fixture.h"

namespace service_test {
namespace {

using eng::Json;
using KiteflySdk::KFValueTable;
using KiteflySdk::Analytics::AdAction;
using KiteflySdk::Analytics::AdType;
using KiteflySdk::Analytics::KFAnalytics;
using KiteflySdk::Analytics::KFAnalyticsManager;
using KiteflySdk::Analytics::KFAPIManager;
using KiteflySdk::Analytics::LevelStatus;
using KiteflySdk::TrackingAutorization::KFTrackingAutorization;
using sdk_test::kTestKey;
using sdk_test::LoopbackUrl;

// A known identifier, so that a stored event can be matched exactly and told from one sent with an
// empty `idfa`.
constexpr const char* kIdfa = "3f1c2a9e-0000-4000-8000-00000000abcd";

// A stand-in for the service where a case needs what the real one never does (a given status)
// or needs to see the requests as they arrived.
class StandInService {
public:
    // A copy of the parts the tests look at, since the library's own request object lasts only as
    // long as its handler.
    struct Request {
        std::string method;
        std::string path;
        httplib::Headers headers;
        std::string body;
    };

    // The order matters: routes first, then the port, then the thread that serves them. Binding
    // before the thread starts means Port() is settled when the constructor returns.
    explicit StandInService(int status) : status_(status) {
        server_.Post("/v1/tracking", [this](const httplib::Request& q, httplib::Response& r) {
            Keep(q);
            r.status = status_;
            // 204 means "no content", so that answer goes out without a body; any other status
            // carries one, even the failing ones, which leaves the status as the thing that
            // differs.
            if (status_ != 204) r.set_content(R"({"stored":1})", "application/json");
        });
        server_.Get(R"(/v1/abtests/.*)", [this](const httplib::Request& q, httplib::Response& r) {
            Keep(q);
            r.set_content("[]", "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Waits up to about five seconds (5000 turns of 1 ms) for the serving loop, so that the
        // destructor's stop() meets a server that is running.
        for (int i = 0; i < 5000 && !server_.is_running(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // stop() makes the listening call return; join() would otherwise wait for ever, and destroying
    // a thread not yet joined ends the program.
    ~StandInService() {
        server_.stop();
        thread_.join();
    }
    // The route handlers and the thread hold `this`, so the object has to stay where it was built.
    StandInService(const StandInService&) = delete;
    StandInService& operator=(const StandInService&) = delete;

    int Port() const { return port_; }
    // Returns a copy taken under the lock, because handlers may add requests on server threads
    // while a test is reading.
    std::vector<Request> Requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    void Keep(const httplib::Request& q) {
        std::lock_guard lock(mutex_);
        requests_.push_back({q.method, q.path, q.headers, q.body});
    }

    int status_;
    httplib::Server server_;
    int port_ = -1;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
};

// Shared ground for the cases: a fixed clock, a known advertising identifier, and helpers that
// create the modules, raise a set of events and step frames until the outcome is known.
class TrackingPostTest : public sdk_test::ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        // With the clock held still, the time stamps and the "ga_user" value can be compared
        // exactly, however long the posts take.
        eng::WallClock::SetFixed(*eng::WallClock::ParseIso8601("2026-03-01T12:00:00Z"));
        eng::DeviceInfo::SetAdvertisingIdentifier(kIdfa);
    }

    // Call it after WriteServiceSettings, as every case here does. It points `api_` at the new
    // module, so it has to be called again after NewProcess().
    void CreateModules() {
        engine().CreateObject("KFAnalyticsManager").AddComponent<KFAnalyticsManager>();
        api_ = &engine().CreateObject("KFAPIManager").AddComponent<KFAPIManager>();
    }

    // Four events covering progression, design with and without a table, and ads. Raised before
    // consent they wait in the module's pool, which is how the cases test both keeping and
    // sending.
    static void RaiseEvents() {
        KFAnalytics::NewProgressionEvent(LevelStatus::Start, "Level 3");
        KFAnalytics::NewDesignEvent("RemoteConfigResponseRecived", 0.0f);
        KFAnalytics::NewDesignEvent("Shop", KFValueTable{{"item", std::string("hat")}}, 2.5f);
        KFAnalytics::NewAdEvent(AdAction::Show, AdType::RewardedVideo, "network", "ShopHat");
    }

    // Frames until the module is ready or has given up.
    bool UntilSettled() {
        // True says only that waiting is over, so callers check IsReady() next to learn which way
        // it went.
        return StepUntil([this] { return api_->IsReady() || api_->IsPoolClosed(); });
    }

    // For 2026-03-01T12:00:00Z this is "1772366400".
    static std::string Ts() {
        return std::to_string(eng::ToUnixSeconds(eng::NowUtc()));  // the fixed clock
    }

    KFAPIManager* api_ = nullptr;
};

// The cases that need the real service, on both of its stores.
class TrackingPostStoreTest : public TrackingPostTest,
                              public ::testing::WithParamInterface<StoreKind> {
protected:
    // The base goes first because it prepares the clock and identifier. TestStore has no default
    // constructor and cannot be copied, so it is built in place in the optional. GTEST_SKIP and
    // FAIL both return from SetUp, and GoogleTest then leaves out the test body.
    void SetUp() override {
        TrackingPostTest::SetUp();
        store_.emplace(GetParam(), dir_);
        bool skip = false;
        const std::string problem = store_->Unavailable(&skip);
        if (problem.empty()) return;
        if (skip) GTEST_SKIP() << problem;
        FAIL() << "the PostgreSQL cluster did not start: " << problem;
    }
    std::optional<TestStore> store_;
};
INSTANTIATE_TEST_SUITE_P(Stores, TrackingPostStoreTest, kBothStores, StoreName);

// Follows events through both routes: four raised before consent, which must wait and then go out
// in order, and one raised once the module is ready.
TEST_P(TrackingPostStoreTest, EveryEventIsStoredByTheServiceInTheOrderItWasRaised) {
    RunningService service(ConfigWith(std::string(kTestKey), Json::array()),
                           store_->Location("events"));
    WriteServiceSettings(service.Url());
    CreateModules();
    RaiseEvents();  // before the consent answer: kept
    // A few frames give a post sent too early the chance to show up before the check that nothing
    // was stored.
    Frames(3);
    EXPECT_TRUE(service.Events().All().empty());

    KFTrackingAutorization::Initialized();
    ASSERT_TRUE(UntilSettled());
    ASSERT_TRUE(api_->IsReady());
    KFAnalytics::NewProgressionEvent(LevelStatus::Complete, "Level 3", "", 12);
    // Seven is "Initialization", "ga_user", the four kept events and "Complete". The wait accepts
    // more, and the extra frames let a duplicate arrive, so that the exact size check below can
    // catch it.
    ASSERT_TRUE(StepUntil([&] { return service.Events().All().size() >= 7; }));
    Frames(3);

    const auto events = service.Events().All();
    struct Expected {
        const char* evt;
        std::string value;
        std::string idfa;
    };
    // Rows are in the order of raising and are compared by position. In the last one "Level 3",
    // the empty string and 12 are joined with nothing between them, giving "Level 312".
    const std::vector<Expected> expected = {
        {"Initialization", "", ""},  // sent before the advertising identifier is known
        {"ga_user", Ts(), kIdfa},
        {"Start", "Level 3-1", kIdfa},
        {"RemoteConfigResponseRecived", "0", kIdfa},
        {"Shop", R"(2.5-{"item":"hat"})", kIdfa},
        {"Show-RewardedVideo", "network-ShopHat", kIdfa},
        {"Complete", "Level 312", kIdfa},
    };
    // Has to be an ASSERT: the loop runs over `events` and uses the same index into `expected`.
    ASSERT_EQ(events.size(), expected.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(expected[i].evt);
        EXPECT_EQ(events[i].evt, expected[i].evt);
        EXPECT_EQ(events[i].value, expected[i].value);
        EXPECT_EQ(events[i].idfa, expected[i].idfa);
        EXPECT_EQ(events[i].ts, Ts());
        EXPECT_EQ(events[i].bundle_id, eng::DeviceInfo::PackageIdentifier());
        EXPECT_EQ(events[i].os, eng::DeviceInfo::OperatingSystem());
        EXPECT_EQ(events[i].build, eng::DeviceInfo::AppVersion());
        // The session id is not known beforehand, so it is checked for being an integer and the
        // same in all seven events.
        EXPECT_EQ(events[i].session_id, events[0].session_id);
        EXPECT_TRUE(eng::ParseInteger(events[i].session_id).has_value()) << events[i].session_id;
    }
    EXPECT_EQ(api_->FailedPosts(), 0);
    EXPECT_TRUE(Lines(eng::LogLevel::Error).empty());
    // The signing key must not turn up in anything the game logs or records, on success as well as
    // after a refusal.
    EXPECT_EQ(LogAndRecordText().find(kTestKey), std::string::npos);
}

// Service and game hold different keys, so each post is answered with 401. The module must then
// close its pool, drop what it had kept and stay not ready.
TEST_P(TrackingPostStoreTest, AWrongSignatureIsRefusedStoresNothingAndTheModuleNeverGetsReady) {
    RunningService service(ConfigWith("AnotherKey-16chr", Json::array()),
                           store_->Location("events"));
    WriteServiceSettings(service.Url());  // the game signs with kTestKey
    CreateModules();
    RaiseEvents();
    KFTrackingAutorization::Initialized();
    ASSERT_TRUE(UntilSettled());
    EXPECT_FALSE(api_->IsReady());
    EXPECT_TRUE(api_->IsPoolClosed());
    EXPECT_TRUE(ErrorMentions({"[KF APIManager]", "401"}));

    // Later events are neither kept nor sent.
    RaiseEvents();
    // Zero right after raising four more events shows that a closed pool drops them instead of
    // letting them pile up for a service that will not take them.
    EXPECT_EQ(api_->PooledCount(), 0u);
    // "Initialization" and "ga_user", both refused.
    ASSERT_TRUE(StepUntil([&] { return api_->FailedPosts() == 2; }));
    // Ten more frames would let a third post show. The exact counts after them, one from the
    // service's lines and one from the module, have to agree on two.
    Frames(10);
    EXPECT_TRUE(service.Events().All().empty());
    EXPECT_EQ(service.LinesWhenAtLeast(2).size(), 2u);
    EXPECT_EQ(api_->FailedPosts(), 2);
    EXPECT_EQ(LogAndRecordText().find(kTestKey), std::string::npos);
}

// Runs the same start-up against six answers. 204 shows that success is not tied to 200 or to a
// body, and 302 that a redirect counts as a failure.
TEST_F(TrackingPostTest, OnlyA2xxAnswerMakesTheModuleReady) {
    struct Case {
        const char* name;
        std::optional<int> status;  // nullopt: nothing listens
        bool ready;
        const char* error;  // in the error line when not ready
    } cases[] = {
        {"200", 200, true, ""},     {"204", 204, true, ""},
        {"500", 500, false, "500"}, {"302", 302, false, "302"},
        {"404", 404, false, "404"}, {"down", std::nullopt, false, "[KF APIManager]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round begins as a fresh game, so that readiness or a closed pool from the round
        // before cannot decide this one. The identifier is therefore set again.
        NewProcess();
        eng::DeviceInfo::SetAdvertisingIdentifier(kIdfa);
        std::optional<StandInService> standIn;
        // For "down" the optional stays empty, and the settings then name a port with no listener,
        // so the failure is one of connection and has no status to report.
        if (c.status) standIn.emplace(*c.status);
        WriteServiceSettings(LoopbackUrl(standIn ? standIn->Port() : ClosedPort()));
        CreateModules();
        RaiseEvents();
        KFTrackingAutorization::Initialized();
        ASSERT_TRUE(UntilSettled());
        EXPECT_EQ(api_->IsReady(), c.ready);
        if (c.ready) {
            EXPECT_EQ(api_->FailedPosts(), 0);
            // Six is "Initialization", "ga_user" and the four kept events: being ready must also
            // empty the pool.
            ASSERT_TRUE(StepUntil([&] { return standIn->Requests().size() >= 6; }));
        } else {
            // At least one, not an exact number: "Initialization" has failed by now, but "ga_user"
            // may still be on its way.
            EXPECT_GE(api_->FailedPosts(), 1);
            EXPECT_TRUE(ErrorMentions({"[KF APIManager]", c.error}));
        }
        engine_.reset();  // the game quits before the stand-in stops
    }
}

// Lets two modules with different headers talk to one server, then checks that neither's headers
// reach the other's requests and that each signature matches the bytes received.
TEST_F(TrackingPostTest, TheSignatureGoesWithTheTrackingPostOnlyAndCoversItsBody) {
    StandInService standIn(200);
    WriteServiceSettings(LoopbackUrl(standIn.Port()));
    // The remote config asks the same service first, with headers of its own.
    engine().CreateObject("KFLumoraRC").AddComponent<KiteflySdk::RemoteConfig::KFLumoraRC>();
    int fetched = 0;
    KiteflySdk::RemoteConfig::KFRemoteConfig::OnValueFetched.Subscribe([&] { ++fetched; });
    KiteflySdk::RemoteConfig::KFRemoteConfig::Init();
    KiteflySdk::RemoteConfig::KFRemoteConfig::SetDefaultValues(KFValueTable{});
    KiteflySdk::RemoteConfig::KFRemoteConfig::FetchValue({});
    // Waiting for the fetch before creating the tracking modules is what makes the GET request
    // number 0 and the posts those from 1 on.
    ASSERT_TRUE(StepUntil([&] { return fetched == 1; }));

    CreateModules();
    KFTrackingAutorization::Initialized();
    ASSERT_TRUE(UntilSettled());
    ASSERT_TRUE(api_->IsReady());
    // Three is the GET, "Initialization" and "ga_user"; this case raises no events of its own.
    ASSERT_TRUE(StepUntil([&] { return standIn.Requests().size() >= 3; }));

    const auto requests = standIn.Requests();
    ASSERT_EQ(requests[0].method, "GET");
    EXPECT_TRUE(requests[0].headers.count("x-device-id"));  // what would leak on a shared client
    for (std::size_t i = 1; i < requests.size(); ++i) {
        const auto& post = requests[i];
        SCOPED_TRACE(post.body);
        ASSERT_EQ(post.method, "POST");
        EXPECT_EQ(post.path, "/v1/tracking");
        const auto header = [&](const char* name) {
            const auto it = post.headers.find(name);
            return it == post.headers.end() ? std::string("<none>") : it->second;
        };
        // Computed again from the body as it arrived, so a body altered or rewritten after signing
        // would fail here.
        EXPECT_EQ(header("Authorization"), Authorization("hmac", std::string(kTestKey), post.body));
        EXPECT_EQ(header("Content-Type"), "application/json");
        EXPECT_EQ(header("User-Agent"), eng::DeviceInfo::DeviceModel());
        EXPECT_EQ(post.headers.count("x-device-id"), 0u);
        EXPECT_EQ(post.headers.count("x-app-build"), 0u);
        const auto body = eng::ParseJson(post.body);
        ASSERT_TRUE(body.has_value());
        std::vector<std::string> members;
        for (const auto& [key, value] : body->items()) members.push_back(key);
        // Comparing vectors checks the order of the members as well as their names, and leaves no
        // room for an extra one.
        EXPECT_EQ(members, (std::vector<std::string>{"idfa", "bundle_id", "session_id", "os",
                                                     "build", "metrics"}));
        // One metric in each post: events are not gathered into batches.
        ASSERT_EQ((*body)["metrics"].size(), 1u);
    }
    // `standIn` is a local and goes at the end of this body, before the fixture's members, so the
    // engine is ended by hand while the server is still there.
    engine_.reset();
}

// The other cases use loopback addresses. Here the host is elsewhere, and the module must give up
// over the address itself, closing its pool with an error that asks for https.
TEST_F(TrackingPostTest, APlainHttpAddressElsewhereIsRefusedWithoutARequest) {
    WriteServiceSettings("http://tracking.example.net");
    CreateModules();
    KFTrackingAutorization::Initialized();
    ASSERT_TRUE(UntilSettled());
    EXPECT_FALSE(api_->IsReady());
    EXPECT_TRUE(ErrorMentions({"[KF APIManager]", "must use https"}));
    EXPECT_EQ(eng::HttpClient::InFlight(), 0);
}

}  // namespace
}  // namespace service_test
