// The configuration and tracking service over loopback: its command line and configuration
// file, the signature checks, the device's A/B test, and the tracking events it stores.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/service/AbTestCatalog.h"
#include "app/service/ServiceOptions.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/text_format.h"
#include "service_fixture.h"
#include "store_fixture.h"

namespace service_test {
namespace {

namespace fs = std::filesystem;
using eng::Json;
using service::ServiceConfig;
using service::ServiceOptions;

// Sixteen characters long, because a key of another length is refused when the configuration is
// loaded, and this one is also handed to the executable through its environment.
constexpr const char* kKey = "T0rusRunTestKey1";
// Must stay equal to the app_id of the entries and of kBatch below, since request paths are built
// from it.
constexpr const char* kApp = "com.torusrun.game";

// A folder of its own for one test, deleted with everything in it when the object goes out of
// scope. Whatever has files open inside it should be declared later, so that it is destroyed
// first.
class TempDir {
public:
    TempDir() {
        // The process id keeps test processes running at the same time apart, the counter
        // separates folders within one process, and the random number covers a process id that
        // comes round again while an old folder is still there.
        static std::atomic<unsigned> counter{0};
        path_ = fs::temp_directory_path() /
                ("torus-service-test-" + std::to_string(::getpid()) + "-" +
                 std::to_string(counter++) + "-" + std::to_string(std::random_device{}()));
        fs::create_directories(path_);
    }
    ~TempDir() {
        // The overload that takes an error code reports a failed removal through it instead of
        // throwing, which matters in a destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// Six entries of which a request for kApp should get two, "Base" and "Running". Each of the others
// fails for one reason: another app, a CANCELED status, an end in 2020, a start in 2999. Their
// parameter values all differ, so an entry served by mistake shows up in the comparison.
Json Entries() {
    return Json::parse(R"([
        {"type": "CONFIG", "id": "c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0", "name": "Base",
         "app_id": "com.torusrun.game", "params": {"Plat": 2}},
        {"type": "CONFIG", "name": "Other app", "app_id": "com.other.game", "params": {"Plat": 9}},
        {"type": "CONFIG", "name": "Withdrawn", "app_id": "com.torusrun.game",
         "status": "CANCELED", "param_name": "Plat", "param_value": 5},
        {"type": "ABTEST", "name": "Over", "app_id": "com.torusrun.game",
         "endTs": "2020-01-01T00:00:00.000Z", "cohorts": [{"params": {"EndLevel": 1}}]},
        {"type": "ABTEST", "name": "Later", "app_id": "com.torusrun.game",
         "startTs": "2999-01-01T00:00:00.000Z", "cohorts": [{"params": {"EndLevel": 2}}]},
        {"type": "ABTEST", "id": "abababababababababababababababab", "name": "Running",
         "app_id": "com.torusrun.game", "startTs": "2022-10-13T14:19:47.000Z",
         "endTs": "2999-01-01T00:00:00.000Z", "status": "APPROVED",
         "cohorts": [{"params": {"EndLevel": 40}}]}
    ])");
}

// Every case on both stores.
class ServiceTest : public StoreTest {
protected:
    static httplib::Headers Signed(const RunningService& s, const std::string& path,
                                   const std::string& device = "device-1") {
        return {{"Authorization", Authorization("HMAC", kKey, s.Url(path))},
                {"x-device-id", device}};
    }
};
INSTANTIATE_TEST_SUITE_P(Stores, ServiceTest, kBothStores, StoreName);

// --- Command line and configuration -------------------------------------------------------

TEST(ServiceOptionsTest, ReadsTheCommandLine) {
    std::string error;
    auto defaults = ServiceOptions::Parse({}, &error);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->port, 8787);
    EXPECT_EQ(defaults->bind, "127.0.0.1");
    EXPECT_FALSE(defaults->config);

    auto all = ServiceOptions::Parse(
        {"--port", "0", "--bind", "0.0.0.0", "--config", "c.json", "--db", "e.sqlite"}, &error);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->port, 0);
    EXPECT_EQ(all->bind, "0.0.0.0");
    EXPECT_EQ(*all->config, "c.json");
    EXPECT_EQ(all->db, "e.sqlite");
    EXPECT_TRUE(ServiceOptions::Parse({"--help"}, &error)->help);
    EXPECT_EQ(defaults->workers, 16u);
    EXPECT_EQ(defaults->maxPerAddress, 32u);

