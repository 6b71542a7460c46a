// The remote-config module against the real configuration service over loopback: how the
// service's configurations and A/B tests are applied and cached, and how the start-up chain
// runs through a fetch.
#include <gtest/gtest.h>

#include <httplib.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/data_folder.h"
#include "engine/platform/device_info.h"
#include "sdk/KFLumoraRC.h"
#include "sdk/KFRemoteConfig.h"
#include "sdk/KFRemoteConfigManager.h"
#include "sdk/KFTrackingAutorization.h"
#include "sdk/KFTrackingAutorizationManager.h"
#include "service_fixture.h"
#include "tests/sdk/module_fixture.h"

namespace service_test {
namespace {

namespace fs = std::filesystem;
using eng::Json;
using eng::LogLevel;
using KiteflySdk::KFValueTable;
using KiteflySdk::RemoteConfig::KFLumoraRC;
using KiteflySdk::RemoteConfig::KFRemoteConfig;
using sdk_test::kTestKey;
using sdk_test::LoopbackUrl;

constexpr const char* kAb1Id = "a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1";
constexpr const char* kAb2Id = "a2a2a2a2a2a2a2a2a2a2a2a2a2a2a2a2";
constexpr const char* kBaselineId = "b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0";

// Merges values into the fixed head of a configuration. They bring either a params object, which
// sets several variables, or a param_name and param_value pair, which sets one.
Json Config(Json values) {
    Json entry = {{"type", "CONFIG"}, {"name", "Config1"}, {"app_id", "com.torusrun.game"}};
    entry.update(values);
    return entry;
}
// Here the values sit inside a single cohort, not at the top level as in Config. The far endTs
// keeps the test from counting as expired.
Json AbTest(const char* id, const char* name, Json cohort) {
    return {{"type", "ABTEST"},
            {"id", id},
            {"name", name},
            {"app_id", "com.torusrun.game"},
            {"startTs", "2022-10-13T14:19:47.000Z"},
            {"endTs", "2999-12-31T23:59:59.000Z"},
            {"status", "APPROVED"},
            {"updateTime", "2022-10-13T14:19:47.000Z"},
            {"cohorts", Json::array({std::move(cohort)})}};
}
const Json kParams = Config({{"params", {{"Variable1", 10}, {"Test2", 20}}}});
const Json kParamName = Config({{"param_name", "Variable1"}, {"param_value", 10}});
const Json kAb1 = AbTest(kAb1Id, "ABTEST1", {{"params", {{"Variable1", 100}, {"Test2", 200}}}});
// Same id and name as kAb1 with just Variable1 changed from 100 to 101, so a player already in the
// test can be seen to get the new value without joining again.
const Json kAb1Newer =
    AbTest(kAb1Id, "ABTEST1", {{"params", {{"Variable1", 101}, {"Test2", 200}}}});
const Json kAb2 = AbTest(kAb2Id, "ABTEST2", {{"param_name", "Test2"}, {"param_value", 200}});
// Joining this one changes no value: its case expects the defaults to stand and the cohort event
// to be sent all the same.
const Json kBaseline = AbTest(kBaselineId, "BASELINE", {{"param_name", ""}, {"param_value", ""}});

const std::string kReceived = "RemoteConfigResponseRecived";
std::string Cohort(const char* id, const char* name) {
    return std::string("RemoteConfigCohort:") + id + ":" + name;
}

// Plays whole starts of the game against a service. Exchange starts a process, points it at a
// port, fetches, takes an Outcome and ends the process. The data folder survives from one Exchange
// to the next, so the second starts with the cache the first one wrote; a test that needs an
// independent start clears the folder itself.
class RemoteConfigExchangeTest : public sdk_test::ModuleTest {
protected:
    struct Outcome {
        Json values;
        std::vector<std::string> events;
        std::string test;  // the A/B test the cache holds, "" for none
        std::string cacheText;
    };

    // One start of the game that fetches from a service serving `entries`, or, for null, from
    // a port where nothing listens.
    Outcome Exchange(const Json& entries) {
        NewProcess();
        // Declared here so that the service outlives EndProcess below and is destroyed when the
        // function returns. It stays empty for null entries; an empty array still starts a
        // service, one that has nothing to offer.
        std::optional<RunningService> running;
        if (!entries.is_null())
            running.emplace(ConfigWith(std::string(kTestKey), entries), dir_ / "events.sqlite");
        WriteServiceSettings(LoopbackUrl(running ? running->Port() : ClosedPort()));
        StartFetch();
        EXPECT_TRUE(StepUntil([this] { return fetched_ > 0; }));
        // Extra frames after the first raise give a second one time to show up before the count is
        // compared with 1.
        Frames(3);
        EXPECT_EQ(fetched_, 1);
        Outcome out = Read();
        EndProcess();
        return out;
    }

