// The racers' name banners: placement above the racer, facing the screen, the names before
// and after the start, the speed name and the player's full-size label.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/camera_rig.h"
#include "content/scenes.h"
#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/render/text_mesh.h"
#include "game/camera/FaceCam.h"
#include "game/flow/GameManager.h"

namespace {

constexpr float kFrame = 1.0f / 30.0f;
const glm::vec4 kWhite{1.0f};
const glm::vec4 kYellow = eng::Color32{255, 242, 32, 255}.ToFloat();

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The player, four bots and an untagged racer, each with its banner, and the main camera.
class CameraBannerTest : public ::testing::Test {
protected:
    static constexpr int kRigScene = 41;

    void SetUp() override {
        eng::ResetProcessState();
        content::SetUpEngine(engine);
        engine.RegisterScene(kRigScene, "BannerRig", [](eng::Engine& e) {
            // The full label's size limit; the scales 2.15 and 2.0 used below lie on it and just
            // under it.
            GameManager::FullSizeMate = 2.15f;
            GameManager::MypColor = {44, 169, 20, 255};
            auto& camera = e.CreateObject("Main Camera");
            camera.SetTag("MainCamera");
            camera.transform().SetPosition({0.0f, 10.5f, -18.0f});
            camera.transform().SetEulerAngles({30.0f, 0.0f, 0.0f});
            const std::vector<std::string> tags{"Player",  "Ennemy",  "Ennemy1",
                                                "Ennemy2", "Ennemy3", "Untagged"};
            float x = -5.0f;
            for (const std::string& tag : tags) {
                auto& racer = e.CreateObject("Racer_" + tag);
                racer.SetTag(tag);
                racer.transform().SetPosition({x, 0.8f, 0.0f});
                racer.transform().SetLocalScale(glm::vec3(0.6f));
                x += 2.0f;
                // Banner() finds the object by this name with "Banner_" in front: the racer tagged
                // "Ennemy1" is called "BotEnnemy1" and its banner "Banner_BotEnnemy1". Change the
                // two together.
                content::MakeNameBanner(e, racer, tag == "Player" ? "Player" : "Bot" + tag);
            }
        });
        engine.LoadSceneNow(kRigScene);
    }
    void Frames(int n) { engine.RunFrames(n, kFrame); }
    eng::GameObject& Racer(const std::string& tag) { return *engine.Find("Racer_" + tag); }
    FaceCam& Banner(const std::string& tag) {
        return *engine.Find(tag == "Player" ? "Banner_Player" : "Banner_Bot" + tag)
                    ->GetComponent<FaceCam>();
    }
    eng::TextMesh& Text(const std::string& tag) {
        return *Banner(tag).GetComponent<eng::TextMesh>();
    }

    eng::Engine engine;
};

TEST_F(CameraBannerTest, BotsShowNoNameBeforeTheStartAndAllShrinkTheirTextAfter) {
    struct Case {
        const char* tag;
        bool isPlayer;
    };
    // The untagged racer counts as a player: only the four bot tags make a banner hide its name
    // before the start.
    const std::vector<Case> cases{{"Player", true},   {"Ennemy", false},  {"Ennemy1", false},
                                  {"Ennemy2", false}, {"Ennemy3", false}, {"Untagged", true}};
    Frames(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(Banner(c.tag)._isPlayer, c.isPlayer);
        EXPECT_EQ(Text(c.tag).text.empty(), !c.isPlayer);
        EXPECT_FALSE(Banner(c.tag).name1.empty());  // the name is kept for the start
        EXPECT_FLOAT_EQ(Text(c.tag).fontSizeMax, 4.5f);
    }
    GameManager::Start = true;
    Frames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_FLOAT_EQ(Text(c.tag).fontSizeMax, FaceCam::kStartedFontSizeMax);
        // Overwritten so that a second write would show: a banner that set its size on every frame
        // would put kStartedFontSizeMax back on the next one.
        Text(c.tag).fontSizeMax = 5.0f;
    }
    Frames(1);
    EXPECT_FLOAT_EQ(Text("Player").fontSizeMax, 5.0f);  // once only
}

TEST_F(CameraBannerTest, FloatsAboveItsRacerAndFacesTheScreen) {
    eng::GameObject& camera = *engine.FindWithTag("MainCamera");
    // Turned on all three axes, so a banner that copied only the yaw would fail. Forward alone
    // would miss the roll, which is why Up is compared as well.
    camera.transform().SetEulerAngles({35.0f, 20.0f, 5.0f});
    eng::GameObject& racer = Racer("Ennemy1");
    for (const float scale : {0.6f, 1.2f, 2.15f}) {
        SCOPED_TRACE(scale);
        racer.transform().SetLocalScale(glm::vec3(scale));
        racer.transform().SetPosition({3.0f, 1.0f, 5.0f});
        Frames(1);
        // The height over the racer is 0.45 plus its scale, so a growing racer pushes its banner
        // up: at scale 2.15 and y 1.0 the banner stands at 1.0 + 0.45 + 2.15 = 3.6.
        const eng::Transform& banner = Banner("Ennemy1").transform();
        ExpectNear(banner.Position(), {3.0f, 1.0f + 0.45f + scale, 5.0f}, 1e-5f);
        ExpectNear(banner.Forward(), camera.transform().Forward(), 1e-4f);
        ExpectNear(banner.Up(), camera.transform().Up(), 1e-4f);
    }
}

