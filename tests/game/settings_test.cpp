// The sound and vibration settings: what a first launch stores, the switches of the home
// screen's settings menu and what they govern (every haptic tap, every sound), their survival
// across a restart, the haptic buttons, the check buttons that wait for three toggles, and the
// menu itself, which opens and closes without ever starting the level underneath.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/scenes.h"
#include "engine/audio/audio.h"
#include "engine/base/log.h"
#include "engine/platform/haptics.h"
#include "engine/platform/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/toggle.h"
#include "game/ads/GorskAds.h"
#include "game/flow/GameManager.h"
#include "game/settings/BtnTaptic.h"
#include "game/settings/ButtonExtension.h"
#include "game/settings/SettingsMenu.h"
#include "game/settings/SettingsScript.h"
#include "game/settings/ToggleCheck.h"
#include "game/settings/ToggleScript.h"
#include "game/settings/TogglesCheck.h"
#include "scene_fixture.h"

namespace {

using eng::Prefs;

class SettingsTest : public GameSceneTest {
protected:
    // A press and release on an element, through the event system, as a finger would.
    void Press(const char* name) {
        auto* o = engine.FindIncludingInactive(name);
        ASSERT_NE(o, nullptr) << name;
        ASSERT_TRUE(o->ActiveInHierarchy()) << name << " is hidden";
        Tap(o->GetComponent<eng::ui::RectTransform>()->ScreenCenter());
    }
    void OpenMenu() {
        Press("BtnSettings");
        Frames(10);
        ASSERT_TRUE(Menu().IsExpanded());
    }
    SettingsMenu& Menu() { return *Find<SettingsMenu>("SettingsMenu"); }
    ToggleScript& Vibration() { return *Find<ToggleScript>("VibrationToggle"); }
    ToggleScript& Sound() { return *Find<ToggleScript>("SoundToggle"); }
    static std::string Track(ToggleScript& t) {
        return t.gameObject().GetComponent<eng::ui::Image>()->sprite;
    }
    // The switch shows `on`: its track sprite, and its knob at rest on its side.
    static void ExpectShows(ToggleScript& t, bool on) {
        EXPECT_EQ(t.IsOn(), on);
        EXPECT_EQ(Track(t), on ? "ToggleOn" : "ToggleOff");
        EXPECT_FLOAT_EQ(t.KnobX(), on ? t.OnX() : -t.OnX());
    }
    // A new process on the same saved store: the switches and the sound are back to their
    // defaults until the scene set-up applies what was saved.
    void Restart() {
        eng::Haptics::Reset();
        eng::Audio::Reset();
        Boot();
    }
};

TEST_F(SettingsTest, AFirstLaunchStoresBothSettingsOn) {
    Boot();
    for (const char* key : {"Vibrate", "Vibration", "Son", "Sound"}) {
        EXPECT_EQ(Prefs::GetInt(key, -1), 1) << key;
    }
    EXPECT_TRUE(eng::Haptics::Enabled());
    EXPECT_TRUE(eng::Audio::Enabled());
    ExpectShows(Vibration(), true);
    ExpectShows(Sound(), true);
    EXPECT_GT(Vibration().OnX(), 0.0f);  // the knob has two distinct places
}

TEST_F(SettingsTest, TheSwitchesAreSavedAndSurviveARestart) {
    Boot();
    OpenMenu();
    Press("VibrationToggle");
    Press("SoundToggle");
    Frames(5);  // the knobs slide over 0.1 s
    EXPECT_EQ(Prefs::GetInt("Vibration", -1), 0);
    EXPECT_EQ(Prefs::GetInt("Sound", -1), 0);
    EXPECT_FALSE(eng::Haptics::Enabled());
    EXPECT_FALSE(eng::Audio::Enabled());
    ExpectShows(Vibration(), false);
    ExpectShows(Sound(), false);

    Restart();
    EXPECT_FALSE(eng::Haptics::Enabled());
    EXPECT_FALSE(eng::Audio::Enabled());
    ExpectShows(Vibration(), false);
    ExpectShows(Sound(), false);
    EXPECT_EQ(Prefs::GetInt("Vibrate"), 1);
    EXPECT_EQ(Prefs::GetInt("Son"), 1);

    // Back on, and on again after the next restart.
    OpenMenu();
    Press("SoundToggle");
    Frames(5);
    Restart();
    EXPECT_FALSE(eng::Haptics::Enabled());
    EXPECT_TRUE(eng::Audio::Enabled());
    ExpectShows(Vibration(), false);
    ExpectShows(Sound(), true);
}

TEST_F(SettingsTest, SwitchingVibrationOnTapsOnceAndSwitchingItOffNever) {
    Boot();
    OpenMenu();
    const int before = eng::Haptics::MediumCount();
    Press("VibrationToggle");
    EXPECT_EQ(eng::Haptics::MediumCount(), before);
    Press("VibrationToggle");
    EXPECT_EQ(eng::Haptics::MediumCount(), before + 1);
    EXPECT_TRUE(eng::Haptics::Enabled());
    // The sound switch never taps.
    Press("SoundToggle");
    Press("SoundToggle");
    EXPECT_EQ(eng::Haptics::MediumCount(), before + 1);
    EXPECT_EQ(eng::Haptics::LightCount(), 0);
}

// A race with the autopilot under each saved setting: switched off, vibration gives no haptic
// tap at all and sound starts no sound at all, while the other setting works as usual.
TEST_F(SettingsTest, ASettingSwitchedOffSilencesAWholeRace) {
    struct Case {
        bool vibration;
        bool sound;
    };
    for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(testing::Message() << "vibration " << c.vibration << ", sound " << c.sound);
        eng::ResetProcessState();
        Prefs::SetInt("Vibrate", 1);
        Prefs::SetInt("Vibration", c.vibration ? 1 : 0);
        Prefs::SetInt("Son", 1);
        Prefs::SetInt("Sound", c.sound ? 1 : 0);
        engine.random().Seed(5);
        engine.LoadSceneNow(content::kGameScene);
        engine.Step(kFrame);
        content::AttachAutopilot(engine);
        Frames(20 * 30);
        const int taps = eng::Haptics::LightCount() + eng::Haptics::MediumCount();
        if (c.vibration) {
            EXPECT_GT(taps, 0);
        } else {
            EXPECT_EQ(taps, 0);
        }
        if (c.sound) {
            EXPECT_FALSE(eng::Audio::Started().empty());
        } else {
            EXPECT_TRUE(eng::Audio::Started().empty())
                << eng::Audio::Started().size() << " started, first " << eng::Audio::Started()[0];
        }
    }
}