    auto shared = ServiceOptions::Parse({"--db", "postgresql://torus@db.example:5432/events",
                                         "--workers", "64", "--max-per-address", "0"},
                                        &error);
    ASSERT_TRUE(shared) << error;
    EXPECT_EQ(shared->db, "postgresql://torus@db.example:5432/events");
    EXPECT_EQ(shared->workers, 64u);
    EXPECT_EQ(shared->maxPerAddress, 0u);

    struct Bad {
        std::vector<std::string> args;
        const char* mentions;
    } bad[] = {
        {{"--port"}, "--port needs a value"},
        {{"--port", "x80"}, "from 0 to 65535"},
        {{"--port", "70000"}, "from 0 to 65535"},
        {{"--db", ""}, "--db needs a value"},
        {{"--verbose"}, "unknown argument \"--verbose\""},
        {{"--workers", "0"}, "--workers must be a number from 1 to 4096"},
        {{"--max-per-address", "-1"}, "--max-per-address must be a number from 0 to 4096"},
        {{"--db", "postgresql://torus:secret@db.example/events"}, "must not hold a password"},
        {{"--db", "postgres://db.example/events?password=secret"}, "must not hold a password"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.mentions);
        EXPECT_FALSE(ServiceOptions::Parse(b.args, &error));
        EXPECT_NE(error.find(b.mentions), std::string::npos) << error;
        EXPECT_EQ(error.find("secret"), std::string::npos) << error;
    }
}

TEST(ServiceConfigTest, RejectsAMalformedConfigurationWithOneLineNamingTheEntry) {
    struct Case {
        const char* document;
        const char* mentions;
    } cases[] = {
        {"[]", "must be a JSON object"},
        {R"({"entries": {}})", "\"entries\" must be a list"},
        {R"({"maxBodyBytes": -1})", "\"maxBodyBytes\""},
        {R"({"entries": [{"type": "CONFIG", "app_id": "a", "params": {}}]})",
         "entries[0]: \"name\" must be a non-empty text"},
        {R"({"entries": [{"type": "FLAG", "name": "F", "app_id": "a"}]})",
         "entries[0] (\"F\"): \"type\" must be"},
        {R"({"entries": [{"type": "CONFIG", "name": "C", "app_id": "a"}]})",
         "needs \"params\" or \"param_name\""},
        {R"({"entries": [{"type": "ABTEST", "name": "T", "app_id": "a", "cohorts": []}]})",
         "\"cohorts\" must be a non-empty list"},
        {R"({"entries": [{"type": "ABTEST", "name": "T", "app_id": "a", "endTs": "soon",
             "cohorts": [{"params": {}}]}]})",
         "\"endTs\" must be an ISO 8601 date-time"},
        {R"({"entries": [{"type": "CONFIG", "name": "C", "app_id": "a", "id": "ABC",
             "params": {}}]})",
         "\"id\" must be 32 lower-case hexadecimal digits"},
        {R"({"replayWindowSeconds": -5})", "\"replayWindowSeconds\" must be a whole number"},
        {R"({"replayWindowSeconds": 9999999})", "from 0 to 604800"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        std::string error;
        EXPECT_FALSE(ServiceConfig::FromJson(Json::parse(c.document), &error));
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

TEST(ServiceConfigTest, TheKeyComesFromTheEnvironmentOrTheFileAndIsNeverQuoted) {
    TempDir dir;
    const fs::path file = dir.Path() / "config.json";
    const char* saved = std::getenv(ServiceConfig::kKeyVariable);
    // Copied before the variable is changed, because the pointer from getenv may no longer be
    // valid after setenv or unsetenv. Afterwards the pointer serves only to tell whether the
    // variable was set at all.
    const std::string savedKey = saved ? saved : "";
    ::unsetenv(ServiceConfig::kKeyVariable);
    std::string error;

    // Neither a file nor the variable supplies a key at this point, and loading fails instead of
    // going on with an empty one.
    EXPECT_FALSE(ServiceConfig::Load(std::nullopt, &error));
    EXPECT_NE(error.find("no service key"), std::string::npos) << error;

    ASSERT_TRUE(eng::WriteTextFileAtomic(file, R"({"serviceKey": "FileKey-16-chars"})"));
    auto fromFile = ServiceConfig::Load(file, &error);
    ASSERT_TRUE(fromFile) << error;
    EXPECT_EQ(fromFile->key, "FileKey-16-chars");

    ::setenv(ServiceConfig::kKeyVariable, kKey, 1);
    // With both sources present, the environment wins over the file.
    EXPECT_EQ(ServiceConfig::Load(file, &error)->key, kKey);

    ::setenv(ServiceConfig::kKeyVariable, "Short-Key", 1);
    // The file still holds a usable key here, so this also shows that a bad key in the environment
    // is an error and does not fall back to the file.
    EXPECT_FALSE(ServiceConfig::Load(file, &error));
    EXPECT_NE(error.find("must be 16 characters"), std::string::npos) << error;
    EXPECT_EQ(error.find("Short-Key"), std::string::npos);

    ::unsetenv(ServiceConfig::kKeyVariable);
    // The stray bracket after the comma breaks the JSON just behind the key. A parser's own
    // message tends to quote the text around the error, so this is where the key could slip into
    // the output; only the position may be reported.
    ASSERT_TRUE(eng::WriteTextFileAtomic(file, R"({"serviceKey": "FileKey-16-chars", ])"));
    EXPECT_FALSE(ServiceConfig::Load(file, &error));
    EXPECT_NE(error.find("not valid JSON at line 1"), std::string::npos) << error;
    EXPECT_EQ(error.find("FileKey"), std::string::npos) << error;

    // If the variable was not set at the start, the last unsetenv has already put things back as
    // they were.
    if (saved) ::setenv(ServiceConfig::kKeyVariable, savedKey.c_str(), 1);
}

// --- Configuration requests ---------------------------------------------------------------

TEST_P(ServiceTest, AConfigurationRequestNeedsTheSignatureOfItsOwnAddress) {
    RunningService s(ConfigWith(kKey, Entries()), store_.Location("events"));
    const std::string path = std::string("/v1/abtests/") + kApp;
    const std::string keyId = eng::Md5Hex(kKey);
    const std::string good = eng::SignatureHmacBase64NoPad(kKey, s.Url(path));
    struct Case {
        const char* name;
        std::string authorization;  // empty: no header
        int status;
    } cases[] = {
        {"signed", "HMAC " + keyId + " " + good, 200},
        {"scheme in lower case", "hmac " + keyId + " " + good, 200},
        {"no header", "", 401},
        {"other scheme", "Bearer " + keyId + " " + good, 401},
        {"other key identifier", "HMAC " + eng::Md5Hex("AnotherKey-16chr") + " " + good, 401},
        {"signed by another key", Authorization("HMAC", "AnotherKey-16chr", s.Url(path)), 401},
        {"signed for another app", Authorization("HMAC", kKey, s.Url("/v1/abtests/com.other.game")),
         401},
        {"signature with its padding", "HMAC " + keyId + " " + good + "=", 401},
        {"missing signature", "HMAC " + keyId, 401},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        httplib::Headers headers = {{"x-device-id", "device-1"}};
        if (!c.authorization.empty()) headers.emplace("Authorization", c.authorization);
        auto client = s.Client();
        const auto response = client.Get(path.c_str(), headers);
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status, c.status);
        if (c.status == 401) {
            EXPECT_EQ(response->body, "missing or wrong signature\n");
        }
    }

    auto client = s.Client();
    const auto noDevice =
        client.Get(path.c_str(), {{"Authorization", Authorization("HMAC", kKey, s.Url(path))}});
    ASSERT_TRUE(noDevice);
    EXPECT_EQ(noDevice->status, 400);
    EXPECT_EQ(noDevice->body, "the x-device-id header is missing\n");
}

