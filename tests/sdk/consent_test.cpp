// Consent in the start-up chain: the tracking answer, the location look-up against a real
// loopback server, the consent children chosen by "GdprType", each way out of the panel and
// what is saved after it, and the consent vendor's forms.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/main_thread.h"
#include "engine/platform/http_client.h"
#include "engine/platform/prefs.h"
#include "engine/ui/button.h"
#include "module_fixture.h"
#include "sdk/KFCustomGDPR.h"
#include "sdk/KFGDPR.h"
#include "sdk/KFNativeATT.h"
#include "sdk/KFOguryGdpr.h"
#include "sdk/KFRemoteConfig.h"
#include "sdk/KFTrackingAutorization.h"
#include "sdk/KFTrackingAutorizationManager.h"
#include "sdk/LocalisationUtils.h"
#include "sdk/vendors/ConsentVendor.h"
#include "sdk/vendors/VendorOutbox.h"

namespace {

using namespace std::chrono_literals;
using KiteflySdk::KFValueTable;
using KiteflySdk::RemoteConfig::KFRemoteConfig;
using KiteflySdk::TrackingAutorization::KFCustomGDPR;
using KiteflySdk::TrackingAutorization::KFGDPR;
using KiteflySdk::TrackingAutorization::KFNativeATT;
using KiteflySdk::TrackingAutorization::KFOguryGdpr;
using KiteflySdk::TrackingAutorization::KFTrackingAutorization;
using KiteflySdk::TrackingAutorization::KFTrackingAutorizationManager;
using KiteflySdk::TrackingAutorization::LocalisationUtils;
using KiteflySdk::TrackingAutorization::Location;
using Vendors::ConsentVendor;

// A geolocation service on loopback whose answer each test sets.
class GeoServer {
public:
    // The route is registered before the port is bound, and the bind comes before the thread
    // starts, so port_ is final once the constructor returns. Binding to any free port lets tests
    // run side by side without agreeing on a number. listen_after_bind() blocks, hence the thread
    // of its own.
    GeoServer() {
        server_.set_keep_alive_max_count(1);  // no connection outlives its answer
        server_.Get("/v1/geo", [this](const httplib::Request&, httplib::Response& res) {
            std::string body, type;
            int status = 200;
            {
                // The handler runs on a server thread while the test may call Answer(), so body,
                // type and status are copied under one lock. The response then never mixes the
                // body of one answer with the status of another.
                std::lock_guard lock(mutex_);
                ++requests_;
                body = body_;
                type = type_;
                status = status_;
            }
            res.status = status;
            res.set_content(body, type);
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Gives the server up to 5000 sleeps of 1 ms to come up, then goes on regardless; a server
        // that failed to start shows up later as a failing look-up, not as a hang here.
        for (int i = 0; i < 5000 && !server_.is_running(); ++i) std::this_thread::sleep_for(1ms);
    }
    ~GeoServer() {
        // stop() makes listen_after_bind() return so that the join can finish. The join must
        // happen before the members go, because the handler uses them and destroying a joinable
        // std::thread ends the program.
        server_.stop();
        thread_.join();
    }
    // Replaces the whole answer: a call with just a body also puts the status back to 200 and the
    // type back to JSON, so nothing carries over from an earlier case.
    void Answer(std::string body, int status = 200, std::string type = "application/json") {
        std::lock_guard lock(mutex_);
        body_ = std::move(body);
        status_ = status;
        type_ = std::move(type);
    }
    // Counts requests that reached /v1/geo; a request for another path gets the library's 404 and
    // is not counted.
    int Requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    int Port() const { return port_; }

private:
    httplib::Server server_;
    std::thread thread_;
    // Guards body_, type_, status_ and requests_. port_ needs no lock, as it is written before the
    // server thread exists.
    std::mutex mutex_;
    std::string body_ = R"({"countryCode":"FR","region":"EU"})";
    std::string type_ = "application/json";
    int status_ = 200;
    int requests_ = 0;
    int port_ = -1;
};

// Fixture that builds the loading scene's consent objects by hand and counts how often consent is
// reported as settled. The usual order in a test is NewProcess(), any saved keys or scripted
// answers, Load(), Fetched(), then Frames() or StepUntil() to let posted answers arrive.
class ConsentTest : public sdk_test::ModuleTest {
protected:
    // What the loading scene holds for consent; unset lookups mean the real one.
    struct Scene {
        // Empty differs from a set but blank Location{}: with nothing here and realLookup false,
        // Load() installs no look-up, while Location{} installs one that answers "unknown".
        // realLookup wins if both are set.
        std::optional<Location> fixedLocation;  // answered a frame later
        bool realLookup = false;
        bool withToggles = false;
    };

    void SetUp() override {
        ModuleTest::SetUp();
        Vendors::VendorOutbox::SetFolder(dir_ / "outbox");
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp(): the outbox lets go of its folder under dir_
        // before the base class tears down.
        Vendors::VendorOutbox::Reset();
        ModuleTest::TearDown();
    }

    static Scene RealLookup() {
        Scene scene;
        scene.realLookup = true;
        return scene;
    }

    // Registers the scene, subscribes to OnInitialized and only then loads, so even a result
    // reported during loading is counted. The scene is captured by value because the engine keeps
    // the builder after this call has returned.
    void Load(const Scene& scene) {
        engine().RegisterScene(0, "Loading", [this, scene](eng::Engine& e) {
            auto& manager = e.CreateObject("KFTrackingAutorizationManager")
                                .AddComponent<KFTrackingAutorizationManager>();
            if (scene.realLookup) {
                manager.SetLocationLookup(LocalisationUtils::MakeLookup());
            } else if (scene.fixedLocation) {
                const Location where = *scene.fixedLocation;
                manager.SetLocationLookup(
                    [where](KFTrackingAutorizationManager::LocationAnswer answer) {
                        // Posting instead of calling answer directly makes the look-up
                        // asynchronous, as a network one is: the caller returns first and the
                        // answer comes when the main-thread queue runs. Both values are copied,
                        // since this closure outlives the look-up call.
                        eng::MainThread::Post([where, answer] { answer(where); });
                    });
            }
            e.CreateObject("KFNativeATT").AddComponent<KFNativeATT>();
            auto& custom = e.CreateObject("KFCustomGDPR").AddComponent<KFCustomGDPR>();
            // The panel is an object of its own, apart from the one holding KFCustomGDPR, so
            // hiding it does not deactivate the component that has to show it.
            auto& panel = e.CreateObject("GPDR");
            auto& first = panel.AddChild("FirstFrame");
            auto& second = panel.AddChild("SecondFrame");
            custom.GPDR = &panel;
            custom.firstFrame = &first;
            custom.secondFrame = &second;
            custom.AgreeButton = &first.AddChild("AgreeButton").AddComponent<eng::ui::Button>();
            custom.PlayButton = &first.AddChild("PlayButton").AddComponent<eng::ui::Button>();
            custom.SettingsButton =
                &first.AddChild("SettingsButton").AddComponent<eng::ui::Button>();
            // Starts hidden, so PanelShown() being true means that the code under test opened it.
            panel.SetActive(false);
            e.CreateObject("KFOguryGdpr").AddComponent<KFOguryGdpr>();
            if (scene.withToggles) e.CreateObject("KFGDPR").AddComponent<KFGDPR>();
        });
        // Each Load() adds a subscription. Tests that load twice and still expect a count of
        // exactly 1 rely on NewProcess() having dropped the earlier one, and on resetting
        // initialized_ themselves.
        KFTrackingAutorization::OnInitialized.Subscribe([this] { ++initialized_; });
        engine().LoadSceneNow(0);
    }

    // The end of the remote-config fetch, with this "GdprType".
    void Fetched(const std::string& gdprType = "0") {
        // The value goes in before the signal, so whatever reacts to ValuesFetched() can already
        // read "GdprType".
        KFRemoteConfig::SetValuesDictionary(KFValueTable{{"GdprType", gdprType}});
        KFRemoteConfig::ValuesFetched();
    }

    // Dereferenced without a check, so this and PanelShown() may be called only after Load().
    KFCustomGDPR& Custom() { return *engine().FindObjectOfType<KFCustomGDPR>(true); }
    bool PanelShown() { return Custom().GPDR->ActiveSelf(); }
    eng::ui::Button& ButtonOf(const char* name) {
        // The buttons sit below a panel that may be inactive, so the search has to include
        // inactive objects. The name must exist in the scene, as the result is dereferenced at
        // once.
        return *engine().FindIncludingInactive(name)->GetComponent<eng::ui::Button>();
    }
    // The saved consent keys, -1 for an absent one.
    static std::vector<int> Saved() {
        std::vector<int> out;
        for (const char* key : {"isGdrpAnswered", "hasGdprConsent", "hasAnalyticsConsent"}) {
            // The default of -9 is used only if a key exists but yields no number; it stands apart
            // from -1 for an absent key and from the real values 0 and 1.
            out.push_back(eng::Prefs::HasKey(key) ? eng::Prefs::GetInt(key, -9) : -1);
        }
        return out;
    }
    std::vector<eng::Json> ConsentOutbox() const {
        return Vendors::VendorOutbox::Read(dir_ / "outbox", "consent");
    }

    int initialized_ = 0;
};

TEST_F(ConsentTest, WhereTheLocationDecidesWhetherThePanelAsks) {
    struct Case {
        const char* name;
        std::optional<Location> where;  // nullopt: no look-up installed
        bool asks;
        const char* logged;
    };
    // The region counts only together with the country: {US ; CA} asks, {CH ; CA} does not. Codes
    // are compared case-sensitively, so "fr" is not France. A blank or missing location asks,
    // because not knowing where the player is must not pass for consent.
    const std::vector<Case> cases = {
        {"listed country", Location{"FR", "EU"}, true, "Localisation found : {FR ; EU}"},
        {"last listed", Location{"GB", "EU"}, true, "Localisation found : {GB ; EU}"},
        {"California", Location{"US", "CA"}, true, "Localisation found : {US ; CA}"},
        {"elsewhere in the US", Location{"US", "NY"}, false, "No need for GDPR"},
        {"region CA elsewhere", Location{"CH", "CA"}, false, "No need for GDPR"},
        {"lower-case code", Location{"fr", "EU"}, false, "No need for GDPR"},
        {"unknown", Location{}, true, "Couldn't retrieve localisation code !"},
        {"no look-up at all", std::nullopt, true, "Couldn't retrieve localisation code !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewProcess();
        initialized_ = 0;
        Load({.fixedLocation = c.where});
        Fetched();
        Frames(3);
        EXPECT_TRUE(LogMentions(c.logged));
        EXPECT_EQ(PanelShown(), c.asks);
        if (c.asks) {
            // Nothing is settled, saved or sent until the player answers.
            EXPECT_EQ(initialized_, 0);
            // The order is answered, consent, analytics. The first two keys are still absent while
            // the panel is open, whereas the analytics key already holds 1 on a fresh start.
            EXPECT_EQ(Saved(), (std::vector<int>{-1, -1, 1}));
        } else {
            EXPECT_EQ(initialized_, 1);
            // Where no question is needed, consent is saved as answered and given, so all three
            // keys read 1 without a click.
            EXPECT_EQ(Saved(), (std::vector<int>{1, 1, 1}));
        }
        // Holds in both branches: the default "GdprType" of "0" leads to the game's own panel, so
        // the vendor's outbox gets no row.
        EXPECT_TRUE(ConsentOutbox().empty());
    }
}

TEST_F(ConsentTest, EveryWayOutOfThePanelAcceptsAndIsSaved) {
    struct Case {
        const char* name;
        std::vector<const char*> clicks;
        bool settingsPageShown;  // after the clicks but the last
    };
    const std::vector<Case> cases = {
        {"accept", {"AgreeButton"}, false},
        {"play", {"PlayButton"}, false},
        {"settings page, then play", {"SettingsButton", "PlayButton"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewProcess();
        initialized_ = 0;
        Load({.fixedLocation = Location{"DE", "EU"}});
        Fetched();
        Frames(3);
        ASSERT_TRUE(PanelShown());
        EXPECT_TRUE(Custom().firstFrame->ActiveSelf());
        EXPECT_FALSE(Custom().secondFrame->ActiveSelf());
        // Clicks everything but the last button. Writing i + 1 < size() avoids the unsigned wrap
        // of size() - 1; with a single click the loop does not run, and the checks below see the
        // untouched first page.
        for (std::size_t i = 0; i + 1 < c.clicks.size(); ++i) ButtonOf(c.clicks[i]).Click();
        EXPECT_EQ(Custom().secondFrame->ActiveSelf(), c.settingsPageShown);
        EXPECT_EQ(Custom().firstFrame->ActiveSelf(), !c.settingsPageShown);
        // Opening the settings page is not an answer: consent stays open until the last click.
        EXPECT_EQ(initialized_, 0);
        ButtonOf(c.clicks.back()).Click();
        EXPECT_FALSE(PanelShown());
        EXPECT_EQ(initialized_, 1);
        EXPECT_EQ(Saved(), (std::vector<int>{1, 1, 1}));
        EXPECT_TRUE(KFTrackingAutorization::HasFullConsent());
        EXPECT_TRUE(LogMentions("[KF LM CUSTOM GDPR]    - Is GDPR Compliant ? : True"));
        EXPECT_TRUE(LogMentions("[KF TrackingAuthorization] Initialization succeded !"));

        // The next start (with the same saved keys) does not ask again.
        const std::vector<int> saved = Saved();
        NewProcess();
        eng::Prefs::SetInt("isGdrpAnswered", saved[0]);
        eng::Prefs::SetInt("hasGdprConsent", saved[1]);
        eng::Prefs::SetInt("hasAnalyticsConsent", saved[2]);
        initialized_ = 0;
        Load({.fixedLocation = Location{"DE", "EU"}});
        Fetched();
        Frames(3);
        EXPECT_FALSE(PanelShown());
        EXPECT_TRUE(LogMentions("GDPR already responded - Accepted : True"));
        EXPECT_EQ(initialized_, 1);
        // Removes the answer written for the second start, so that the next case begins as a
        // player who was never asked.
        eng::Prefs::Reset();
    }
}

TEST_F(ConsentTest, AFailedLookUpNeverOverwritesARefusalOrRecordsConsent) {
    // A player who refused before, starting offline.
    eng::Prefs::SetInt("isGdrpAnswered", 1);
    eng::Prefs::SetInt("hasGdprConsent", 0);
    eng::Prefs::SetInt("hasAnalyticsConsent", 0);
    Load({.fixedLocation = Location{}});
    Fetched();
    Frames(3);
    EXPECT_TRUE(PanelShown());
    // The earlier refusal stays as it was, the analytics 0 included, although a fresh start would
    // put 1 there. The panel is open again, but nothing changes until the player answers.
    EXPECT_EQ(Saved(), (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(initialized_, 0);
    // This message goes with the path that saves {1, 1, 1}, so its absence shows that an unknown
    // location did not take it.
    EXPECT_FALSE(LogMentions("No need for GDPR"));
}

TEST_F(ConsentTest, GdprTypeSelectsOneChildAndAnyOtherValueFallsBackToThePanel) {
    struct Case {
        const char* value;
        bool vendorForm;
        bool warnsOnPanel;
    };
    // Only "1" picks the vendor's form. "0" is the panel's own value and brings no warning; a
    // negative number, one too large for a 32-bit int, a fraction and a word all end at the panel,
    // with a warning.
    const std::vector<Case> cases = {
        {"0", false, false},          {"1", true, true},
        {"2", false, true},           {"-7", false, true},
        {"99999999999", false, true}, {"2.5", false, true},
        {"yes", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        NewProcess();
        initialized_ = 0;
        // Scripted for every case, so zero asks means that the form was not requested, not that it
        // had no answer ready.
        ConsentVendor::Script(ConsentVendor::Outcome::Answers(ConsentVendor::FullApproval));
        Load({.fixedLocation = Location{"IT", "EU"}, .withToggles = true});
        Fetched(c.value);
        Frames(3);
        EXPECT_EQ(ConsentVendor::Asks(), c.vendorForm ? 1 : 0);
        EXPECT_EQ(PanelShown(), !c.vendorForm);
        EXPECT_EQ(LogMentions("[KF LM CUSTOM GDPR] Remote config set to"), c.warnsOnPanel);
        // The toggle panel is never the one chosen.
        EXPECT_TRUE(LogMentions("[KF LM GDPR] Remote config set to"));
        // The vendor's form settles by itself through the scripted answer, while the panel needs a
        // click. After that both routes must give one report and the same saved keys.
        if (!c.vendorForm) ButtonOf("AgreeButton").Click();
        Frames(2);
        EXPECT_EQ(initialized_, 1);
        EXPECT_EQ(Saved(), (std::vector<int>{1, 1, 1}));
    }
}

TEST_F(ConsentTest, TheVendorFormsAnswersAreConsentOnlyWhenClearlyGiven) {
    struct Case {
        const char* name;
        ConsentVendor::Outcome outcome;
        bool consent;
    };
    // Consent needs an explicit yes: FullApproval or SaleAllowed. A partial or missing answer, a
    // value the enum does not know (42) and an error all count as no.
    const std::vector<Case> cases = {
        {"FullApproval", ConsentVendor::Outcome::Answers(ConsentVendor::FullApproval), true},
        {"SaleAllowed", ConsentVendor::Outcome::Answers(ConsentVendor::SaleAllowed), true},
        {"PartialApproval", ConsentVendor::Outcome::Answers(ConsentVendor::PartialApproval), false},
        {"Refusal", ConsentVendor::Outcome::Answers(ConsentVendor::Refusal), false},
        {"SaleDenied", ConsentVendor::Outcome::Answers(ConsentVendor::SaleDenied), false},
        {"NoAnswer", ConsentVendor::Outcome::Answers(ConsentVendor::NoAnswer), false},
        {"unknown value", ConsentVendor::Outcome::Answers(42), false},
        {"error", ConsentVendor::Outcome::Fails(7, "form unavailable"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewProcess();
        // A folder for each case keeps rows of earlier cases out of the count, which must go from
        // none to exactly one.
        Vendors::VendorOutbox::SetFolder(dir_ / ("outbox-" + std::string(c.name)));
        initialized_ = 0;
        ConsentVendor::Script(c.outcome);
        Load({.fixedLocation = Location{"ES", "EU"}});
        Fetched("1");
        // Checked before any frame has run: Fetched() may start the form but must neither settle
        // consent nor write a row, because the answer comes later.
        EXPECT_EQ(initialized_, 0);
        EXPECT_TRUE(Vendors::VendorOutbox::Read(dir_ / ("outbox-" + std::string(c.name)), "consent")
                        .empty());
        Frames(3);
        EXPECT_EQ(initialized_, 1);
        // The question counts as answered even after a refusal or an error, so start-up can go on;
        // only the middle value follows the answer. Refusal gives {1, 0, 1}, FullApproval {1, 1,
        // 1}.
        EXPECT_EQ(Saved(), (std::vector<int>{1, c.consent ? 1 : 0, 1}));
        const auto rows =
            Vendors::VendorOutbox::Read(dir_ / ("outbox-" + std::string(c.name)), "consent");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0]["kind"], c.outcome.failed ? "error" : "answer");
        if (!c.outcome.failed) {
            EXPECT_EQ(KFTrackingAutorization::TcfV2String(), ConsentVendor::TcfV2String());
            EXPECT_TRUE(LogMentions("[KF Ogury GDPR] GDPR Answer = " +
                                    ConsentVendor::AnswerName(c.outcome.answer)));
        } else {
            EXPECT_TRUE(LogMentions("[KF Ogury GDPR] Error : 7 - form unavailable"));
        }
        // The scene built in Load() has no object of this name, so finding it shows that the
        // vendor path created it.
        EXPECT_NE(engine().FindIncludingInactive("OguryCallbacks"), nullptr);
    }
}

TEST_F(ConsentTest, ARefusingPlayerIsAskedAgainAndTheEditOrTheAskAnswerSettlesIt) {
    struct Case {
        const char* name;
        bool editAvailable;
        int edits;
        bool consent;
    };
    // Ask answers Refusal, the edit form FullApproval.
    const std::vector<Case> cases = {
        {"edit offered", true, 1, true},
        {"edit not offered", false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewProcess();
        initialized_ = 0;
        eng::Prefs::SetInt("isGdrpAnswered", 1);
        eng::Prefs::SetInt("hasGdprConsent", 0);
        // The outcomes are used in the order they are scripted: the first goes to the ask, the
        // second to the edit form. Swapped, the ask itself would approve and the case would prove
        // nothing. Without an edit form the second stays unused and the refusal stands.
        ConsentVendor::Script(ConsentVendor::Outcome::Answers(ConsentVendor::Refusal));
        ConsentVendor::Script(ConsentVendor::Outcome::Answers(ConsentVendor::FullApproval));
        ConsentVendor::SetEditAvailable(c.editAvailable);
        Load({.fixedLocation = Location{"PL", "EU"}});
        Fetched("1");
        // Two forms may answer one after the other here, so this runs more frames than the tests
        // with a single form.
        Frames(6);
        EXPECT_EQ(ConsentVendor::Asks(), 1);
        EXPECT_EQ(ConsentVendor::Edits(), c.edits);
        EXPECT_EQ(LogMentions("[KF Ogury GDPR] Edit called"), c.editAvailable);
        EXPECT_EQ(initialized_, 1);
        EXPECT_EQ(eng::Prefs::GetInt("hasGdprConsent", -1), c.consent ? 1 : 0);
        eng::Prefs::Reset();
    }
}

TEST_F(ConsentTest, ARefusedTrackingPromptSkipsTheLocationAndStillEnds) {
    Load({.fixedLocation = Location{"FR", "EU"}});
    // Comes after Load(), to drop what the scene's components subscribed, and before Fetched(), so
    // that the refusal below is the only answer the chain can get.
    KFTrackingAutorization::ATTInitialisation.Clear();
    KFTrackingAutorization::ATTInitialisation.Subscribe(
        [] { KFTrackingAutorization::AttInitialized(false); });
    Fetched();
    Frames(2);
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(initialized_, 1);
    // Answered, refused, analytics untouched. France would normally open the panel, so a hidden
    // panel together with these values shows that the location played no part.
    EXPECT_EQ(Saved(), (std::vector<int>{1, 0, 1}));
}

TEST_F(ConsentTest, TheLookUpAsksTheServiceAndAnEuAnswerShowsThePanel) {
    GeoServer geo;
    WriteServiceSettings(sdk_test::LoopbackUrl(geo.Port()));
    Load(RealLookup());
    Fetched();
    // The answer crosses a real socket and takes an unknown number of frames, so this steps until
    // the panel shows instead of running a fixed count.
    ASSERT_TRUE(StepUntil([&] { return PanelShown(); }));
    EXPECT_EQ(geo.Requests(), 1);
    EXPECT_TRUE(LogMentions("[KF TrackingAuthorization] Localisation found : {FR ; EU}"));
    EXPECT_EQ(KFTrackingAutorization::location()->regionCode, "EU");
    ButtonOf("AgreeButton").Click();
    EXPECT_EQ(initialized_, 1);

    // A non-listed answer settles consent without a prompt.
    NewProcess();
    initialized_ = 0;
    // JP is not a listed country, and the additional "extra" array must be ignored rather than
    // make the answer invalid.
    geo.Answer(R"({"countryCode":"JP","region":"AS","extra":[1,2]})");
    WriteServiceSettings(sdk_test::LoopbackUrl(geo.Port()));
    Load(RealLookup());
    Fetched();
    ASSERT_TRUE(StepUntil([&] { return initialized_ > 0; }));
    EXPECT_FALSE(PanelShown());
    EXPECT_TRUE(LogMentions("No need for GDPR"));
}

TEST_F(ConsentTest, BadGeoAnswersAreAnUnknownLocationThatAsks) {
    GeoServer geo;
    struct Case {
        const char* name;
        std::string body;
        int status;
        const char* why;
    };
    // Several bodies hold a usable FR answer with one thing wrong, such as the array around it or
    // the 500 status, so that flaw alone must cause the refusal. "deep" is well-formed JSON,
    // refused for its 100 nested arrays. For "huge" the empty reason leaves just the common prefix
    // to be checked.
    const std::vector<Case> cases = {
        {"html page", "<html><body>Sign in to the Wi-Fi</body></html>", 200, "not JSON"},
        {"truncated", R"({"countryCode":"F)", 200, "not JSON"},
        {"array", R"([{"countryCode":"FR","region":"EU"}])", 200, "not a JSON object"},
        {"no region", R"({"countryCode":"FR"})", 200, "\"region\""},
        {"number code", R"({"countryCode":250,"region":"EU"})", 200, "\"countryCode\""},
        {"three letters", R"({"countryCode":"FRA","region":"EU"})", 200, "two upper-case"},
        {"deep", std::string(100, '[') + std::string(100, ']'), 200, "not JSON"},
        {"huge", R"({"countryCode":"FR","region":")" + std::string(20000, 'x') + R"("})", 200, ""},
        {"server error", R"({"countryCode":"FR","region":"EU"})", 500, "500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewProcess();
        initialized_ = 0;
        geo.Answer(c.body, c.status);
        WriteServiceSettings(sdk_test::LoopbackUrl(geo.Port()));
        Load(RealLookup());
        Fetched();
        ASSERT_TRUE(StepUntil([&] { return PanelShown(); }));
        EXPECT_TRUE(ErrorMentions({"An error happened when trying to get country code : ", c.why}));
        EXPECT_TRUE(LogMentions("Couldn't retrieve localisation code !"));
        EXPECT_EQ(initialized_, 0);
        // The body is never quoted in the log.
        EXPECT_FALSE(LogMentions("Wi-Fi"));
    }
}

TEST_F(ConsentTest, AnUnreachableOrSilentServiceAnswersOnceWithinTheTimeOut) {
    sdk_test::SilentPort silent;
    // Three ways to get no answer: a port from ClosedPort(), the SilentPort, and an empty entry
    // for which no service settings are written.
    const std::vector<std::string> urls = {sdk_test::LoopbackUrl(ClosedPort()),
                                           sdk_test::LoopbackUrl(silent.Port()), ""};
    for (const auto& url : urls) {
        SCOPED_TRACE(url);
        NewProcess();
        if (!url.empty()) WriteServiceSettings(url, sdk_test::kTestKey, 0.5);
        const auto began = std::chrono::steady_clock::now();
        Load(RealLookup());
        Fetched();
        ASSERT_TRUE(StepUntil([&] { return PanelShown(); }));
        // Measured on the steady clock, which changes to the system time do not affect. The limit
        // is generous; it is there to catch a look-up that waits without end.
        EXPECT_LT(std::chrono::steady_clock::now() - began, 5s);
        // Runs on after the panel is up, so that a late second answer for the same look-up would
        // be logged and push the counts below past 1.
        Frames(5);
        EXPECT_EQ(CountMentions("An error happened when trying to get country code"), 1);
        EXPECT_EQ(CountMentions("Couldn't retrieve localisation code !"), 1);
    }
}

// Needs no engine or fixture, because the check works on the text of the address alone.
TEST(LocalisationAddressTest, OnlyHttpsOrPlainHttpToThisMachine) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {"https://geo.example.com/v1/geo", true},
        {"HTTPS://geo.example.com", true},
        {"http://127.0.0.1:8080/v1/geo", true},
        {"http://localhost/v1/geo", true},
        {"http://[::1]:9000/v1/geo", true},
        {"http://geo.example.com/v1/geo", false},
        {"http://127.0.0.1@evil.example/", false},
        {"http://127.0.0.1.evil.example/", false},
        {"ftp://127.0.0.1/", false},
        {"127.0.0.1:80/v1/geo", false},
    };
    for (const auto& c : cases) {
        // AddressProblem() returns a description of what is wrong, and an empty one means the
        // address is accepted.
        EXPECT_EQ(LocalisationUtils::AddressProblem(c.url).empty(), c.allowed) << c.url;
    }
}

}  // namespace
