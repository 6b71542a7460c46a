// Every network client of the SDK against every way its service can fail: nothing listening,
// an answer that never comes or comes too slowly, an error status, a body that is garbage, cut
// short, enormous, redirected to another host or of the wrong type. Each exchange must end
// through the client's failure path within its time-out, with nothing kept of the bad answer;
// the healthy row shows each client can still succeed. The connectivity probe and the game's
// start with a faulty service are in tests/game/network_faults_game_test.cpp.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/main_thread.h"
#include "engine/platform/http_client.h"
#include "hostile_server.h"
#include "module_fixture.h"
#include "sdk/KFAPIManager.h"
#include "sdk/KFAnalyticsManager.h"
#include "sdk/KFLumoraRC.h"
#include "sdk/KFRemoteConfig.h"
#include "sdk/KFTrackingAutorization.h"
#include "sdk/LocalisationUtils.h"

namespace sdk_test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using eng::LogLevel;
using KiteflySdk::KFServiceSettings;
using KiteflySdk::KFValueTable;
using KiteflySdk::Analytics::KFAnalyticsManager;
using KiteflySdk::Analytics::KFAPIManager;
using KiteflySdk::RemoteConfig::KFLumoraRC;
using KiteflySdk::RemoteConfig::KFRemoteConfig;
using KiteflySdk::TrackingAutorization::KFTrackingAutorization;
using KiteflySdk::TrackingAutorization::LocalisationUtils;
using KiteflySdk::TrackingAutorization::Location;
using net_test::Fault;
using net_test::FaultCase;
using net_test::HostileServer;
using net_test::kFaults;

constexpr std::chrono::milliseconds kTimeout{300};
// Far beyond every time-out here: only an exchange without one, or one that does not keep
// it, takes longer.
constexpr std::chrono::seconds kGenerous{20};

class NetworkFaultsTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        service_.RedirectTo(elsewhere_.Origin());
    }
    void TearDown() override {
        ModuleTest::TearDown();
        EXPECT_EQ(elsewhere_.Requests(), 0) << "a redirect to another origin was followed";
    }

    std::string Base(const FaultCase& c) const {
        return c.fault == Fault::Down ? LoopbackUrl(ClosedPort()) + "/down" : service_.Base(c.name);
    }
    void UseService(const FaultCase& c) const {
        WriteServiceSettings(Base(c), kTestKey, kTimeout.count() / 1000.0);
    }

    // Steps the frame loop until done(); the time it took, or nullopt past the generous bound.
    std::optional<Clock::duration> Timed(Clock::time_point start,
                                         const std::function<bool()>& done) {
        const bool ended = StepUntil([&] { return done() || Clock::now() - start > kGenerous; });
        if (!ended || !done()) return std::nullopt;
        return Clock::now() - start;
    }

    HostileServer elsewhere_;  // where the redirects point: never to be asked
    HostileServer service_;
};