TEST_P(ServiceTest, ServesTheAppsRunningEntriesInTheClientsFormat) {
    RunningService s(ConfigWith(kKey, Entries()), store_.Location("events"));
    const std::string path = std::string("/v1/abtests/") + kApp;
    auto client = s.Client();
    const auto response = client.Get(path.c_str(), Signed(s, path));
    ASSERT_TRUE(response);
    ASSERT_EQ(response->status, 200);
    EXPECT_EQ(response->get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(Json::parse(response->body), Json::parse(R"([
        {"type": "CONFIG", "id": "c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0", "name": "Base",
         "app_id": "com.torusrun.game", "params": {"Plat": 2}},
        {"type": "ABTEST", "id": "abababababababababababababababab", "name": "Running",
         "app_id": "com.torusrun.game", "startTs": "2022-10-13T14:19:47.000Z",
         "endTs": "2999-01-01T00:00:00.000Z", "status": "APPROVED",
         "params": {"EndLevel": 40}, "cohort": 0}
    ])"));

    const std::string unknown = "/v1/abtests/com.unknown.game";
    const auto none = client.Get(unknown.c_str(), Signed(s, unknown));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->body, "[]");
}

TEST_P(ServiceTest, EachDeviceKeepsOneTestAndCohortFromRequestToRequestAndRunToRun) {
    const Json entries = Json::parse(R"([
        {"type": "ABTEST", "name": "Speed", "app_id": "com.torusrun.game",
         "cohorts": [{"params": {"Plat": 1}}, {"params": {"Plat": 2}}]},
        {"type": "ABTEST", "name": "Length", "app_id": "com.torusrun.game",
         "cohorts": [{"params": {"EndLevel": 10}}, {"param_name": "", "param_value": ""}]}
    ])");
    const std::string path = std::string("/v1/abtests/") + kApp;
    auto assignments = [&](RunningService& s) {
        std::vector<std::string> out;
        auto client = s.Client();
        for (int d = 0; d < 24; ++d) {
            const auto response =
                client.Get(path.c_str(), Signed(s, path, "device-" + std::to_string(d)));
            EXPECT_TRUE(response && response->status == 200);
            if (!response) return out;
            const Json answer = Json::parse(response->body);
            EXPECT_EQ(answer.size(), 1u);
            out.push_back(answer[0]["name"].get<std::string>() + "/" + answer[0]["cohort"].dump());
        }
        return out;
    };
    std::vector<std::string> first;
    std::vector<std::string> again;
    {
        RunningService s(ConfigWith(kKey, entries), store_.Location("events"));
        first = assignments(s);
        again = assignments(s);
    }
    RunningService restarted(ConfigWith(kKey, entries), store_.Location("events"));
    EXPECT_EQ(again, first);
    EXPECT_EQ(assignments(restarted), first);
    // Devices are spread over the tests and cohorts.
    EXPECT_GT(std::set<std::string>(first.begin(), first.end()).size(), 2u);
}

