// Gems earned while away, over app starts on one saved store: the moment the app went to the
// background or quit is saved, and the first game scene after a start offers 10 gems per whole
// minute since then, at most 2000, in the "WELCOME BACK!" popup.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "content/scenes.h"
#include "engine/base/log.h"
#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/platform/prefs.h"
#include "engine/platform/text_format.h"
#include "engine/platform/wall_clock.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/economy/Collectables.h"
#include "game/economy/GemManager.h"
#include "game/economy/Offline.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelPattern.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using eng::Prefs;

constexpr float kFrame = 1.0f / 30.0f;
const eng::WallClock::TimePoint kT0 = *eng::WallClock::ParseIso8601("2026-12-23T10:00:00Z");

// Each StartApp is a new process on the same SQLite store: the running app quits first (as
// closing the window does), the statics are reset, the store is opened again, and the game
// scene is entered fresh, as the loading scene hands it over.
class OfflineTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("torus-offline-test-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        QuitApp();
        eng::ResetProcessState();
        fs::remove_all(dir_);
    }

    void QuitApp() {
        if (!engine_) return;
        engine_->Quit();
        engine_.reset();
    }
    void StartApp(eng::WallClock::TimePoint now) {
        QuitApp();
        eng::ResetProcessState();
        Prefs::Install(eng::KeyValueStore::OpenFile(dir_ / "prefs.db"));
        eng::WallClock::SetFixed(now);
        Prefs::SetInt("_last_scene_", 0);  // what the loading scene saves as it hands over
        engine_ = std::make_unique<eng::Engine>();
        content::SetUpEngine(*engine_);
        engine_->random().Seed(7);
        engine_->LoadSceneNow(content::kPlaygroundScene);
        engine_->Step(kFrame);
    }
    // A first run, quit at once: "Last_Login" holds the quit moment.
    void InstallAndQuitAt(eng::WallClock::TimePoint at) {
        StartApp(at);
        QuitApp();
    }
    void FreshStore() {
        QuitApp();
        eng::ResetProcessState();  // closes the store file
        for (const char* f : {"prefs.db", "prefs.db-wal", "prefs.db-shm"}) fs::remove(dir_ / f);
    }
    void Frames(int n) { engine_->RunFrames(n, kFrame); }
    void Tap(glm::vec2 at) {
        engine_->input().InjectTouch(0, eng::TouchPhase::Began, at);
        engine_->Step(kFrame);
        engine_->input().InjectTouch(0, eng::TouchPhase::Ended, at);
        engine_->Step(kFrame);
    }
    glm::vec2 Middle() const {
        return {engine_->screen().Width() / 2.0f, engine_->screen().Height() / 2.0f};
    }
    Offline& Popup() { return *GameManager::Offline; }
    eng::ui::Text& TextOf(const char* path) {
        return *engine_->FindIncludingInactive(path)->GetComponent<eng::ui::Text>();
    }
    static std::string General(eng::WallClock::TimePoint t) {
        return eng::FormatGeneral(eng::FromUnixSeconds(
            std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count()));
    }

    fs::path dir_;
    std::unique_ptr<eng::Engine> engine_;
};

TEST_F(OfflineTest, AFreshInstallOffersNothingAndItsQuitMomentIsSaved) {
    // A moment left by an older version is forgotten on the first run.
    {
        Prefs::Install(eng::KeyValueStore::OpenFile(dir_ / "prefs.db"));
        Prefs::SetString("Last_Login", General(kT0 - 5h));
        Prefs::Store().Flush();
    }
    StartApp(kT0);
    EXPECT_FALSE(Popup().Shown());
    EXPECT_EQ(Popup().Earn(), 0);
    EXPECT_EQ(Prefs::GetString("Last_Login"), "nothing");
    EXPECT_EQ(Prefs::GetInt("NewOffline"), 1);
    EXPECT_EQ(Prefs::GetInt("_last_scene_"), 1);
    EXPECT_EQ(TextOf("EndCanvas/Popup/PopupCard/DateTxt").text, "12/23/2026 10:00:00");

    eng::WallClock::SetFixed(kT0 + 90s);
    QuitApp();
    StartApp(kT0 + 90s);  // reads the saved store
    EXPECT_EQ(Prefs::GetString("Last_Login"), "12/23/2026 10:01:30");
    EXPECT_FALSE(Popup().Shown());
}

