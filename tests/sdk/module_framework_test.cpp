// The SDK's module framework: single instances, the start-up steps of a module, its log
// lines, the debug settings, and the main modules' part of the start-up chain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "module_fixture.h"
#include "sdk/KFAnalyticsManager.h"
#include "sdk/KFDebug.h"
#include "sdk/KFDebugSettings.h"
#include "sdk/KFMMPManager.h"
#include "sdk/KFMediation.h"
#include "sdk/KFMediationManager.h"
#include "sdk/KFModuleMain.h"
#include "sdk/KFRemoteConfig.h"
#include "sdk/KFRemoteConfigManager.h"
#include "sdk/KFSingleton.h"
#include "sdk/KFTrackingAutorization.h"
#include "sdk/KFTrackingAutorizationManager.h"

namespace sdk_test {

// The smallest possible single-instance component, used to test how an instance is found, created
// and replaced without any module steps in the way.
class Probe : public KiteflySdk::KFSingleton<Probe> {
    ENG_COMPONENT(Probe)
public:
    // This text comes back in the name of an object created on demand, "~sdk_test::Probe", and in
    // the log line about it.
    static constexpr std::string_view kFullTypeName = "sdk_test::Probe";
};

// Records its start-up steps.
class StepModule : public KiteflySdk::KFModuleMain<StepModule> {
    ENG_COMPONENT(StepModule)
public:
    // Shared by all instances and untouched by the fixture's resets, so a test has to clear it
    // before it counts steps. Being shared, it would also show steps run by a second copy of the
    // module.
    static inline std::vector<std::string> steps;

    std::string_view ModuleVersion() const override { return "3.1"; }
    // The blanks and the tab around the name are there to be trimmed: log lines must read "[KF
    // Step Module]", with the inner space kept.
    std::string_view ModuleName() const override { return " \tStep Module  "; }
    // Written as FF8000 in log lines: 0.5 of 255 is 127.5, which rounds up to 128, or 80 in
    // hexadecimal.
    glm::vec4 LogColor() const override { return {1.0f, 0.5f, 0.0f, 1.0f}; }

protected:
    void InitializeCallbacks() override { steps.push_back("InitializeCallbacks"); }
    void OnAwake() override { steps.push_back("OnAwake"); }
    void OnStart() override { steps.push_back("OnStart"); }
    // Recorded so that an unasked call would show. The expected step lists do not contain it, so
    // waking and starting a module must not run it.
    void Initialize() override { steps.push_back("Initialize"); }
};

namespace {

using eng::LogLevel;
using KiteflySdk::KFDebug;
using KiteflySdk::KFDebugSettings;
using KiteflySdk::KFValueTable;
using KiteflySdk::Ads::KFadInfo;
using KiteflySdk::Ads::KFMediation;
using KiteflySdk::RemoteConfig::KFRemoteConfig;
using KiteflySdk::RemoteConfig::KFRemoteConfigManager;
using KiteflySdk::RemoteConfig::KFRemoteConfigValue;
using KiteflySdk::TrackingAutorization::KFTrackingAutorization;
using KiteflySdk::TrackingAutorization::KFTrackingAutorizationManager;
using KiteflySdk::TrackingAutorization::Location;

using ModuleFrameworkTest = ModuleTest;

// --- Log lines ----------------------------------------------------------------------------

TEST(KFDebugTest, WrapsTheMessageInTheColourOfItsModule) {
    // Each channel is clamped to the range 0 to 1, scaled to 255 and rounded. For 0.3, 1.0, 0.8
    // that gives 77, 255 and 204, written 4DFFCC; for -1, 2, 0.2 it gives 0, 255 and 51, written
    // 00FF33.
    struct Case {
        glm::vec4 color;
        const char* hex;
    } cases[] = {
        {KFDebugSettings::DEFAULT_COLOR, "FFFFFF"},
        {{1.0f, 0.5f, 0.0f, 1.0f}, "FF8000"},
        {{0.3f, 1.0f, 0.8f, 0.2f}, "4DFFCC"},   // alpha is not written
        {{-1.0f, 2.0f, 0.2f, 1.0f}, "00FF33"},  // channels are clamped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        eng::Log::Clear();
        KFDebug::Log("[KF Ads] hello", c.color);
        const auto entries = eng::Log::Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].level, LogLevel::Info);
        EXPECT_EQ(entries[0].text, std::string("<color=#") + c.hex + ">[KF Ads] hello</color>");
    }
    // This test runs without the fixture, so it empties the process-wide log itself before other
    // tests read it.
    eng::Log::Clear();
}