TEST_F(SettingsTest, TheMenuOpensAndClosesBetweenItsHeightsAndNeverStartsTheLevel) {
    Boot();
    SettingsMenu& menu = Menu();
    auto* panel = engine.FindIncludingInactive("SettingsPanel");
    auto* backdrop = engine.FindIncludingInactive("SettingsBackdrop");
    EXPECT_FLOAT_EQ(menu.Height(), menu.lown);
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_FALSE(backdrop->ActiveSelf());

    Press("BtnSettings");
    EXPECT_TRUE(panel->ActiveSelf());
    Frames(10);
    EXPECT_FLOAT_EQ(menu.Height(), menu.high);
    EXPECT_TRUE(backdrop->ActiveSelf());
    // The open menu is drawn over everything else on the home screen.
    auto* root = engine.FindIncludingInactive("Settings");
    EXPECT_EQ(root->transform().SiblingIndex(),
              static_cast<int>(root->Parent()->transform().Children().size()) - 1);

    // Its entries only log their names; presses on the panel stay in it.
    ASSERT_EQ(menu.Items().size(), 3u);
    for (const char* entry : {"Music", "Sounds", "Vibration"}) {
        Press(entry);
        EXPECT_TRUE(eng::Log::Contains(entry, eng::LogLevel::Info)) << entry;
    }
    Tap(panel->GetComponent<eng::ui::RectTransform>()->ScreenCenter());
    EXPECT_TRUE(menu.IsExpanded());

    // A press beside the panel, in the band where a press starts the level, closes the menu.
    Tap({engine.screen().Width() * 0.2f, engine.screen().Height() * 0.5f});
    EXPECT_FALSE(menu.IsExpanded());
    Frames(10);
    EXPECT_FLOAT_EQ(menu.Height(), menu.lown);
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_FALSE(backdrop->ActiveSelf());

    // The gear opens and closes it too.
    Press("BtnSettings");
    Frames(10);
    Press("BtnSettings");
    Frames(10);
    EXPECT_FALSE(menu.IsExpanded());
    EXPECT_FLOAT_EQ(menu.Height(), menu.lown);
    EXPECT_FALSE(GameManager::Start);

    // With the menu closed the same press starts the level.
    Tap({engine.screen().Width() * 0.2f, engine.screen().Height() * 0.5f});
    EXPECT_TRUE(GameManager::Start);
}

