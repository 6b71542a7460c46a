// The loading scene's consent panels answer taps where a player sees their buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/consent_ui.h"
#include "engine/base/main_thread.h"
#include "engine/ui/rect_transform.h"
#include "scene_fixture.h"
#include "sdk/KFCustomGDPR.h"
#include "sdk/KFGDPR.h"
#include "sdk/KFNativeATT.h"
#include "sdk/KFRemoteConfig.h"
#include "sdk/KFTrackingAutorization.h"
#include "sdk/KFTrackingAutorizationManager.h"

namespace {

namespace tracking = KiteflySdk::TrackingAutorization;

// Builds a small scene with just the consent objects and their panels, then taps at screen
// positions so that layout and hit testing are covered along with the button handlers. Each test
// calls Load once and then follows its own path through the panels.
class ConsentPanelsTest : public GameSceneTest {
protected:
    static constexpr int kScene = 40;

    void Load() {
        engine.RegisterScene(kScene, "Consent", [](eng::Engine& e) {
            e.CreateObject("KFTrackingAutorizationManager")
                .AddComponent<tracking::KFTrackingAutorizationManager>()
                .SetLocationLookup([](tracking::KFTrackingAutorizationManager::LocationAnswer a) {
                    // The answer is posted to the main thread instead of being given inside the
                    // call, so the manager has to cope with a location that arrives later, as a
                    // real lookup's would.
                    eng::MainThread::Post([a] { a(tracking::Location{"NL", "EU"}); });
                });
            e.CreateObject("KFNativeATT").AddComponent<tracking::KFNativeATT>();
            auto& custom = e.CreateObject("KFCustomGDPR").AddComponent<tracking::KFCustomGDPR>();
            auto& toggles = e.CreateObject("KFGDPR").AddComponent<tracking::KFGDPR>();
            content::AttachConsentPanels(content::BuildConsentPanels(e), &custom, &toggles);
        });
        // Subscribed before the scene loads, so that an early initialisation would be counted too
        // and would fail the zero check in WayOut.
        tracking::KFTrackingAutorization::OnInitialized.Subscribe([this] { ++initialized_; });
        engine.LoadSceneNow(kScene);
        KiteflySdk::RemoteConfig::KFRemoteConfig::SetValuesDictionary(
            KiteflySdk::KFValueTable{{"GdprType", "0"}});
        // The values are put in place before they are announced as fetched, since listeners may
        // read them at once. The three frames that follow let the posted location and the panels
        // settle.
        KiteflySdk::RemoteConfig::KFRemoteConfig::ValuesFetched();
        Frames(3);
    }
    bool Shown(const char* name) {
        auto* o = engine.FindIncludingInactive(name);
        return o && o->ActiveInHierarchy();
    }
    void TapOn(const char* name) {
        auto* o = engine.FindIncludingInactive(name);
        ASSERT_NE(o, nullptr) << name;
        Tap(o->GetComponent<eng::ui::RectTransform>()->ScreenCenter());
    }

    void WayOut(const std::vector<const char*>& taps);

    int initialized_ = 0;
};

// Each way out: the taps in order, on one fresh start.
void ConsentPanelsTest::WayOut(const std::vector<const char*>& taps) {
    Load();
    ASSERT_TRUE(Shown("GPDR"));
    EXPECT_TRUE(Shown("FirstFrame"));
    EXPECT_FALSE(Shown("SecondFrame"));
    for (std::size_t i = 0; i + 1 < taps.size(); ++i) {
        TapOn(taps[i]);
        EXPECT_TRUE(Shown("SecondFrame"));
        EXPECT_FALSE(Shown("FirstFrame"));
    }
    // Moving between pages must not count as an answer, so nothing is initialised or saved until
    // the final tap.
    EXPECT_EQ(initialized_, 0);
    EXPECT_FALSE(eng::Prefs::HasKey("isGdrpAnswered"));
    TapOn(taps.back());
    EXPECT_FALSE(Shown("GPDR"));
    EXPECT_EQ(initialized_, 1);
    // The default of -1 tells a key that was not written from one saved as 0.
    EXPECT_EQ(eng::Prefs::GetInt("isGdrpAnswered", -1), 1);
    EXPECT_EQ(eng::Prefs::GetInt("hasGdprConsent", -1), 1);
    EXPECT_EQ(eng::Prefs::GetInt("hasAnalyticsConsent", -1), 1);
}

TEST_F(ConsentPanelsTest, AcceptIsATapThatSavesTheAnswer) { WayOut({"AgreeButton"}); }
TEST_F(ConsentPanelsTest, PlayIsATapThatSavesTheAnswer) { WayOut({"PlayButton"}); }
TEST_F(ConsentPanelsTest, TheSettingsPageLeadsOutToo) {
    WayOut({"SettingsButton", "SettingsPlayButton"});
}

TEST_F(ConsentPanelsTest, TheTogglePanelAcceptsOnlyWithAllThreeSwitchesOn) {
    Load();
    TapOn("AgreeButton");  // the chain is settled; the toggle panel is shown on its own here
    auto* toggles = engine.FindObjectOfType<tracking::KFGDPR>(true);
    toggles->ShowGDPR();
    Frames(1);
    auto* play = Find<eng::ui::Button>("TogglePlayButton");
    ASSERT_NE(play, nullptr);
    EXPECT_FALSE(play->interactable);
    const char* boxes[] = {"Toggle1", "Toggle2", "Toggle3"};
    for (const char* row : boxes) {
        auto* o = engine.FindIncludingInactive(row);
        // The switch is the row's first child, so the tap aims at its centre and not at the centre
        // of the whole row.
        Tap(o->transform()
                .Child(0)
                ->gameObject()
                .GetComponent<eng::ui::RectTransform>()
                ->ScreenCenter());
    }
    EXPECT_EQ(toggles->activeButton, 3);
    EXPECT_TRUE(play->interactable);
    // Switching one box back off must disable the button again, so it has to follow the current
    // state and not merely the fact that three taps were made.
    auto* o = engine.FindIncludingInactive("Toggle2");
    Tap(o->transform()
            .Child(0)
            ->gameObject()
            .GetComponent<eng::ui::RectTransform>()
            ->ScreenCenter());
    EXPECT_FALSE(play->interactable);
    TapOn("TogglePlayButton");
    EXPECT_TRUE(Shown("ToggleGPDR"));  // not usable: nothing happens
}

}  // namespace