// An info line is wrapped whole in the colour tag. Warnings and errors carry the same prefix but
// no tag, and are told apart by their level.
TEST_F(ModuleFrameworkTest, ModuleLinesCarryTheTrimmedNameAndOnlyInfoLinesTheColour) {
    StepModule::steps.clear();
    auto& module = engine().CreateObject("Step").AddComponent<StepModule>();
    // Waking the module has already written its version line; clearing the log here leaves exactly
    // the three lines sent below.
    eng::Log::Clear();
    module.Log("one");
    module.LogWarning("two");
    module.LogError("three");
    const auto entries = eng::Log::Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].text, "<color=#FF8000>[KF Step Module] one</color>");
    EXPECT_EQ(entries[1].level, LogLevel::Warning);
    EXPECT_EQ(entries[1].text, "[KF Step Module] two");
    EXPECT_EQ(entries[2].level, LogLevel::Error);
    EXPECT_EQ(entries[2].text, "[KF Step Module] three");
}

TEST_F(ModuleFrameworkTest, WithLoggingDisabledModulesWriteNothing) {
    // The asset has to be written before the module is added, because the settings are loaded once
    // and the module logs its version as it wakes. The empty log at the end covers that version
    // line too.
    WriteAsset(KFDebugSettings::path, {{"logEnabled", false}});
    auto& module = engine().CreateObject("Step").AddComponent<StepModule>();
    module.Log("one");
    module.LogWarning("two");
    module.LogError("three");
    EXPECT_TRUE(eng::Log::Entries().empty());
}

// --- Debug settings -----------------------------------------------------------------------