TEST_F(SettingsTest, HapticButtonsRestartTheAdTimer) {
    Boot();
    Frames(90);
    GorskAds& ads = *GameManager::GorskAds;
    ASSERT_GT(ads.timer, 2.5f);
    // The gear is a haptic button.
    const int before = eng::Haptics::MediumCount();
    Press("BtnSettings");
    EXPECT_LT(ads.timer, 3 * kFrame);
    EXPECT_EQ(eng::Haptics::MediumCount(), before + 1);

    auto& taptic = *Find<BtnTaptic>("BtnSettings");
    struct Case {
        void (BtnTaptic::*press)();
        int taps;
    };
    for (const Case c : {Case{&BtnTaptic::VibMoi, 1}, Case{&BtnTaptic::StopAds, 0}}) {
        Frames(30);
        ASSERT_GT(ads.timer, 0.5f);
        const int was = eng::Haptics::MediumCount();
        (taptic.*c.press)();
        EXPECT_EQ(ads.timer, 0.0f);
        EXPECT_EQ(eng::Haptics::MediumCount(), was + c.taps);
    }
}

// Check buttons on a bare scene: three toggles feed one button.
class CheckButtonTest : public GameSceneTest {
protected:
    template <class Check>
    Check& MakeCheck(eng::GameObject** overlay = nullptr) {
        auto& o = engine.CreateObject("Confirm");
        button_ = &o.AddComponent<eng::ui::Button>();
        auto& check = o.AddComponent<Check>();
        if (overlay) {
            *overlay = &engine.CreateObject("Overlay");
            if constexpr (requires { check.overlay; }) check.overlay = *overlay;
        }
        for (int i = 0; i < 3; ++i) {
            auto& t =
                engine.CreateObject("Toggle" + std::to_string(i)).AddComponent<eng::ui::Toggle>();
            t.SetIsOnWithoutNotify(false);
            eng::Ref<Check> ref(&check);
            t.onValueChanged.AddListener([ref](bool on) {
                if (ref) ref->OnSwitch(on);
            });
            toggles_.push_back(&t);
        }
        Frames(1);
        return check;
    }
    bool Usable() const { return button_->interactable; }

    eng::ui::Button* button_ = nullptr;
    std::vector<eng::ui::Toggle*> toggles_;
};

TEST_F(CheckButtonTest, ToggleCheckIsUsableWhileThreeTogglesAreOnAndCoveredOtherwise) {
    eng::GameObject* overlay = nullptr;
    auto& check = MakeCheck<ToggleCheck>(&overlay);
    EXPECT_FALSE(Usable());
    EXPECT_TRUE(overlay->ActiveSelf());
    toggles_[0]->SetIsOn(true);
    toggles_[1]->SetIsOn(true);
    EXPECT_FALSE(Usable());
    EXPECT_TRUE(overlay->ActiveSelf());
    toggles_[2]->SetIsOn(true);
    EXPECT_TRUE(Usable());
    EXPECT_FALSE(overlay->ActiveSelf());
    toggles_[1]->SetIsOn(false);
    EXPECT_FALSE(Usable());
    EXPECT_TRUE(overlay->ActiveSelf());
    EXPECT_EQ(check.Count(), 2);
}

