// The remote-config module where no configuration service answers: the request signature,
// the service settings, and the failure path (no network, a request that hangs, a cache file
// that cannot be used). Exchanges with the real service are in tests/service.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/data_folder.h"
#include "module_fixture.h"
#include "sdk/KFLumoraRC.h"
#include "sdk/KFRemoteConfig.h"
#include "sdk/KFRequestSignature.h"
#include "sdk/KFServiceSettings.h"
#include "sdk/KFTrackingAutorization.h"
#include "sdk/KFTrackingAutorizationManager.h"

namespace sdk_test {
namespace {

namespace fs = std::filesystem;
using eng::LogLevel;
using KiteflySdk::KFRequestSignature;
using KiteflySdk::KFServiceSettings;
using KiteflySdk::KFValueTable;
using KiteflySdk::RemoteConfig::KFLumoraRC;
using KiteflySdk::RemoteConfig::KFRemoteConfig;
using KiteflySdk::TrackingAutorization::KFTrackingAutorization;
using KiteflySdk::TrackingAutorization::KFTrackingAutorizationManager;

// --- Signature ----------------------------------------------------------------------------

TEST(RequestSignatureTest, MatchesDigestsComputedIndependently) {
    // Expected values from the command line:
    //   printf %s KEY | openssl dgst -md5
    //   printf %s TEXT | openssl dgst -sha256 -hmac KEY -binary | openssl base64
    struct Case {
        const char* key;
        const char* text;
        // The key identifier is the MD5 of the key alone in hex, so both rows, which share a key,
        // expect the same one. The signature depends on the text as well.
        const char* keyId;
        const char* signature;
    } cases[] = {
        {"T0rusRunTestKey1", "http://127.0.0.1:8787/v1/abtests/com.torusrun.game",
         "af1f09e38a959fa90c86b3c5ac6973e6", "E3k4zmgw4njPvHmsNMEXCZvTtuXZ/PYzVNVcLnmLkKQ"},
        {"T0rusRunTestKey1", R"({"idfa":"x"})", "af1f09e38a959fa90c86b3c5ac6973e6",
         "3PvaGoy+5vo4fhFioJ/HD28bTN0elMJHQeiFrPKh8TY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(KFRequestSignature::KeyIdentifier(c.key), c.keyId);
        const std::string signature = KFRequestSignature::Signature(c.key, c.text);
        EXPECT_EQ(signature, c.signature);
        // A SHA-256 digest has 32 bytes, which Base64 writes as 43 characters plus one "=" of
        // padding. A length of 43 therefore means that the padding is dropped, and the expected
        // values are written without it.
        EXPECT_EQ(signature.size(), 43u);
        EXPECT_EQ(KFRequestSignature::AuthorizationValue("HMAC", c.key, c.text),
                  std::string("HMAC ") + c.keyId + " " + c.signature);
    }
}

// --- Settings -----------------------------------------------------------------------------

using ServiceSettingsTest = ModuleTest;

// Every row loads the same asset and overrides at most one of its two texts through the
// environment, so a changed result can be traced to that variable.
TEST_F(ServiceSettingsTest, TheEnvironmentWinsOverTheAssetAndTheKeyIsNeverQuoted) {
    struct Case {
        const char* name;
        // Null and "" are different cases here. Null leaves the variable unset and the asset value
        // applies, while "" sets an empty variable, which still wins over the asset and makes the
        // settings unusable.
        const char* envUrl;  // nullptr: unset
        const char* envKey;
        const char* url;
        const char* problem;  // nullptr: usable
    } cases[] = {
        {"asset only", nullptr, nullptr, "http://asset.example:81", nullptr},
        {"address from the environment", "http://env.example:82/", nullptr, "http://env.example:82",
         nullptr},
        {"key from the environment", nullptr, "EnvironmentKey16", "http://asset.example:81",
         nullptr},
        {"emptied key", nullptr, "", "http://asset.example:81", "no service key is set"},
        {"short key", nullptr, "Short#Key", "http://asset.example:81",
         "the service key is not 16 characters long"},
        {"emptied address", "", nullptr, "", "no service address is set"},
    };
    // The address ends with a slash but the expected one does not, since loading removes it. The
    // 2.5 seconds come back as 2500 milliseconds.
    WriteServiceSettings("http://asset.example:81/", kTestKey, 2.5);
    // Variables set by one row would stay in the process environment for the next, so each pass
    // starts by unsetting both.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::unsetenv(KFServiceSettings::kUrlVariable);
        ::unsetenv(KFServiceSettings::kKeyVariable);
        if (c.envUrl) ::setenv(KFServiceSettings::kUrlVariable, c.envUrl, 1);
        if (c.envKey) ::setenv(KFServiceSettings::kKeyVariable, c.envKey, 1);
        const KFServiceSettings s = KFServiceSettings::Load();
        EXPECT_EQ(s.serviceUrl, c.url);
        // The choice is made on the pointer and not on the length, so the "emptied key" row
        // expects an empty key and not the one from the asset.
        EXPECT_EQ(s.serviceKey, c.envKey ? c.envKey : std::string(kTestKey));
        EXPECT_EQ(s.timeout.count(), 2500);
        const std::string problem = s.Problem();
        if (c.problem == nullptr) {
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
            // Searching for an empty text succeeds at position 0, so without this condition the
            // "emptied key" row would fail although nothing is quoted.
            if (!s.serviceKey.empty()) {
                EXPECT_EQ(problem.find(s.serviceKey), std::string::npos);
            }
        }
    }
}

// Two kinds of damage are tried in turn: a text that does not parse at all, then valid JSON whose
// three fields hold unusable values.
TEST_F(ServiceSettingsTest, ABrokenServiceAssetNamesTheFieldButNeverItsValue) {
    const std::string secret = "Secret#Key#16chr";
    // The array at the end is never closed, so parsing fails only after the key has been read. An
    // error message that quoted the text around it could then reveal the key.
    ASSERT_TRUE(eng::WriteTextFileAtomic(
        KiteflySdk::KFSettingsAsset::FileFor(KFServiceSettings::path),
        R"({"serviceUrl": 5, "serviceKey": ")" + secret + R"(", "timeoutSeconds": 0, "x": [)"));
    KFServiceSettings::Load();
    EXPECT_EQ(eng::Log::Count(LogLevel::Error), 1u);
    EXPECT_TRUE(LogMentions("not valid JSON"));
    // Looking for the first six characters, "Secret", also catches a message that quotes only part
    // of the key.
    EXPECT_EQ(LogAndRecordText().find(secret.substr(0, 6)), std::string::npos);

    WriteAsset(KFServiceSettings::path,
               {{"serviceUrl", 5}, {"serviceKey", {secret}}, {"timeoutSeconds", 0}});
    // Without clearing, the error from the first load would be counted with the three expected
    // from the second.
    eng::Log::Clear();
    const KFServiceSettings s = KFServiceSettings::Load();
    EXPECT_EQ(s.serviceUrl, "");
    EXPECT_EQ(s.serviceKey, "");
    // A time-out of 0 is refused and replaced by the default, whereas a refused address or key is
    // left empty.
    EXPECT_EQ(s.timeout, KFServiceSettings::kDefaultTimeout);
    // One error for each bad field: loading goes on after the first, so a single run reports them
    // all.
    EXPECT_EQ(Lines(LogLevel::Error).size(), 3u);
    EXPECT_TRUE(ErrorMentions({"\"serviceKey\" must be a text"}));
    EXPECT_EQ(LogAndRecordText().find(secret.substr(0, 6)), std::string::npos);
}

// --- Failure path -------------------------------------------------------------------------

class RemoteConfigFailureTest : public ModuleTest {
protected:
    // The module alone, driven as the remote-config main module drives it.
    void StartFetch(const KFValueTable& defaults = {{"Variable1", std::string("1")},
                                                    {"Test2", std::string("2")}}) {
        // A test may start several fetches, and Finish waits for this count to exceed zero. A
        // count left from an earlier start would end that wait at once.
        fetched_ = 0;
        KFRemoteConfig::OnValueFetched.Subscribe([this] { ++fetched_; });
        // The module has to exist before Init, because its handlers carry out the three static
        // calls that follow. The defaults go in before the fetch so that a failed fetch still
        // leaves values to read.
        engine().CreateObject("KFLumoraRC").AddComponent<KFLumoraRC>();
        KFRemoteConfig::Init();
        KFRemoteConfig::SetDefaultValues(defaults);
        KFRemoteConfig::FetchValue([this] { ++callbacks_; });
    }
    // Tells whether the fetch ended before StepUntil gave up. The extra frames leave time for a
    // second completion, so a later check for a count of 1 means exactly once.
    bool Finish() {
        const bool ended = StepUntil([this] { return fetched_ > 0; });
        Frames(3);  // nothing more arrives
        return ended;
    }
    // Dereferences the optional table, so it may be called only once the defaults have created it,
    // that is, after StartFetch.
    static std::string Values() {
        return KiteflySdk::ToJson(*KFRemoteConfig::ValuesDictionary()).dump();
    }
    // The substitute text keeps a file that cannot be read apart from one that is empty.
    std::string CacheText() const { return eng::ReadTextFile(CacheFile()).value_or("<none>"); }