TEST_F(ModuleFrameworkTest, DebugSettingsComeFromTheAssetAndAreKeptForTheProcess) {
    // A colour may have three or four channels. With three, alpha becomes 1; with four, the given
    // 0.5 is kept. Whole numbers are accepted as channels, and a colour missing from the asset,
    // such as GDPR, keeps the default.
    WriteAsset(KFDebugSettings::path,
               {{"logEnabled", true}, {"RemoteConfig", {0.0, 1.0, 0.0}}, {"MMP", {1, 0, 0, 0.5}}});
    const KFDebugSettings& s = KFDebugSettings::settings();
    EXPECT_TRUE(s.logEnabled);
    EXPECT_EQ(s.RemoteConfig, glm::vec4(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(s.MMP, glm::vec4(1.0f, 0.0f, 0.0f, 0.5f));
    EXPECT_EQ(s.GDPR, KFDebugSettings::DEFAULT_COLOR);

    WriteAsset(KFDebugSettings::path, {{"logEnabled", false}});
    EXPECT_TRUE(KFDebugSettings::settings().logEnabled);  // loaded once
    // Drops the kept settings, so the next access reads the file again and sees the change made
    // above.
    KFDebugSettings::Reset();
    EXPECT_FALSE(KFDebugSettings::settings().logEnabled);
}

// A broken asset costs as little as possible: a file that can't be used as a whole gives the
// defaults, and a bad field loses only its own value.
TEST_F(ModuleFrameworkTest, BrokenDebugSettingsFallBackToTheDefaultsAndSayWhere) {
    struct Case {
        const char* name;
        const char* text;
        const char* mentions;
        // The last case expects false: its colour is broken, but the valid flag next to it is
        // still taken. In the case before, the flag itself is broken and keeps its default of
        // true.
        bool logEnabled;
    } cases[] = {
        {"no asset", nullptr, nullptr, true},
        {"not JSON", "{\"logEnabled\": fal", "not valid JSON", true},
        {"not an object", "[1, 2]", "must hold a JSON object", true},
        {"bad flag", R"({"logEnabled": "no", "ATT": [0, 0, 1]})", "\"logEnabled\"", true},
        {"bad colour", R"({"logEnabled": false, "ATT": [0, "x", 1]})", "\"ATT\"", false},
    };
    const auto file = KiteflySdk::KFSettingsAsset::FileFor(KFDebugSettings::path);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings are kept for the process, so without this each later case would get the
        // result of the first one.
        KFDebugSettings::Reset();
        eng::Log::Clear();
        // Removing a file that does not exist is no error, so this also works for the first case,
        // where nothing has been written yet.
        std::filesystem::remove(file);
        if (c.text) {
            ASSERT_TRUE(eng::WriteTextFileAtomic(file, c.text));
        }
        const KFDebugSettings& s = KFDebugSettings::settings();
        EXPECT_EQ(s.logEnabled, c.logEnabled);
        // Having no asset at all is allowed and must not be reported, unlike an asset that exists
        // and can't be read.
        if (c.mentions == nullptr) {
            EXPECT_TRUE(eng::Log::Entries().empty());
            continue;
        }
        EXPECT_TRUE(ErrorMentions({file.string(), c.mentions}));
        // Exactly one error for each broken asset, and it is written even in the case whose
        // settings turn module logging off.
        EXPECT_EQ(eng::Log::Count(LogLevel::Error), 1u);
    }
}

TEST_F(ModuleFrameworkTest, TheShippedSettingsAssetsLoadCleanly) {
    KiteflySdk::KFSettingsAsset::Reset();  // the build's own assets folder
    // The settings must be read anew after the root has changed, or values kept from the test's
    // temporary folder could be checked instead of the shipped ones.
    KFDebugSettings::Reset();
    EXPECT_TRUE(KFDebugSettings::settings().logEnabled);
    // The fixture has removed the service's environment variables, so the result does not depend
    // on the machine that runs the test.
    const auto service = KiteflySdk::KFServiceSettings::Load();
    EXPECT_FALSE(service.serviceUrl.empty());
    EXPECT_TRUE(service.serviceKey.empty()) << "a key is a secret: it is never shipped";
    EXPECT_EQ(eng::Log::Count(LogLevel::Error), 0u);
}

// --- Single instances ---------------------------------------------------------------------

TEST_F(ModuleFrameworkTest, AnInstanceIsCreatedWhenNoneExistsAndKeptAcrossLoads) {
    // The scene builds nothing, so the first request for an instance finds none and has to create
    // one.
    engine().RegisterScene(0, "Empty", [](eng::Engine&) {});
    engine().LoadSceneNow(0);
    Probe* probe = Probe::Instance();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->gameObject().name(), "~sdk_test::Probe");
    EXPECT_TRUE(probe->gameObject().IsPersistent());
    EXPECT_EQ(Lines(LogLevel::Info),
              std::vector<std::string>{
                  "[KFSingleton] An instance of sdk_test::Probe is needed in the scene, so "
                  "'~sdk_test::Probe (GameObject)' was created with DontDestroyOnLoad."});

    eng::Log::Clear();
    engine().LoadSceneNow(0);
    // The same pointer after a second load shows that the object survived it, and the empty log
    // shows that no new search or creation was reported.
    EXPECT_EQ(Probe::Instance(), probe);
    EXPECT_TRUE(eng::Log::Entries().empty());
}

TEST_F(ModuleFrameworkTest, AnInstanceInTheSceneIsUsedAndAGoneOneIsLookedForAgain) {
    auto& first = engine().CreateObject("Scene Probe");
    Probe& inScene = first.AddComponent<Probe>();
    EXPECT_EQ(Probe::Instance(), &inScene);
    EXPECT_TRUE(LogMentions("[KFSingleton] Using instance already created: Scene Probe"));

    // Destroys the object at once, so the instance handed out before is gone and the next request
    // must notice that instead of returning the old pointer.
    engine().DestroyImmediate(first);
    Probe* replacement = Probe::Instance();
    ASSERT_NE(replacement, nullptr);
    // Compared by name, not by address: the destroyed component can't be used any more, and a new
    // one might be given the same memory.
    EXPECT_NE(replacement->gameObject().name(), "Scene Probe");
}

// Finding two instances is reported as an error but does not stop the caller, who gets the one
// created first.
TEST_F(ModuleFrameworkTest, TwoInstancesInTheScenesAreReportedAndTheFirstIsUsed) {
    Probe& first = engine().CreateObject("A").AddComponent<Probe>();
    engine().CreateObject("B").AddComponent<Probe>();
    EXPECT_EQ(Probe::Instance(), &first);
    EXPECT_EQ(Lines(LogLevel::Error),
              std::vector<std::string>{
                  "[KFSingleton] Something went really wrong  - there should never be more than "
                  "1 singleton! Reopenning the scene might fix it."});
}