TEST_F(OfflineTest, TheOfferIsTenGemsAWholeMinuteUpTo2000AndOnlyAbove20IsShown) {
    const struct {
        const char* what;
        std::chrono::seconds away;
        int earn;
        bool shown;
    } cases[] = {
        {"2 minutes", 2min, 20, false},
        {"just under 3 minutes", 3min - 1s, 20, false},
        {"3 minutes", 3min, 30, true},
        {"19 and a half minutes", 19min + 30s, 190, true},
        {"200 minutes", 200min, 2000, true},
        {"5 hours", 5h, 2000, true},
        {"ten years", 87600h, 2000, true},
        {"no time", 0s, 0, false},
        {"clock turned back an hour", -1h, -600, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FreshStore();
        InstallAndQuitAt(kT0);
        StartApp(kT0 + c.away);
        EXPECT_EQ(Popup().Earn(), c.earn);
        EXPECT_EQ(Popup().Shown(), c.shown);
        for (const char* part : {"Dimed", "PopupShadow", "PopupCard"}) {
            const std::string p = std::string("EndCanvas/Popup/") + part;
            EXPECT_EQ(engine_->FindIncludingInactive(p)->ActiveSelf(), c.shown) << part;
        }
        // No payout without the collect button: the moment stays for the next start.
        EXPECT_EQ(Prefs::GetString("Last_Login"), "12/23/2026 10:00:00");
        if (!c.shown) continue;
        const std::string gems = std::to_string(c.earn);
        for (const auto& [path, text] : {std::pair{"PopupCard/Title", "WELCOME BACK!"},
                                         {"PopupCard/Phrase", "While you are away"},
                                         {"PopupCard/GemPlate/Gems", gems.c_str()}}) {
            const std::string p = std::string("EndCanvas/Popup/") + path;
            EXPECT_EQ(TextOf(p.c_str()).text, text);
            EXPECT_EQ(TextOf((p + "/Face").c_str()).text, text);  // its shadow copy
        }
    }
}

TEST_F(OfflineTest, CollectingPaysOnceThenTheTimeAwayStartsAtTheNextQuit) {
    InstallAndQuitAt(kT0);
    StartApp(kT0 + 10min);
    ASSERT_TRUE(Popup().Shown());
    // A tap on the backdrop is a tap on the popup: the level does not start under it.
    Tap({60, 900});
    EXPECT_FALSE(GameManager::Start);
    EXPECT_TRUE(Popup().Shown());
    // The collect button covers the middle of the screen, where a start tap would land.
    Tap(Middle());
    EXPECT_FALSE(GameManager::Start);
    EXPECT_FALSE(Popup().Shown());
    EXPECT_EQ(Prefs::GetString("Last_Login"), "nothing");
    auto* burst = GameManager::CollectablesScr->gameObject().GetComponentInChildren<GemManager>();
    ASSERT_NE(burst, nullptr);
    for (int i = 0; i < 120 && !burst->Over(); ++i) Frames(1);
    EXPECT_EQ(GameManager::CollectablesScr->GetGems(), 50 + 100);
    EXPECT_EQ(Prefs::GetInt("Collectables"), 150);
    // Collecting again pays nothing more.
    Popup().Earned();
    Frames(60);
    EXPECT_EQ(Prefs::GetInt("Collectables"), 150);

    // Quit at once; the next start counts from that quit.
    eng::WallClock::SetFixed(kT0 + 11min);
    QuitApp();
    StartApp(kT0 + 15min);
    EXPECT_TRUE(Popup().Shown());
    EXPECT_EQ(Popup().Earn(), 40);
    EXPECT_EQ(Prefs::GetInt("Collectables"), 150);
}

TEST_F(OfflineTest, AnOfferLeftUncollectedKeepsItsMomentAcrossAQuit) {
    InstallAndQuitAt(kT0);
    StartApp(kT0 + 5min);
    EXPECT_EQ(Popup().Earn(), 50);
    eng::WallClock::SetFixed(kT0 + 6min);
    QuitApp();
    StartApp(kT0 + 10min);
    EXPECT_EQ(Popup().Earn(), 100);
}

TEST_F(OfflineTest, ThePopupComesOncePerAppStartNotOnReloadsOrAReturnFromTheBackground) {
    InstallAndQuitAt(kT0);
    StartApp(kT0 + 10min);
    ASSERT_TRUE(Popup().Shown());
    EXPECT_EQ(Popup().closed, 0);

    // A reload of the level and one back to the home screen, later on the clock.
    eng::WallClock::SetFixed(kT0 + 20min);
    GameManager::Reload();
    Frames(2);
    EXPECT_FALSE(Popup().Shown());
    engine_->FindObjectOfType<LevelPattern>()->ReloadHome();
    Frames(2);
    EXPECT_FALSE(Popup().Shown());
    EXPECT_EQ(Popup().Earn(), 0);

    // To the background and back: the moment is saved, nothing is offered until a start.
    engine_->SendApplicationPause(true);
    EXPECT_EQ(Prefs::GetString("Last_Login"), "12/23/2026 10:20:00");
    eng::WallClock::SetFixed(kT0 + 50min);
    engine_->SendApplicationPause(false);
    Frames(2);
    EXPECT_FALSE(Popup().Shown());
    EXPECT_EQ(Prefs::GetString("Last_Login"), "12/23/2026 10:20:00");

    // Killed in the background: the next start pays from the moment it left.
    engine_.reset();
    StartApp(kT0 + 50min);
    EXPECT_TRUE(Popup().Shown());
    EXPECT_EQ(Popup().Earn(), 300);
}

TEST_F(OfflineTest, AStartedLevelIsNotInterrupted) {
    InstallAndQuitAt(kT0);
    StartApp(kT0 + 10min);
    Popup().Close();
    GameManager::Start = true;
    Popup().AppearPopup();
    EXPECT_FALSE(Popup().Shown());
}

TEST_F(OfflineTest, AnUnreadableSavedMomentOffersNothingAndTheSceneCarriesOn) {
    const struct {
        const char* what;
        void (*save)();
    } cases[] = {
        {"garbage", [] { Prefs::SetString("Last_Login", "yesterday-ish"); }},
        {"impossible date", [] { Prefs::SetString("Last_Login", "02/30/2026 10:00:00"); }},
        {"empty", [] { Prefs::SetString("Last_Login", ""); }},
        {"an integer", [] { Prefs::SetInt("Last_Login", 12); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FreshStore();
        InstallAndQuitAt(kT0);
        Prefs::Install(eng::KeyValueStore::OpenFile(dir_ / "prefs.db"));
        c.save();
        Prefs::Store().Flush();
        StartApp(kT0 + 1h);
        EXPECT_FALSE(Popup().Shown());
        EXPECT_EQ(Popup().Earn(), 0);
        EXPECT_EQ(Prefs::GetString("Last_Login"), "nothing");
        EXPECT_EQ(Prefs::GetInt("_last_scene_"), 1);
        bool warned = false;
        for (const auto& e : eng::Log::Entries())
            warned = warned || e.text.find("\"Last_Login\"") != std::string::npos;
        EXPECT_TRUE(warned);
        // The scene is alive: a tap in the middle starts the level.
        Tap(Middle());
        EXPECT_TRUE(GameManager::Start);
        // And the next quit saves its moment again.
        eng::WallClock::SetFixed(kT0 + 2h);
        QuitApp();
        StartApp(kT0 + 2h + 4min);
        EXPECT_EQ(Popup().Earn(), 40);
    }
}

}  // namespace