    // The game quits: its client lets go of its connection before the service stops.
    void EndProcess() { engine_.reset(); }

    void StartFetch() {
        // A test may start several processes with the same fixture object, so the count begins
        // again for each.
        fetched_ = 0;
        KFRemoteConfig::OnValueFetched.Subscribe([this] { ++fetched_; });
        engine().CreateObject("KFLumoraRC").AddComponent<KFLumoraRC>();
        KFRemoteConfig::Init();
        // The defaults are text and the served values numbers, so a result tells where a value
        // came from: "1" is the default, 10 was fetched or cached.
        KFRemoteConfig::SetDefaultValues(
            KFValueTable{{"Variable1", std::string("1")}, {"Test2", std::string("2")}});
        KFRemoteConfig::FetchValue(callback_);
    }

    Outcome Read() const {
        Outcome out;
        out.values = KiteflySdk::ToJson(*KFRemoteConfig::ValuesDictionary());
        out.events = DesignEvents();
        // The marker for a missing file is not JSON, so the parse below fails and out.test stays
        // empty.
        out.cacheText = eng::ReadTextFile(CacheFile()).value_or("<none>");
        if (const auto cache = eng::ParseJson(out.cacheText)) {
            for (const auto& [key, entry] : cache->items()) {
                if (entry.value("type", "") == "ABTEST") out.test = entry.value("name", "?");
            }
        }
        return out;
    }