// --- Tracking -----------------------------------------------------------------------------

const std::string kBatch = R"({"idfa":"00000000-0000-0000-0000-000000000000",)"
                           R"("bundle_id":"com.torusrun.game","session_id":"s-1","os":"Linux",)"
                           R"("build":"0.1.0","metrics":[{"evt":"Level 1","value":"1",)"
                           R"("ts":"2024-05-01T10:00:00.000Z"},{"evt":"Win","value":"3",)"
                           R"("ts":"2024-05-01T10:01:00.000Z"}]})";

TEST_P(ServiceTest, StoresEveryEventOfASignedTrackingPostWithItsSession) {
    const std::string db = store_.Location("events");
    {
        RunningService s(ConfigWith(kKey, Json::array()), db);
        auto client = s.Client();
        const auto response =
            client.Post("/v1/tracking", {{"Authorization", Authorization("hmac", kKey, kBatch)}},
                        kBatch, "application/json");
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status, 200);
        EXPECT_EQ(Json::parse(response->body), Json::parse(R"({"stored": 2})"));
    }
    std::string error;
    auto reopened = service::EventStore::Open(db, &error);
    ASSERT_NE(reopened, nullptr) << error;
    const auto events = reopened->All();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].evt, "Level 1");
    EXPECT_EQ(events[1].evt, "Win");
    EXPECT_EQ(events[1].value, "3");
    EXPECT_EQ(events[1].ts, "2024-05-01T10:01:00.000Z");
    for (const auto& e : events) {
        EXPECT_EQ(e.idfa, "00000000-0000-0000-0000-000000000000");
        EXPECT_EQ(e.bundle_id, "com.torusrun.game");
        EXPECT_EQ(e.session_id, "s-1");
        EXPECT_EQ(e.os, "Linux");
        EXPECT_EQ(e.build, "0.1.0");
        EXPECT_TRUE(eng::ParseIso8601Utc(e.received_at)) << e.received_at;
    }
}