// --- Start-up steps -----------------------------------------------------------------------

TEST_F(ModuleFrameworkTest, AModuleWakesKeepsItsObjectAndStartsOnItsFirstFrame) {
    StepModule::steps.clear();
    auto& object = engine().CreateObject("Step");
    // Waking happens inside this call: both steps and the version line are checked before a single
    // frame has run. OnStart has to wait for the first frame.
    object.AddComponent<StepModule>();
    EXPECT_EQ(StepModule::steps, (std::vector<std::string>{"InitializeCallbacks", "OnAwake"}));
    EXPECT_TRUE(object.IsPersistent());
    EXPECT_EQ(Lines(LogLevel::Info).front(),
              "<color=#FF8000>[KF Step Module] Version : 3.1</color>");
    // Two frames, although one is enough for OnStart, to show that it does not run again on the
    // second.
    Frames(2);
    EXPECT_EQ(StepModule::steps,
              (std::vector<std::string>{"InitializeCallbacks", "OnAwake", "OnStart"}));
}

TEST_F(ModuleFrameworkTest, ASecondCopyOfAModuleRemovesItselfAndDoesNothingElse) {
    StepModule::steps.clear();
    engine().CreateObject("Step").AddComponent<StepModule>();
    // Lets the first module start, so that its OnStart can't land in the list after it is cleared
    // and be mistaken for a step of the copy.
    Frames(1);
    StepModule::steps.clear();
    eng::Log::Clear();

    auto& copy = engine().CreateObject("Step copy");
    copy.AddComponent<StepModule>();
    // The copy still announces its version, then finds the module already there and stops. None of
    // the steps run for it, not even InitializeCallbacks, which would otherwise subscribe its
    // handlers a second time.
    EXPECT_EQ(Lines(LogLevel::Info),
              (std::vector<std::string>{"<color=#FF8000>[KF Step Module] Version : 3.1</color>",
                                        "<color=#FF8000>[KF Step Module] Module already "
                                        "initialized</color>"}));
    // A plain reference would dangle once the copy removes itself during the frames below. The Ref
    // turns empty instead and can be tested.
    eng::Ref<eng::GameObject> copyRef(copy);
    Frames(2);
    EXPECT_FALSE(copyRef);
    EXPECT_TRUE(StepModule::steps.empty());
    // One module remains, so the copy removed itself and left the first one alone.
    EXPECT_EQ(engine().FindObjectsOfType<StepModule>(true).size(), 1u);
}

// --- Main modules -------------------------------------------------------------------------