TEST_F(CheckButtonTest, TogglesCheckIsUsableWhileThreeTogglesAreOn) {
    auto& check = MakeCheck<TogglesCheck>();
    EXPECT_FALSE(Usable());
    for (auto* t : toggles_) t->SetIsOn(true);
    EXPECT_TRUE(Usable());
    toggles_[0]->SetIsOn(false);
    EXPECT_FALSE(Usable());
    EXPECT_EQ(check.Count(), 2);
}

TEST_F(CheckButtonTest, EveryReportCountsEvenTheSameToggleOnTwice) {
    auto& check = MakeCheck<ToggleCheck>();
    check.OnSwitch(true);
    check.OnSwitch(true);  // one toggle, reported on twice
    EXPECT_FALSE(Usable());
    check.OnSwitch(true);
    EXPECT_TRUE(Usable());
    EXPECT_EQ(check.Count(), 3);
}

TEST_F(SettingsTest, TheVibrationButtonShowsItsCrossWhileOffAndLeavesTheSwitchAtCreation) {
    Boot();
    struct Case {
        int saved;  // -1: never saved
        bool on;
    };
    for (const Case c : {Case{-1, true}, Case{1, true}, Case{0, false}}) {
        SCOPED_TRACE(c.saved);
        Prefs::DeleteKey("Vibrate");
        Prefs::DeleteKey("Vibration");
        if (c.saved >= 0) {
            Prefs::SetInt("Vibrate", 1);
            Prefs::SetInt("Vibration", c.saved);
        }
        eng::Haptics::SetEnabled(true);
        // Wired before it is created, as a scene does.
        auto& o = engine.CreateObject("VibButton");
        o.SetActive(false);
        auto& cross = o.AddChild("Cross");
        auto& button = o.AddComponent<SettingsScript>();
        button.cross = &cross;
        o.SetActive(true);
        EXPECT_EQ(button.Vibration(), c.on);
        EXPECT_EQ(cross.ActiveSelf(), !c.on);
        EXPECT_EQ(Prefs::GetInt("Vibration", -1), c.on ? 1 : 0);
        EXPECT_EQ(Prefs::GetInt("Vibrate", -1), 1);
        EXPECT_TRUE(eng::Haptics::Enabled());

        button.ChangeVib();
        EXPECT_EQ(button.Vibration(), !c.on);
        EXPECT_EQ(cross.ActiveSelf(), c.on);
        EXPECT_EQ(Prefs::GetInt("Vibration", -1), c.on ? 0 : 1);
        EXPECT_EQ(eng::Haptics::Enabled(), !c.on);
        engine.Destroy(o);
        Frames(1);
    }
}

TEST(ButtonExtensionTest, AClickHandsOverTheArgumentBoundWithIt) {
    eng::ResetProcessState();
    eng::Engine engine;
    auto& numbers = engine.CreateObject("Numbers");
    auto& first = numbers.AddChild("First").AddComponent<eng::ui::Button>();
    auto& second = numbers.AddChild("Second").AddComponent<eng::ui::Button>();
    std::vector<int> got;
    for (auto [button, item] : {std::pair{&first, 4}, std::pair{&second, 7}}) {
        ButtonExtension::AddEventListener(*button, item, [&got](int i) { got.push_back(i); });
    }
    second.Click();
    first.Click();
    EXPECT_EQ(got, (std::vector<int>{7, 4}));

    // The object form: a weak handle that reads empty once the object is gone.
    auto& target = engine.CreateObject("Target");
    std::vector<bool> alive;
    ButtonExtension::AddEventListener(
        first, eng::Ref<eng::GameObject>(&target),
        [&alive](eng::Ref<eng::GameObject> o) { alive.push_back(static_cast<bool>(o)); });
    first.Click();
    engine.Destroy(target);
    engine.Step(1.0f / 30.0f);
    first.Click();
    EXPECT_EQ(alive, (std::vector<bool>{true, false}));
}

}  // namespace