TEST_P(ServiceTest, ARefusedTrackingPostGetsOneLineAndStoresNothing) {
    ServiceConfig config = ConfigWith(kKey, Json::array());
    config.maxBodyBytes = 1024;
    RunningService s(std::move(config), store_.Location("events"));
    const std::string big = R"({"idfa":")" + std::string(2000, 'x') + R"("})";
    const std::string wrongShape = R"({"idfa":"0","bundle_id":"b","session_id":"s","os":"o",)"
                                   R"("build":"1","metrics":[{"evt":"Win","value":3,"ts":"t"}]})";
    const std::string nul = R"({"idfa":"0","bundle_id":"b","session_id":"s","os":"o",)"
                            R"("build":"1","metrics":[{"evt":"W\u0000in","value":"3","ts":"t"}]})";
    struct Case {
        const char* name;
        std::string body;
        std::string authorization;  // empty: no header
        int status;
        const char* reason;
    } cases[] = {
        {"no signature", kBatch, "", 401, "missing or wrong signature"},
        {"signed for another body", kBatch, Authorization("hmac", kKey, kBatch + " "), 401,
         "missing or wrong signature"},
        {"signed by another key", kBatch, Authorization("hmac", "AnotherKey-16chr", kBatch), 401,
         "missing or wrong signature"},
        {"over the cap", big, Authorization("hmac", kKey, big), 400, "the body is over 1024 bytes"},
        {"not JSON", "events!", Authorization("hmac", kKey, "events!"), 400,
         "the body is not JSON"},
        {"a value that is not a text", wrongShape, Authorization("hmac", kKey, wrongShape), 400,
         "metrics[0].\"value\" must be a text"},
        {"a NUL in a value", nul, Authorization("hmac", kKey, nul), 400,
         "metrics[0].\"evt\" must not hold a NUL character"},
        {"no metrics", R"({"idfa":"0","bundle_id":"b","session_id":"s","os":"o","build":"1"})",
         Authorization("hmac", kKey,
                       R"({"idfa":"0","bundle_id":"b","session_id":"s","os":"o","build":"1"})"),
         400, "\"metrics\" must be a list"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        httplib::Headers headers;
        if (!c.authorization.empty()) headers.emplace("Authorization", c.authorization);
        auto client = s.Client();
        const auto response = client.Post("/v1/tracking", headers, c.body, "application/json");
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status, c.status);
        EXPECT_EQ(response->body, std::string(c.reason) + "\n");
    }
    EXPECT_TRUE(s.Events().All().empty());
}

// A client that missed an answer sends the same post again; so does anyone replaying a
// captured one. Within the window it is accepted and not stored again.
TEST_P(ServiceTest, ASignedPostSentAgainWithinTheWindowIsAcceptedAndStoredOnce) {
    struct Case {
        const char* name;
        std::int64_t window;
        std::string again;  // the second body
        std::size_t rows;
    } cases[] = {
        {"the same body", 600, kBatch, 2},
        {"the same body, no window", 0, kBatch, 4},
        {"one byte more", 600, kBatch + " ", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceConfig config = ConfigWith(kKey, Json::array());
        config.replayWindowSeconds = c.window;
        RunningService s(std::move(config), store_.Location("replay" + std::to_string(&c - cases)));
        auto client = s.Client();
        for (const std::string& body : {kBatch, c.again}) {
            const auto answer =
                client.Post("/v1/tracking", {{"Authorization", Authorization("hmac", kKey, body)}},
                            body, "application/json");
            ASSERT_TRUE(answer);
            EXPECT_EQ(answer->status, 200);
        }
        EXPECT_EQ(s.Events().All().size(), c.rows);
        const auto lines = s.LinesWhenAtLeast(2);
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) {
                                    return l.find("POST /v1/tracking 200") != std::string::npos &&
                                           l.find("replayed, not stored again") !=
                                               std::string::npos;
                                }),
                  c.rows == 2 ? 1 : 0);
    }
}