    int fetched_ = 0;
    KiteflySdk::RemoteConfig::FetchCallback callback_;
};

// Values are layered: defaults first, then configurations, then the A/B test the player is in. In
// the case with both, Test2 goes from "2" to 20 to 200, while Variable1 stops at 10 because
// ABTEST2 does not set it.
TEST_F(RemoteConfigExchangeTest, TheServicesEntriesAreAppliedOverTheDefaultsAndCached) {
    const std::string expiredAb1 =
        R"({"ABTEST1":{"name":"ABTEST1","type":"ABTEST","endTs":"2020-01-01T00:00:00.000Z",)"
        R"("params":{"Variable1":100,"Test2":200}}})";
    const std::string undatedAb1 =
        R"({"ABTEST1":{"name":"ABTEST1","type":"ABTEST","params":{"Variable1":100,"Test2":200}}})";
    const std::string configAndTest =
        R"({"Config1":{"name":"Config1","type":"CONFIG","params":{"Variable1":10,"Test2":20}},)"
        R"("ABTEST2":{"name":"ABTEST2","type":"ABTEST","endTs":"2999-12-31T23:59:59.000Z",)"
        R"("param_name":"Test2","param_value":200}})";
    const Json offline = nullptr;
    // A player in ABTEST1 keeps it and its cached 100 when a different test is offered, and a
    // warning event takes the place of the cohort event. An empty list ends the test and the
    // defaults return. An expired test is dropped first, so ABTEST2 can be joined and Variable1
    // falls back to "1"; a cached test with no endTs is dropped as well. Without a response there
    // is no received event, but cached values still apply.
    struct Case {
        const char* name;
        bool joinAb1First;        // an earlier start put the player into ABTEST1
        const char* cacheBefore;  // or an earlier run left this file
        Json entries;             // null: no network
        const char* values;
        const char* test;
        std::vector<std::string> events;
        const char* logs;  // a line that must be written, or nullptr
    } cases[] = {
        {"empty list",
         false,
         nullptr,
         Json::array(),
         R"({"Variable1":"1","Test2":"2"})",
         "",
         {kReceived},
         "Response doesn't contain any A/B Test"},
        {"params",
         false,
         nullptr,
         Json::array({kParams}),
         R"({"Variable1":10,"Test2":20})",
         "",
         {kReceived},
         nullptr},
        {"param_name",
         false,
         nullptr,
         Json::array({kParamName}),
         R"({"Variable1":10,"Test2":"2"})",
         "",
         {kReceived},
         nullptr},
        {"A/B test",
         false,
         nullptr,
         Json::array({kAb1}),
         R"({"Variable1":100,"Test2":200})",
         "ABTEST1",
         {kReceived, Cohort(kAb1Id, "ABTEST1")},
         "Attribution changed with new A/B Test : ABTEST1"},
        {"configuration and A/B test",
         false,
         nullptr,
         Json::array({kParams, kAb2}),
         R"({"Variable1":10,"Test2":200})",
         "ABTEST2",
         {kReceived, Cohort(kAb2Id, "ABTEST2")},
         nullptr},
        {"baseline",
         false,
         nullptr,
         Json::array({kBaseline}),
         R"({"Variable1":"1","Test2":"2"})",
         "BASELINE",
         {kReceived, Cohort(kBaselineId, "BASELINE")},
         nullptr},
        {"same test, new value",
         true,
         nullptr,
         Json::array({kAb1Newer}),
         R"({"Variable1":101,"Test2":200})",
         "ABTEST1",
         {kReceived},
         "User already affected to a valid A/B Test : ABTEST1"},
        {"another test offered",
         true,
         nullptr,
         Json::array({kAb2}),
         R"({"Variable1":100,"Test2":200})",
         "ABTEST1",
         {kReceived, "MultipleCohortWarning"},
         nullptr},
        {"baseline offered",
         true,
         nullptr,
         Json::array({kBaseline}),
         R"({"Variable1":100,"Test2":200})",
         "ABTEST1",
         {kReceived, "MultipleCohortWarning"},
         nullptr},
        {"test withdrawn",
         true,
         nullptr,
         Json::array(),
         R"({"Variable1":"1","Test2":"2"})",
         "",
         {kReceived},
         nullptr},
        {"expired test",
         false,
         expiredAb1.c_str(),
         Json::array({kAb2}),
         R"({"Variable1":"1","Test2":200})",
         "ABTEST2",
         {kReceived, Cohort(kAb2Id, "ABTEST2")},
         "Last A/B Test is expired"},
        {"test without an end",
         false,
         undatedAb1.c_str(),
         Json::array({kParams}),
         R"({"Variable1":10,"Test2":20})",
         "",
         {kReceived},
         "has no readable \"endTs\""},
        {"no network, with a cache",
         false,
         configAndTest.c_str(),
         offline,
         R"({"Variable1":10,"Test2":200})",
         "ABTEST2",
         {},
         "[Remote Config] Fetch KO"},
        {"first start without network",
         false,
         nullptr,
         offline,
         R"({"Variable1":"1","Test2":"2"})",
         "",
         {},
         "[Remote Config] Fetch KO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Left in place, the cache of one case would put the next one into a test already joined.
        fs::remove_all(DataDir());
        if (c.joinAb1First) {
            ASSERT_EQ(Exchange(Json::array({kAb1})).test, "ABTEST1");
        }
        if (c.cacheBefore) {
            ASSERT_TRUE(eng::WriteTextFileAtomic(CacheFile(), c.cacheBefore));
        }
        const Outcome out = Exchange(c.entries);
        // Numbers compare by value and not by how they are stored, so 10 matches 10.0 but not the
        // text "10".
        EXPECT_EQ(out.values, Json::parse(c.values));
        EXPECT_EQ(out.test, c.test);
        EXPECT_EQ(out.events, c.events);
        if (c.logs) {
            EXPECT_TRUE(LogMentions(c.logs)) << c.logs;
        }
        // A failed fetch leaves an existing cache byte for byte as it was. With none before, the
        // start still leaves a file holding one empty entry.
        if (c.entries.is_null()) {
            EXPECT_EQ(out.cacheText, c.cacheBefore ? c.cacheBefore : R"({"":{}})");
        } else {
            EXPECT_TRUE(LogMentions("[Remote Config] Fetch OK"));
        }
        EXPECT_EQ(Lines(LogLevel::Error), std::vector<std::string>{});
    }
}

// app_id, id, startTs and updateTime are left out of the cache. endTs stays, as a later start
// needs it to tell whether the test has expired, and the values of the cohort now stand at the top
// level of the entry. Entries are keyed by name.
TEST_F(RemoteConfigExchangeTest, TheCacheKeepsEntriesAsReceivedWithoutTheirServiceFields) {
    Exchange(Json::array({kParams, kAb1}));
    const auto cache = eng::ParseJson(eng::ReadTextFile(CacheFile()).value_or(""));
    ASSERT_TRUE(cache);
    EXPECT_EQ(*cache, Json::parse(R"({
        "Config1": {"type": "CONFIG", "name": "Config1",
                    "params": {"Variable1": 10, "Test2": 20}},
        "ABTEST1": {"type": "ABTEST", "name": "ABTEST1", "endTs": "2999-12-31T23:59:59.000Z",
                    "status": "APPROVED", "params": {"Variable1": 100, "Test2": 200}}})"));
    // Written whole and renamed into place: nothing else is left in the data folder.
    for (const auto& file : fs::directory_iterator(DataDir())) {
        const std::string name = file.path().filename().string();
        EXPECT_TRUE(name == "remoteConfig.json" || name == "device-id") << name;
    }
}

TEST_F(RemoteConfigExchangeTest, AnUnusableCacheIsReplacedByTheNextSuccessfulExchange) {
    struct Case {
        const char* name;
        const char* text;  // nullptr: a link to itself, which cannot be read
    } cases[] = {
        {"truncated", R"({"ABTEST1":{"name":"ABTEST1","type":"ABT)"},
        {"not JSON", "\x01\x02 remote config"},
        {"unreadable", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(DataDir());
        fs::create_directories(DataDir());
        if (c.text) {
            ASSERT_TRUE(eng::WriteTextFileAtomic(CacheFile(), c.text));
        } else {
            // The link's target is its own file name, resolved in the same folder, so opening it
            // loops and fails. Unlike taking away read permission, this works for a privileged
            // user too.
            fs::create_symlink(CacheFile().filename(), CacheFile());
        }
        const Outcome out = Exchange(Json::array({kParams}));
        EXPECT_EQ(out.values, Json::parse(R"({"Variable1":10,"Test2":20})"));
        EXPECT_EQ(Lines(LogLevel::Error).size(), 1u);
        EXPECT_TRUE(ErrorMentions({"The cache file", CacheFile().string()}));
        // is_symlink looks at the link itself without following it, so this shows that the link
        // was replaced, not written through.
        EXPECT_FALSE(fs::is_symlink(CacheFile()));
        const auto replaced = eng::ParseJson(out.cacheText);
        ASSERT_TRUE(replaced) << out.cacheText;
        EXPECT_TRUE(replaced->contains("Config1"));

        // The next start reads it without complaint.
        const Outcome next = Exchange(nullptr);
        // With no service running, 10 and 20 can come only from the cache the previous start
        // rewrote.
        EXPECT_EQ(next.values, Json::parse(R"({"Variable1":10,"Test2":20})"));
        EXPECT_TRUE(Lines(LogLevel::Error).empty());
    }
}

TEST_F(RemoteConfigExchangeTest, AnAnswerThatCannotBeUsedLeavesTheCachedValuesInPlace) {
    // Only a stand-in can send what the service never does.
    httplib::Server stub;
    // The package id is the last part of the request path, so it selects the body: an object where
    // an array is expected, or plain text.
    stub.Get(R"(/v1/abtests/(.*))", [](const httplib::Request& q, httplib::Response& r) {
        const std::string app = q.matches[1].str();
        if (app == "object") r.set_content(R"({"name":"Config1"})", "application/json");
        if (app == "text") r.set_content("maintenance", "text/plain");
    });
    // Binding first makes the port known before the server runs. listen_after_bind blocks until
    // stop, hence the thread.
    const int stubPort = stub.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { stub.listen_after_bind(); });
    while (!stub.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    // No server in this test sends 7, so a Test2 of 7 can come only from this file, while
    // Variable1 is not in it and keeps its default.
    const std::string cache =
        R"({"Config1":{"name":"Config1","type":"CONFIG","param_name":"Test2","param_value":7}})";
    struct Case {
        const char* name;
        const char* package;  // the stand-in answers by package id
        bool useStub;
        const char* warning;
        bool answered;  // a body arrived
    } cases[] = {
        {"refused signature", "com.torusrun.game", false, "401", false},
        {"an object", "object", true, "not a JSON array", true},
        {"not JSON", "text", true, "not JSON", true},
    };
    // The steps of Exchange are written out because the package id has to be set between
    // NewProcess and the fetch, and the server differs by case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewProcess();
        ASSERT_TRUE(eng::WriteTextFileAtomic(CacheFile(), cache));
        std::optional<RunningService> running;
        if (!c.useStub) {
            // The service checks with another key than the client signs with, so it answers 401.
            running.emplace(ConfigWith("AnotherKey-16chr", Json::array({kParams})),
                            dir_ / "events.sqlite");
        }
        WriteServiceSettings(LoopbackUrl(c.useStub ? stubPort : running->Port()));
        eng::DeviceInfo::SetPackageIdentifier(c.package);
        StartFetch();
        ASSERT_TRUE(StepUntil([this] { return fetched_ > 0; }));
        Frames(3);
        const Outcome out = Read();
        // The event is raised for a failed fetch as well, so code waiting for it can go on with
        // the cached values.
        EXPECT_EQ(fetched_, 1);
        EXPECT_EQ(out.values, Json::parse(R"({"Variable1":"1","Test2":7})"));
        EXPECT_EQ(out.cacheText, cache);
        EXPECT_TRUE(LogMentions("[Remote Config] Fetch KO"));
        ASSERT_EQ(Lines(LogLevel::Warning).size(), 1u);
        EXPECT_NE(Lines(LogLevel::Warning)[0].find(c.warning), std::string::npos)
            << Lines(LogLevel::Warning)[0];
        // The received event depends on a body having arrived, not on its being usable: the 401
        // case counts as unanswered, the two others do not.
        EXPECT_EQ(out.events,
                  c.answered ? std::vector<std::string>{kReceived} : std::vector<std::string>{});
        EndProcess();
    }
    // stop makes listen_after_bind return, which lets join finish; a thread destroyed while still
    // joinable would end the program.
    stub.stop();
    serving.join();
}

TEST_F(RemoteConfigExchangeTest, TheCohortWarningDescribesTheRequestButNeverItsSignature) {
    // Puts the player into ABTEST1, so that the offer of ABTEST2 below raises the warning.
    Exchange(Json::array({kAb1}));
    NewProcess();
    RunningService running(ConfigWith(std::string(kTestKey), Json::array({kAb2})),
                           dir_ / "events.sqlite");
    WriteServiceSettings(LoopbackUrl(running.Port()));
    StartFetch();
    ASSERT_TRUE(StepUntil([this] { return fetched_ > 0; }));

    Json warning;
    for (const auto& e : KiteflySdk::KFCallRecord::Entries()) {
        if (e["hook"] == "KFAnalytics.DesignEventDictio") warning = e["args"];
    }
    ASSERT_FALSE(warning.is_null());
    EXPECT_EQ(warning[0], "MultipleCohortWarning");
    EXPECT_EQ(warning[2], 0.0);
    const std::string requestInfo = warning[1]["RequestInfo"].get<std::string>();
    EXPECT_EQ(requestInfo, "_remoteConfigApi : " + running.Url("/v1/abtests/com.torusrun.game") +
                               " User-Agent : " + eng::DeviceInfo::DeviceModel() +
                               " x-device-id : " + eng::DeviceInfo::DeviceUniqueIdentifier() +
                               " x-app-build : " + eng::DeviceInfo::AppVersion());
    const auto served = eng::ParseJson(warning[1]["ResponseInfo"].get<std::string>());
    ASSERT_TRUE(served);
    EXPECT_EQ((*served)[0]["name"], "ABTEST2");

    // The signature is computed again from the key and the URL, since the exact text has to be
    // known to search for it.
    const std::string signature = eng::SignatureHmacBase64NoPad(
        std::string(kTestKey), running.Url("/v1/abtests/com.torusrun.game"));
    const std::string written = LogAndRecordText() + eng::ReadTextFile(CacheFile()).value_or("");
    // The header name and scheme are searched for as well, so a logged header is found even if its
    // signature were computed differently.
    for (const std::string& secret :
         {std::string(kTestKey), signature, std::string("Authorization"), std::string("HMAC ")}) {
        EXPECT_EQ(written.find(secret), std::string::npos) << secret;
    }
    EndProcess();
}

TEST_F(RemoteConfigExchangeTest, ValuesFetchedIsRaisedOnceEvenWhenAListenerFails) {
    struct Case {
        const char* name;
        bool subscriberThrows;
        bool callbackThrows;
    } cases[] = {
        {"a subscriber fails", true, false},
        {"the callback fails", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewProcess();
        RunningService running(ConfigWith(std::string(kTestKey), Json::array({kParams})),
                               dir_ / "events.sqlite");
        WriteServiceSettings(LoopbackUrl(running.Port()));
        // Added before the counting subscriber of StartFetch. In the second case it must be gone
        // after NewProcess, or there would be two errors instead of one.
        if (c.subscriberThrows) {
            KFRemoteConfig::OnValueFetched.Subscribe(
                [] { throw std::runtime_error("level patterns broke"); });
        }
        int callbacks = 0;
        // Counted before throwing, so the wait below ends in both cases. That wait is on callbacks
        // and not on fetched_, which a throwing subscriber might keep from rising.
        callback_ = [&] {
            ++callbacks;
            if (c.callbackThrows) throw std::runtime_error("caller broke");
        };
        StartFetch();
        ASSERT_TRUE(StepUntil([&] { return callbacks > 0; }));
        Frames(3);
        EXPECT_EQ(Calls("KFRemoteConfig.OnValueFetched"), 1);
        EXPECT_EQ(callbacks, 1);
        // An exception from a listener must not be taken for a failed fetch: it is logged as one
        // error and the fetched 10 stays readable.
        EXPECT_FALSE(LogMentions("Fetch KO"));
        EXPECT_EQ(Lines(LogLevel::Error).size(), 1u);
        EXPECT_EQ(KFRemoteConfig::GetIntValue("Variable1"), 10);
        // The callback refers to locals of this loop pass, while callback_ is a member that lives
        // on.
        callback_ = {};
        EndProcess();
    }
}

// Nothing here calls Init or FetchValue: loading the scene is enough, and the wait ends when
// ATTInitialisation is raised. The exact order of the log lines shows that tracking starts after
// the fetch has finished.
TEST_F(RemoteConfigExchangeTest, TheStartUpChainRunsFromTheFetchToTheTrackingPrompt) {
    RunningService running(
        ConfigWith(std::string(kTestKey),
                   Json::array({Config({{"params", {{"Plat", 3}, {"Variable1", 5}}}})})),
        dir_ / "events.sqlite");
    WriteServiceSettings(LoopbackUrl(running.Port()));
    int prompts = 0;
    KiteflySdk::TrackingAutorization::KFTrackingAutorization::ATTInitialisation.Subscribe(
        [&] { ++prompts; });
    // The loading scene's modules.
    engine().RegisterScene(0, "Loading", [](eng::Engine& e) {
        e.CreateObject("KFRemoteConfigManager")
            .AddComponent<KiteflySdk::RemoteConfig::KFRemoteConfigManager>()
            .defaultValues = {{"Plat", "0"}, {"EndLevel", "1"}};
        e.CreateObject("KFLumoraRC").AddComponent<KFLumoraRC>();
        e.CreateObject("KFTrackingAutorizationManager")
            .AddComponent<KiteflySdk::TrackingAutorization::KFTrackingAutorizationManager>();
    });
    engine().LoadSceneNow(0);
    ASSERT_TRUE(StepUntil([&] { return prompts > 0; }));

    auto lines = Lines(LogLevel::Info);
    const std::string white = "<color=#FFFFFF>";
    // The configuration was given no id, yet the served body carries one: the MD5 of app id and
    // name joined by a slash.
    const std::string body = R"([{"type":"CONFIG","name":"Config1","app_id":"com.torusrun.game",)"
                             R"("params":{"Plat":3,"Variable1":5},)"
                             R"("id":")" +
                             eng::Md5Hex("com.torusrun.game/Config1") + R"("}])";
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  white + "[KF Remote Config] Version : 3.1</color>",
                  white + "[KF LM RemoteConfig] Version : 3.1</color>",
                  white + "[KF TrackingAuthorization] Version : 3.1</color>",
                  white + "[KF Remote Config] Initialization started</color>",
                  CacheFile().string(),
                  "_remoteConfigApi : " + running.Url("/v1/abtests/com.torusrun.game") +
                      " User-Agent : " + eng::DeviceInfo::DeviceModel() +
                      " x-device-id : " + eng::DeviceInfo::DeviceUniqueIdentifier() +
                      " x-app-build : " + eng::DeviceInfo::AppVersion(),
                  white + "[KF LM RemoteConfig] " + body + "</color>",
                  white + "[KF LM RemoteConfig] Response doesn't contain any A/B Test</color>",
                  "[Remote Config] Fetch OK",
                  white + "[KF TrackingAuthorization] Start Initialization</color>",
                  white + "[KF TrackingAuthorization] Fetching localization...</color>",
              }));
    EXPECT_EQ(KFRemoteConfig::GetIntValue("Plat"), 3);
    EXPECT_EQ(KFRemoteConfig::GetIntValue("EndLevel"), 1);
    // Numbers are held as floating point, so 3 prints as 3.0. Variable1 was served as 5 but has no
    // default here, and it does not enter the table.
    EXPECT_EQ(KiteflySdk::ToJson(*KFRemoteConfig::ValuesDictionary()).dump(),
              R"({"Plat":3.0,"EndLevel":"1","GdprType":"0","AudioAds":"0","InGameAds":"0"})");
    EXPECT_EQ(prompts, 1);
    EndProcess();
}

}  // namespace
}  // namespace service_test