// The HTTP client itself, as a client that follows redirects would use it: which faults it
// reports, and that a redirect is followed only on the same origin.
TEST_F(NetworkFaultsTest, TheHttpClientEndsEveryFaultyExchangeWithinItsTimeOut) {
    struct Row {
        Fault fault;
        bool ok;
        const char* error;  // a fragment of the error when !ok
    };
    const Row rows[] = {
        {Fault::Healthy, true, ""},
        {Fault::Down, false, "connect"},
        {Fault::Silent, false, "time-out after 300 ms"},
        {Fault::Drip, false, "time-out after 300 ms"},
        {Fault::Status500, false, "HTTP 500"},
        {Fault::Garbage, true, ""},  // bodies are the clients' to judge
        {Fault::NotHttp, false, "HTTP/0.9"},
        {Fault::Truncated, false, "partial"},
        {Fault::Huge, false, "larger than the cap of 1048576 bytes"},
        {Fault::HugeUnsized, false, "larger than the cap of 1048576 bytes"},
        {Fault::Redirect, false, "HTTP 302: a redirect to another origin is not followed"},
        {Fault::WrongType, true, ""},  // its type is the clients' to judge
    };
    ASSERT_EQ(std::size(rows), std::size(kFaults));
    struct Exchange {
        std::unique_ptr<eng::HttpClient> client;
        std::optional<eng::HttpResponse> response;
        Clock::duration took{};
    };
    std::vector<Exchange> exchanges(std::size(kFaults));
    const Clock::time_point start = Clock::now();
    for (std::size_t i = 0; i < exchanges.size(); ++i) {
        Exchange& e = exchanges[i];
        e.client = std::make_unique<eng::HttpClient>();
        e.client->SetTimeout(kTimeout);
        e.client->SetMaxBodyBytes(1024 * 1024);
        e.client->SetFollowRedirects(true);
        e.client->Get(Base(kFaults[i]) + "/v1/geo", [&e, start](const eng::HttpResponse& r) {
            e.response = r;
            e.took = Clock::now() - start;
        });
    }
    const auto all = [&] {
        for (const Exchange& e : exchanges)
            if (!e.response) return false;
        return true;
    };
    ASSERT_TRUE(Timed(start, all).has_value());
    for (std::size_t i = 0; i < exchanges.size(); ++i) {
        SCOPED_TRACE(kFaults[i].name);
        ASSERT_EQ(rows[i].fault, kFaults[i].fault);
        const eng::HttpResponse& r = *exchanges[i].response;
        EXPECT_LT(exchanges[i].took, kGenerous);
        EXPECT_EQ(r.ok, rows[i].ok) << r.error;
        if (rows[i].ok) {
            EXPECT_EQ(r.error, "");
            EXPECT_FALSE(r.body.empty());
        } else {
            EXPECT_NE(r.error.find(rows[i].error), std::string::npos) << r.error;
            EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
            if (rows[i].fault != Fault::Status500 && rows[i].fault != Fault::Redirect) {
                EXPECT_EQ(r.body, "") << "nothing of a broken answer is kept";
            }
        }
    }
    EXPECT_EQ(exchanges[std::size(kFaults) - 1].response->contentType, "text/html; charset=utf-8");

    // The same origin is followed, with the request's headers.
    eng::HttpClient client;
    client.SetFollowRedirects(true);
    service_.RedirectTo(service_.Origin());
    std::optional<eng::HttpResponse> followed;
    client.Get(service_.Base("redirect") + "/v1/geo",
               [&](const eng::HttpResponse& r) { followed = r; });
    ASSERT_TRUE(StepUntil([&] { return followed.has_value(); }));
    EXPECT_TRUE(followed->ok) << followed->error;
    EXPECT_EQ(followed->body, net_test::ServiceBody("/v1/geo"));
}

// The remote config, on a first start: every fault ends the exchange with one ValuesFetched
// and the defaults, and leaves the new cache empty; only the healthy answer is applied and kept.
TEST_F(NetworkFaultsTest, TheRemoteConfigFallsBackToItsCacheOnEveryFault) {
    for (const FaultCase& c : kFaults) {
        SCOPED_TRACE(c.name);
        NewProcess();
        std::filesystem::remove(CacheFile());
        UseService(c);
        int fetched = 0;
        int callbacks = 0;
        KFRemoteConfig::OnValueFetched.Subscribe([&] { ++fetched; });
        engine().CreateObject("KFLumoraRC").AddComponent<KFLumoraRC>();
        KFRemoteConfig::Init();
        KFRemoteConfig::SetDefaultValues(
            KFValueTable{{"Variable1", std::string("1")}, {"Test2", std::string("2")}});
        const Clock::time_point start = Clock::now();
        KFRemoteConfig::FetchValue([&] { ++callbacks; });
        const auto took = Timed(start, [&] { return fetched > 0; });
        ASSERT_TRUE(took.has_value()) << "the exchange never ended";
        Frames(3);  // nothing more arrives
        EXPECT_EQ(fetched, 1);
        EXPECT_EQ(callbacks, 1);
        const std::string values = KiteflySdk::ToJson(*KFRemoteConfig::ValuesDictionary()).dump();
        const std::string cache = eng::ReadTextFile(CacheFile()).value_or("<none>");
        if (c.fault == Fault::Healthy) {
            EXPECT_TRUE(LogMentions("[Remote Config] Fetch OK"));
            EXPECT_EQ(values, R"({"Variable1":10.0,"Test2":"2"})");
            EXPECT_NE(cache.find("\"Cfg\""), std::string::npos) << cache;
        } else {
            EXPECT_TRUE(LogMentions("[Remote Config] Fetch KO"));
            EXPECT_EQ(values, R"({"Variable1":"1","Test2":"2"})");
            EXPECT_EQ(cache, R"({"":{}})");
            EXPECT_EQ(Lines(LogLevel::Warning).size(), 1u);
        }
        EXPECT_EQ(LogAndRecordText().find(std::string(kTestKey)), std::string::npos);
    }
}

