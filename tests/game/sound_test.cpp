// Sounds for the player's own events: a ring taken, the setting that silences them, and the
// scenario report that lists what was started.
#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <string>

#include "app/support/scenario.h"
#include "content/prefabs.h"
#include "content/sounds.h"
#include "engine/audio/audio.h"
#include "engine/physics/capsule_collider.h"
#include "engine/platform/prefs.h"
#include "game/flow/GameManager.h"
#include "game/rings/TorusManager.h"
#include "game/rings/TorusScript.h"
#include "scene_fixture.h"

namespace {

long Started(std::string_view name) {
    const auto& s = eng::Audio::Started();
    return std::count(s.begin(), s.end(), name);
}

class SoundTest : public GameSceneTest {
protected:
    // A started race with a group of rings that are all the player's, shown and takeable.
    std::vector<TorusScript*> RaceWithRings() {
        Boot();
        engine.FindObjectOfType<GameManager>()->StartLevel();
        auto* plat = engine.Find("Platform2");
        auto& g = content::MakeRingGroup(engine, *plat, "TestRings", {0, 0, 27}, 4, 1, false);
        Frames(1);
        auto& group = *g.GetComponent<TorusManager>();
        group.SpawnThemAll();
        std::vector<TorusScript*> rings;
        for (eng::Transform* t : group.transform().Children()) {
            rings.push_back(t->gameObject().GetComponent<TorusScript>());
            rings.back()->HereDirect();
        }
        Frames(20);
        return rings;
    }
    static eng::Collider& CapsuleOf(const eng::Ref<eng::GameObject>& racer) {
        return *racer->GetComponents<eng::CapsuleCollider>()[0];
    }
};

TEST_F(SoundTest, EveryGameSoundIsGeneratedAndRegistered) {
    for (std::string_view name : content::SoundNames()) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(eng::Audio::Has(name));
        const eng::Sound s = content::MakeSound(name);
        ASSERT_FALSE(s.samples.empty());
        float peak = 0.0f;
        for (float v : s.samples) peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.5f);  // audible,
        EXPECT_LE(peak, 1.0f);  // and never past full scale
        EXPECT_GT(s.gain, 0.0f);
        EXPECT_LE(s.gain, 1.0f);
    }
    // The loop's seam: its last sample runs into its first without a jump.
    const eng::Sound music = content::MakeSound("music");
    EXPECT_NEAR(music.samples.back(), music.samples.front(), 0.1f);
}

TEST_F(SoundTest, ThePlayersRingIsHeardABotsIsNotAndSoundOffStartsNothing) {
    auto rings = RaceWithRings();
    EXPECT_EQ(Started("music"), 1);                            // since the scene started
    rings[0]->OnTriggerEnter(CapsuleOf(GameManager::Ennemy));  // not the bot's ring: nothing
    EXPECT_EQ(Started("ring"), 0);
    rings[1]->OnTriggerEnter(CapsuleOf(GameManager::Player));
    EXPECT_EQ(Started("ring"), 1);

    eng::Audio::SetEnabled(false);
    rings[2]->OnTriggerEnter(CapsuleOf(GameManager::Player));
    EXPECT_EQ(Started("ring"), 1);
    EXPECT_EQ(eng::Audio::ActiveVoices(), 0);
    EXPECT_FALSE(eng::Audio::MusicPlaying());
}

TEST_F(SoundTest, TheSavedSoundSettingOffKeepsTheWholeRaceSilent) {
    eng::Prefs::SetInt("Son", 1);
    eng::Prefs::SetInt("Sound", 0);
    auto rings = RaceWithRings();
    rings[0]->OnTriggerEnter(CapsuleOf(GameManager::Player));
    EXPECT_FALSE(eng::Audio::Enabled());
    EXPECT_TRUE(eng::Audio::Started().empty());
}

TEST(SoundScenario, TheReportListsTheSoundsStartedWithTheirCounts) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("torus-sound-scenario-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // A button pressed on the home screen, with the sound on and off.
    for (int on : {1, 0}) {
        SCOPED_TRACE(on);
        eng::Json scenario = {{"scene", 1},
                              {"prefs", {{"Son", 1}, {"Sound", on}}},
                              {"steps", {{{"frames", 2}}, {{"press", "BtnMult"}}}}};
        const eng::Json report = app::RunScenario(scenario, {dir / std::to_string(on)});
        EXPECT_EQ(report["sounds"]["enabled"], on == 1);
        const eng::Json expected =
            on ? eng::Json{{"music", 1}, {"button", 1}} : eng::Json::object();
        EXPECT_EQ(report["sounds"]["started"], expected) << report["sounds"].dump();
    }
    // A race: the player's rings and slides are heard.
    const eng::Json race = app::RunScenario(
        eng::Json::parse(R"({"scene": 1, "course": "c1_tutorial", "autopilot": true, "seed": 1,
            "steps": [{"frames": 5}, {"touch": "began", "x": 600, "y": 896}, {"touch": "ended"},
                      {"seconds": 10}]})"),
        {dir / "race"});
    const eng::Json& started = race["sounds"]["started"];
    EXPECT_EQ(started.value("music", 0), 1) << started.dump();
    EXPECT_GE(started.value("ring", 0), 1) << started.dump();
    EXPECT_GE(started.value("slide", 0), 1) << started.dump();
    std::filesystem::remove_all(dir);
}

}  // namespace