TEST_F(ModuleFrameworkTest, RemoteConfigManagerHandsItsDefaultsOverAndAsksForAFetch) {
    struct Case {
        const char* name;
        std::vector<KFRemoteConfigValue> sceneList;
        // The SDK adds GdprType, AudioAds and InGameAds with the value 0 after the scene's list,
        // and the first entry for a name wins. Plat listed as 0 and then as 7 therefore stays 0,
        // and AudioAds set to 1 in the scene is not overwritten by the added 0.
        const char* defaults;  // as handed to SetDefaultValues
        const char* warning;   // nullptr: none
    } cases[] = {
        {"scene list",
         {{"Plat", "0"}, {"EndLevel", "1"}},
         R"({"Plat":"0","EndLevel":"1","GdprType":"0","AudioAds":"0","InGameAds":"0"})",
         nullptr},
        {"repeated name",
         {{"Plat", "0"}, {"EndLevel", "1"}, {"Plat", "7"}},
         R"({"Plat":"0","EndLevel":"1","GdprType":"0","AudioAds":"0","InGameAds":"0"})",
         "[KF Remote Config] Default value \"Plat\" is listed more than once"},
        {"name the SDK adds too",
         {{"AudioAds", "1"}},
         R"({"AudioAds":"1","GdprType":"0","InGameAds":"0"})",
         "[KF Remote Config] Default value \"AudioAds\" is listed more than once"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case needs its own process state, or subscriptions and objects of the previous
        // case would take part. It has to come before the subscriptions below, because it resets
        // the SDK they belong to.
        NewProcess();
        std::vector<std::string> order;
        eng::Json handed;
        int fetches = 0;
        KFRemoteConfig::Initialisation.Subscribe([&] { order.push_back("Initialisation"); });
        KFRemoteConfig::SetDefaultVariables.Subscribe([&](const KFValueTable& table) {
            order.push_back("SetDefaultVariables");
            handed = KiteflySdk::ToJson(table);
        });
        KFRemoteConfig::FetchVariables.Subscribe([&](const auto& callback) {
            order.push_back("FetchVariables");
            // Packs two facts into one number: a fetch without a callback adds 1 and one with a
            // callback adds 100. The expected total of 1 thus means a single fetch that carried no
            // callback.
            fetches += callback ? 100 : 1;
        });
        // Built as a scene is: the list is set before the module wakes.
        engine().RegisterScene(0, "Loading", [&](eng::Engine& e) {
            // Outside a scene build, AddComponent wakes the module before it returns, and the list
            // would be set too late. While a scene is being built, the waking waits, so the
            // assignment still comes first.
            e.CreateObject("RC").AddComponent<KFRemoteConfigManager>().defaultValues = c.sceneList;
        });
        engine().LoadSceneNow(0);
        Frames(1);
        EXPECT_EQ(order, (std::vector<std::string>{"Initialisation", "SetDefaultVariables",
                                                   "FetchVariables"}));
        // Comparing the dumped text checks the order of the names as well as their values: the
        // scene's entries first, then the ones the SDK adds.
        EXPECT_EQ(handed.dump(), c.defaults);
        EXPECT_EQ(fetches, 1);  // once, without a callback
        EXPECT_TRUE(LogMentions("[KF Remote Config] Initialization started"));
        if (c.warning) {
            // A single warning for the repeated name; the start-up goes on and still asks for its
            // fetch.
            EXPECT_EQ(Lines(LogLevel::Warning).size(), 1u);
            EXPECT_TRUE(LogMentions(c.warning));
        } else {
            EXPECT_TRUE(Lines(LogLevel::Warning).empty());
        }
    }
}

// Follows the chain that starts when the remote values have arrived: tracking consent first, then
// the location, then the GDPR consent, and at the end one result and one ready signal, whatever
// the answers were.
TEST_F(ModuleFrameworkTest, TrackingAuthorisationRunsTheConsentStepsAfterTheFetch) {
    struct Case {
        const char* name;
        bool att;
        // Two levels of optional keep two situations apart. An empty outer one means that no
        // lookup is installed; a set outer one around an empty inner one means that a lookup runs
        // and finds nothing. Both lead to the same log line.
        std::optional<std::optional<Location>> lookup;  // absent: no lookup installed
        bool gdpr;
        // When tracking is refused no location line follows, not even the one for a failed lookup.
        // Success depends on the two consents alone: the last case succeeds without any location.
        std::vector<std::string> lines;  // the module's lines after "Fetching localization..."
        const char* error;               // the result line when consent is not full
    } cases[] = {
        {"tracking refused",
         false,
         std::nullopt,
         false,
         {},
         "[KF TrackingAuthorization] Initialization failed with current status :"
         "\n\tATT Consent : False\n\tGDPR Consent : False\n\tIAB Compliant : "},
        {"full consent",
         true,
         std::optional<Location>(Location{"FR", "IDF"}),
         true,
         {"Localisation found : {FR ; IDF}", "Initialization succeded !"},
         nullptr},
        {"no location found",
         true,
         std::optional<Location>(std::nullopt),
         false,
         {"Couldn't retrieve localisation code !"},
         "[KF TrackingAuthorization] Initialization failed with current status :"
         "\n\tATT Consent : True\n\tGDPR Consent : False\n\tIAB Compliant : "},
        {"no lookup installed",
         true,
         std::nullopt,
         true,
         {"Couldn't retrieve localisation code !", "Initialization succeded !"},
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewProcess();
        auto& manager = engine().CreateObject("TA").AddComponent<KFTrackingAutorizationManager>();
        if (c.lookup) {
            // The lookup answers within the call and holds its own copy of the result, so nothing
            // in this chain has to wait for a frame.
            manager.SetLocationLookup([found = *c.lookup](auto answer) { answer(found); });
        }
        // The consent modules' part: answer each prompt.
        KFTrackingAutorization::ATTInitialisation.Subscribe(
            [&] { KFTrackingAutorization::AttInitialized(c.att); });
        KFTrackingAutorization::GDPRInitialisation.Subscribe(
            [&] { KFTrackingAutorization::GDPRInitialized(c.gdpr); });
        int ready = 0;
        KFTrackingAutorization::OnInitialized.Subscribe([&] { ++ready; });
        // Drops what the manager logged while waking, so that the comparison begins with the first
        // line of the consent steps.
        eng::Log::Clear();

        // This signal is what starts the consent steps; the manager only listens until it comes.
        KFRemoteConfig::ValuesFetched();

        std::vector<std::string> expected = {"Start Initialization", "Fetching localization..."};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        // The table holds bare messages. Each gets the colour tag and the module prefix here, just
        // as info lines are written; the error text is compared without a tag.
        for (auto& line : expected) {
            line = "<color=#" + KFDebug::HexRgb(KFDebugSettings::DEFAULT_COLOR) +
                   ">[KF TrackingAuthorization] " + line + "</color>";
        }
        EXPECT_EQ(Lines(LogLevel::Info), expected);
        if (c.error) {
            EXPECT_EQ(Lines(LogLevel::Error), std::vector<std::string>{c.error});
        } else {
            EXPECT_TRUE(Lines(LogLevel::Error).empty());
        }
        // The rest of the SDK waits for this signal, so it must come exactly once even when
        // consent was refused or no location was found.
        EXPECT_EQ(ready, 1);
        // True only when a lookup is installed and finds something, which is the full consent
        // case; both levels have to be tested before the location can be compared.
        if (c.lookup && *c.lookup) {
            ASSERT_TRUE(KFTrackingAutorization::location().has_value());
            EXPECT_EQ(KFTrackingAutorization::location()->regionCode, "IDF");
        }
    }
}

TEST_F(ModuleFrameworkTest, TheVendorAreasInitialiseOnceTheSdkIsReady) {
    // The managers are added in the order in which their log lines are expected further down; a
    // different order here would change that list.
    engine().CreateObject("Analytics").AddComponent<KiteflySdk::Analytics::KFAnalyticsManager>();
    engine().CreateObject("MMP").AddComponent<KiteflySdk::MMP::KFMMPManager>();
    engine().CreateObject("Mediation").AddComponent<KiteflySdk::Ads::KFMediationManager>();
    int adsInitialised = 0;
    KFMediation::InitializeAds.Subscribe([&] { ++adsInitialised; });
    eng::Log::Clear();

    // Gives the ready signal directly, so the test needs neither remote values nor consent
    // answers. The three managers have to be awake by now to hear it.
    KFTrackingAutorization::Initialized();

    const std::string white = "<color=#FFFFFF>";
    EXPECT_EQ(Lines(LogLevel::Info),
              (std::vector<std::string>{white + "[KF Analytics] Initialization started !</color>",
                                        white + "[KF MMP] Initialization started</color>",
                                        white + "[KF Mediation] Initialization started</color>"}));
    // The mediation manager passes the signal on, so the ads handler runs once although the test
    // does not call KFMediation::Initialize() itself.
    EXPECT_EQ(adsInitialised, 1);
    // Read from the call record, which the fixture enables for every new process. It shows that
    // the areas raised their own initialisation hooks, even though nothing in this test subscribes
    // to them.
    EXPECT_EQ(Calls("KFAnalytics.Initialisation"), 1);
    EXPECT_EQ(Calls("KFMMP.Initialisation"), 1);

    struct Revenue {
        // A reference, because the raise has to go through the very hook the mediation manager
        // subscribed to.
        KiteflySdk::Hook<std::string, KFadInfo>& hook;
        const char* word;
        const char* line;
    } revenues[] = {
        {KFMediation::OnInterAdRevenuePaidEvent, "INTER", "Interstitial Impression validated"},
        {KFMediation::OnRewardedAdRevenuePaidEvent, "REWARDED", "Rewarded Impression validated"},
        {KFMediation::OnBannerAdRevenuePaidEvent, "BANNER", "Banner Impression validated"},
    };
    for (auto& r : revenues) {
        SCOPED_TRACE(r.word);
        // Starts each round with an empty log, so the single expected line shows that one revenue
        // hook reaches its own handler and neither of the other two.
        eng::Log::Clear();
        r.hook.Raise(r.word, KFadInfo("unit", r.word, "net", "np", "p", "c", 0.01, "exact"));
        EXPECT_EQ(Lines(LogLevel::Info),
                  std::vector<std::string>{white + "[KF Mediation] " + r.line + "</color>"});
    }
}

}  // namespace
}  // namespace sdk_test