// The tracking post: the module is ready only once the service itself has stored its
// "Initialization" event; on every fault it gives up, counting the failed posts.
TEST_F(NetworkFaultsTest, TrackingIsReadyOnlyWhenTheServiceItselfStoredTheEvent) {
    for (const FaultCase& c : kFaults) {
        SCOPED_TRACE(c.name);
        NewProcess();
        UseService(c);
        engine().CreateObject("KFAnalyticsManager").AddComponent<KFAnalyticsManager>();
        auto* api = &engine().CreateObject("KFAPIManager").AddComponent<KFAPIManager>();
        const Clock::time_point start = Clock::now();
        KFTrackingAutorization::Initialized();
        const auto took = Timed(start, [&] { return api->IsReady() || api->IsPoolClosed(); });
        ASSERT_TRUE(took.has_value()) << "the tracking start never ended";
        if (c.fault == Fault::Healthy) {
            EXPECT_TRUE(api->IsReady());
            EXPECT_EQ(api->FailedPosts(), 0);
        } else {
            EXPECT_FALSE(api->IsReady());
            EXPECT_TRUE(api->IsPoolClosed());
            EXPECT_GE(api->FailedPosts(), 1);
            EXPECT_TRUE(ErrorMentions({"[KF APIManager]"}));
        }
        EXPECT_EQ(LogAndRecordText().find(std::string(kTestKey)), std::string::npos);
    }
}

// The location look-up: every fault answers an empty location (which asks for consent), all
// of them at once, each on its own client.
TEST_F(NetworkFaultsTest, TheLocationLookUpAnswersNoLocationOnEveryFault) {
    struct Exchange {
        std::unique_ptr<eng::HttpClient> client;
        std::optional<Location> location;
        Clock::duration took{};
    };
    std::vector<Exchange> exchanges(std::size(kFaults));
    const Clock::time_point start = Clock::now();
    for (std::size_t i = 0; i < exchanges.size(); ++i) {
        Exchange& e = exchanges[i];
        e.client = std::make_unique<eng::HttpClient>();
        KFServiceSettings settings;
        settings.serviceUrl = Base(kFaults[i]);
        settings.timeout = kTimeout;
        LocalisationUtils::GetLocalisationCode(*e.client, settings, [&e, start](Location l) {
            e.location = std::move(l);
            e.took = Clock::now() - start;
        });
    }
    const auto all = [&] {
        for (const Exchange& e : exchanges)
            if (!e.location) return false;
        return true;
    };
    ASSERT_TRUE(Timed(start, all).has_value());
    int failures = 0;
    for (std::size_t i = 0; i < exchanges.size(); ++i) {
        SCOPED_TRACE(kFaults[i].name);
        const Location& l = *exchanges[i].location;
        EXPECT_LT(exchanges[i].took, kGenerous);
        if (kFaults[i].fault == Fault::Healthy) {
            EXPECT_EQ(l.countryCode, "JP");
            EXPECT_EQ(l.regionCode, "AS");
        } else {
            ++failures;
            EXPECT_EQ(l.countryCode, "");
            EXPECT_TRUE(LocalisationUtils::isGDPRApplied(l));
        }
    }
    EXPECT_EQ(static_cast<int>(Lines(LogLevel::Error).size()), failures);
    EXPECT_TRUE(ErrorMentions({"An error happened when trying to get country code : "}));
}

}  // namespace
}  // namespace sdk_test