// The label shows for the player at full size only, in the player's colour brightened.
TEST_F(CameraBannerTest, FullLabelOnlyForThePlayerAtFullSize) {
    // A bot's banner given a label of its own still never shows it.
    auto& botLabel = Banner("Ennemy").gameObject().AddChild("Full");
    // Starts hidden, so finding it active later would mean that the banner itself had switched it
    // on.
    botLabel.SetActive(false);
    Banner("Ennemy").full = &botLabel.AddComponent<eng::TextMesh>();
    struct Case {
        const char* tag;
        float scale;
        bool finishedFirst;
        bool shown;
    };
    // The limit is inclusive, as 2.15 shows the label and 2.0 does not. At 2.3 the size would be
    // enough, but a player who has finished and a bot still get none.
    const std::vector<Case> cases{{"Player", 2.15f, false, true},
                                  {"Player", 2.0f, false, false},
                                  {"Player", 2.3f, true, false},
                                  {"Ennemy", 2.3f, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.tag << " " << c.scale << " finished " << c.finishedFirst);
        FaceCam& banner = Banner(c.tag);
        // Set before Finished(), so that each case starts with the same flag whatever an earlier
        // case did to the same banner.
        banner._running = true;
        if (c.finishedFirst) banner.Finished();
        Racer(c.tag).transform().SetLocalScale(glm::vec3(c.scale));
        Frames(1);
        ASSERT_NE(banner.full.get(), nullptr);
        EXPECT_EQ(banner.full->gameObject().ActiveSelf(), c.shown);
        if (c.shown) {
            // The expected colour is MypColor {44, 169, 20} times 1.5, which is {66, 253.5, 30};
            // the tolerance of 1 takes up the rounding to whole bytes.
            const eng::Color32 col = eng::Color32::FromFloat(banner.full->color);
            EXPECT_NEAR(col.r, 66, 1);
            EXPECT_NEAR(col.g, 254, 1);
            EXPECT_NEAR(col.b, 30, 1);
            EXPECT_EQ(col.a, 255);
        }
        // Hiding the name is what switches the full label off. Without this the label shown at
        // 2.15 would still be up in the next case, where the player is at 2.0 and expects none.
        banner.HideName();
        banner.ShowName();
        Racer(c.tag).transform().SetLocalScale(glm::vec3(0.6f));
    }
}

TEST_F(CameraBannerTest, FullLabelStaysUntilTheNameIsHidden) {
    FaceCam& banner = Banner("Player");
    Racer("Player").transform().SetLocalScale(glm::vec3(2.15f));
    Frames(1);
    ASSERT_TRUE(banner.full->gameObject().ActiveSelf());
    Racer("Player").transform().SetLocalScale(glm::vec3(1.0f));  // rings paid on a slide
    Frames(3);
    EXPECT_TRUE(banner.full->gameObject().ActiveSelf());
    banner.HideName();
    Frames(1);
    EXPECT_FALSE(banner.full->gameObject().ActiveSelf());
    EXPECT_TRUE(Text("Player").text.empty());
    // Showing the name brings back the text alone: the racer is still at scale 1.0, under the
    // limit, so the label stays off.
    banner.ShowName();
    Frames(1);
    EXPECT_FALSE(banner.full->gameObject().ActiveSelf());
    EXPECT_EQ(Text("Player").text, "Player");
}

// A speed pad, a slide jump and a landing during the boost, then the boost's end.
TEST_F(CameraBannerTest, SpeedNameThroughABoost) {
    FaceCam& banner = Banner("Player");
    eng::TextMesh& text = Text("Player");
    struct Step {
        const char* what;
        void (FaceCam::*call)();
        const char* text;
        glm::vec4 color;
    };
    // The steps run in this order on one banner, and each relies on the state the one before left.
    // HideName empties the text but keeps the boost, so the landing shows the sprite and the
    // yellow again; only Slow ends it, after which ShowName gives the plain white name.
    const std::vector<Step> steps{{"pad", &FaceCam::Speed, "<sprite=12>Player", kYellow},
                                  {"slide jump", &FaceCam::HideName, "", kYellow},
                                  {"landing", &FaceCam::ShowName, "<sprite=12>Player", kYellow},
                                  {"boost over", &FaceCam::Slow, "Player", kWhite},
                                  {"next landing", &FaceCam::ShowName, "Player", kWhite}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        (banner.*s.call)();
        // The text is checked after a frame has run, so a per-frame update that undid the call
        // would be caught.
        Frames(1);
        EXPECT_EQ(text.text, s.text);
        EXPECT_EQ(text.color, s.color);
    }
}

TEST_F(CameraBannerTest, ChangeNameRenamesTheBannerAndItsSpeedName) {
    // A bot shows no name before the start, so without this the text would stay empty.
    GameManager::Start = true;
    FaceCam& banner = Banner("Ennemy2");
    banner.ChangeName("Zed");
    Frames(1);
    EXPECT_EQ(banner.GetName(), "Zed");
    EXPECT_EQ(Text("Ennemy2").text, "Zed");
    // No frame runs between this call and the check: Speed writes the text itself, and builds it
    // from the new name.
    banner.Speed();
    EXPECT_EQ(Text("Ennemy2").text, "<sprite=12>Zed");
}

TEST_F(CameraBannerTest, OnlyThePlayerBannerHasAFullLabel) {
    EXPECT_NE(Banner("Player").full.get(), nullptr);
    EXPECT_FALSE(Banner("Player").full->gameObject().ActiveSelf());
    // The label carries its text while still hidden, so showing it takes no more than activating
    // the object.
    EXPECT_EQ(Banner("Player").full->text, content::kFullLabel);
    EXPECT_EQ(Banner("Ennemy").full.get(), nullptr);
    Banner("Ennemy").HideName();  // hiding a bot's name touches no label
    Banner("Ennemy").ShowName();
    // Runs the banner's own frame update with `full` still null, which it has to cope with as
    // HideName and ShowName do.
    Frames(1);
}

}  // namespace