TEST_P(ServiceTest, LogsOneLinePerRequestWithoutSecrets) {
    RunningService s(ConfigWith(kKey, Entries()), store_.Location("events"));
    const std::string path = std::string("/v1/abtests/") + kApp;
    const httplib::Headers signedGet = Signed(s, path);
    const std::string postAuth = Authorization("hmac", kKey, kBatch);
    {
        auto client = s.Client();
        client.Get(path.c_str(), signedGet);
        client.Get(path.c_str());
        client.Post("/v1/tracking", {{"Authorization", postAuth}}, kBatch, "application/json");
        client.Get("/nowhere");
    }
    const auto lines = s.LinesWhenAtLeast(4);
    ASSERT_EQ(lines.size(), 4u);
    // A line is written once its answer has gone out, so the client's next request may be
    // logged first: each request has its line, in any order.
    for (const char* expected :
         {"GET /v1/abtests/com.torusrun.game 200", "401 0B missing or wrong signature",
          "POST /v1/tracking 200", "/nowhere 404"}) {
        EXPECT_EQ(std::count_if(
                      lines.begin(), lines.end(),
                      [&](const std::string& l) { return l.find(expected) != std::string::npos; }),
                  1)
            << expected;
    }
    for (const auto& line : lines) {
        for (const std::string& secret :
             {std::string(kKey), eng::Md5Hex(kKey), signedGet.find("Authorization")->second,
              postAuth.substr(postAuth.rfind(' ') + 1)}) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
        EXPECT_EQ(line.find('\n'), std::string::npos);
    }
}

// --- The executable -----------------------------------------------------------------------

TEST(ServiceExecutableTest, StartsWithOneCommandAndStopsOnSigterm) {
    const fs::path binary = fs::path(TORUS_BIN_DIR) / "torusrun-service";
    if (!fs::exists(binary)) {
        GTEST_SKIP() << "build the torusrun-service target first";
    }
    TempDir dir;
    const fs::path err = dir.Path() / "stderr.txt";
    auto spawn = [&](std::vector<std::string> args, const char* key) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        std::vector<std::string> env;
        if (key) env.push_back(std::string(ServiceConfig::kKeyVariable) + "=" + key);
        std::vector<char*> argv{const_cast<char*>(binary.c_str())};
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data()),
                  0);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    };
    auto status = [](pid_t pid) {
        int raw = 0;
        ::waitpid(pid, &raw, 0);
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    };
    const std::string db = (dir.Path() / "events.sqlite").string();

    EXPECT_EQ(status(spawn({"--port", "0", "--db", db}, nullptr)), 2);
    const std::string refused = eng::ReadTextFile(err).value_or("");
    EXPECT_NE(refused.find("no service key"), std::string::npos) << refused;

    const pid_t pid = spawn({"--port", "0", "--db", db, "--geo", "US:NA"}, kKey);
    int port = -1;
    for (int i = 0; i < 2500 && port < 0; ++i) {
        const std::string text = eng::ReadTextFile(err).value_or("");
        const auto at = text.find("on http://127.0.0.1:");
        if (at != std::string::npos) port = std::atoi(text.c_str() + at + 20);
        if (port <= 0) {
            port = -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    ASSERT_GT(port, 0) << eng::ReadTextFile(err).value_or("");
    httplib::Client client("127.0.0.1", port);
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/v1/abtests/" + kApp;
    const auto response =
        client.Get((std::string("/v1/abtests/") + kApp).c_str(),
                   {{"Authorization", Authorization("HMAC", kKey, url)}, {"x-device-id", "d"}});
    ASSERT_TRUE(response);
    EXPECT_EQ(response->body, "[]");
    const auto located = client.Get("/v1/geo");
    ASSERT_TRUE(located);
    EXPECT_EQ(Json::parse(located->body), Json::parse(R"({"countryCode": "US", "region": "NA"})"));
    ::kill(pid, SIGTERM);
    EXPECT_EQ(status(pid), 0);
    const std::string log = eng::ReadTextFile(err).value_or("");
    EXPECT_NE(log.find("GET /v1/abtests/com.torusrun.game 200"), std::string::npos) << log;
    EXPECT_NE(log.find("stopped"), std::string::npos) << log;
    EXPECT_EQ(log.find(kKey), std::string::npos);
}

}  // namespace
}  // namespace service_test