    // Counts the OnValueFetched event, while callbacks_ counts calls of the function handed to
    // FetchValue. A fetch has to trigger both, even when it fails.
    int fetched_ = 0;
    int callbacks_ = 0;
};

TEST_F(RemoteConfigFailureTest, AFirstStartWithoutNetworkCreatesTheCacheAndStillEnds) {
    WriteServiceSettings(LoopbackUrl(ClosedPort()));
    StartFetch();
    ASSERT_TRUE(Finish());
    EXPECT_EQ(fetched_, 1);
    EXPECT_EQ(callbacks_, 1);
    EXPECT_EQ(Values(), R"({"Variable1":"1","Test2":"2"})");
    // The cache file is written although the exchange failed, holding one entry with an empty name
    // and no content.
    EXPECT_EQ(CacheText(), R"({"":{}})");
    EXPECT_TRUE(LogMentions("[Remote Config] Fetch KO"));
    EXPECT_EQ(Lines(LogLevel::Warning).size(), 1u);
    EXPECT_TRUE(LogMentions(CacheFile().string()));
    EXPECT_EQ(LogAndRecordText().find(std::string(kTestKey)), std::string::npos);
}

TEST_F(RemoteConfigFailureTest, WithoutNetworkTheCacheIsAppliedAsItIsAndLeftAlone) {
    // Written by an earlier run: two configurations and an A/B test, the test long over (the
    // expiry is only judged after a successful exchange).
    const std::string cache =
        R"({"Cfg1":{"name":"Cfg1","type":"CONFIG","params":{"Variable1":10,"Test2":20}},)"
        R"("Old":{"name":"Old","type":"ABTEST","endTs":"2020-01-01T00:00:00.000Z",)"
        R"("param_name":"Test2","param_value":true},)"
        R"("Cfg0":{"name":"Cfg0","type":"CONFIG","param_name":"Variable1","param_value":"v"},)"
        R"("Junk":{"name":"Junk","type":"OTHER"}})";
    ASSERT_TRUE(eng::WriteTextFileAtomic(CacheFile(), cache));
    WriteServiceSettings(LoopbackUrl(ClosedPort()));
    StartFetch();
    ASSERT_TRUE(Finish());
    EXPECT_EQ(fetched_, 1);
    // Cfg1 is earlier in the cache, so it wins over Cfg0; the A/B test comes last.
    EXPECT_EQ(Values(), R"({"Variable1":10.0,"Test2":true})");
    // The text must be identical, so a failed fetch neither drops the expired test or the unknown
    // entry nor reformats the file.
    EXPECT_EQ(CacheText(), cache);
}

TEST_F(RemoteConfigFailureTest, AnUnusableCacheCountsAsEmptyIsReportedOnceAndIsKept) {
    struct Case {
        const char* name;
        const char* text;  // nullptr: a link to itself, which cannot be read
        const char* mentions;
    } cases[] = {
        {"truncated", R"({"Cfg1":{"name":"Cfg1","type":"CONFIG","params":{"Varia)",
         "is not valid JSON"},
        {"not JSON", "remote config\n", "is not valid JSON"},
        {"not an object", R"([{"name":"Cfg1","type":"CONFIG"}])", "does not hold a JSON object"},
        {"unreadable", nullptr, "cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row expects exactly one event and one error, so the subscriptions and log lines of
        // the previous row must be gone.
        NewProcess();
        // Creating a symbolic link fails when the path is taken, and it does not create parent
        // folders, hence the removal and the folder creation first.
        fs::remove(CacheFile());
        fs::create_directories(DataDir());
        if (c.text) {
            ASSERT_TRUE(eng::WriteTextFileAtomic(CacheFile(), c.text));
        } else {
            // The target is the link's own file name, resolved in the same folder, so opening it
            // loops and fails whatever the user's permissions are.
            fs::create_symlink(CacheFile().filename(), CacheFile());
        }
        WriteServiceSettings(LoopbackUrl(ClosedPort()));
        StartFetch();
        ASSERT_TRUE(Finish());
        EXPECT_EQ(fetched_, 1);
        EXPECT_EQ(Values(), R"({"Variable1":"1","Test2":"2"})");
        EXPECT_EQ(Lines(LogLevel::Error).size(), 1u);
        EXPECT_TRUE(ErrorMentions(
            {"[KF LM RemoteConfig] The cache file", CacheFile().string(), c.mentions}));
        // The looping link has no readable text to compare, so for that row it is enough that the
        // link is still there and was not replaced by a file.
        if (c.text) {
            EXPECT_EQ(CacheText(), c.text);
        } else {
            EXPECT_TRUE(fs::is_symlink(CacheFile()));
        }
    }
}

TEST_F(RemoteConfigFailureTest, ARequestThatHangsEndsAtTheConfiguredTimeOut) {
    SilentPort silent;
    // The 0.2 seconds in the asset are the 200 ms named in the expected warning. The silent port
    // has to stay alive until Finish returns, or the request would not hang.
    WriteServiceSettings(LoopbackUrl(silent.Port()), kTestKey, 0.2);
    StartFetch();
    ASSERT_TRUE(Finish());
    EXPECT_EQ(fetched_, 1);
    EXPECT_EQ(callbacks_, 1);
    EXPECT_TRUE(LogMentions("[Remote Config] Fetch KO"));
    // Comparing the whole list also rules out a second warning for the same failure.
    EXPECT_EQ(Lines(LogLevel::Warning), std::vector<std::string>{"time-out after 200 ms"});
}

TEST_F(RemoteConfigFailureTest, WithoutAKeyNothingIsSentAndTheExchangeEndsAtOnce) {
    WriteServiceSettings(LoopbackUrl(ClosedPort()), "");
    StartFetch();
    EXPECT_EQ(fetched_, 1);  // in the same call: there is nothing to wait for
    // The warning gives the reason together with both places where a key can be set, the
    // environment variable and the settings asset.
    EXPECT_EQ(
        Lines(LogLevel::Warning),
        std::vector<std::string>{
            "no service key is set (KITEFLY_SERVICE_KEY or Kitefly/Service/KFServiceSettings)"});
}

TEST_F(RemoteConfigFailureTest, TheChainGoesOnToTheTrackingPromptWhenTheFetchFails) {
    WriteServiceSettings(LoopbackUrl(ClosedPort()));
    // The manager is added before the fetch starts so that it is already in place when the failed
    // fetch completes and the chain moves on.
    engine().CreateObject("TA").AddComponent<KFTrackingAutorizationManager>();
    int prompts = 0;
    KFTrackingAutorization::ATTInitialisation.Subscribe([&] { ++prompts; });
    StartFetch();
    ASSERT_TRUE(Finish());
    EXPECT_EQ(prompts, 1);
    // The extra frames in Finish have passed by now, so a prompt asked for twice would show up
    // here.
    EXPECT_EQ(Calls("KFTrackingAutorization.Initialisation"), 1);
}

}  // namespace
}  // namespace sdk_test
