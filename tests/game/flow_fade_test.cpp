// The scene fade (tips, covering and uncovering, the reload) and the menu fade.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/platform/prefs.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"
#include "game/flow/FadeScene.h"
#include "game/flow/FadeUi.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameStatics.h"
#include "game/flow/LevelPattern.h"
#include "scene_fixture.h"

namespace {

// A fixed step turns the fade's speeds into exact changes per frame: 3.75 per second is 0.125 a
// frame, and 2.625 per second is 0.0875.
constexpr float kFrame = 1.0f / 30.0f;

// A scene holding only the fade, its group and its tip text, built the way the game builds it.
class FadeSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Registration comes before the reset so that the reset covers the game's own statics too.
        // One test here sets LevelPattern::OkToLoad, which must not carry over to the next.
        game::RegisterProcessState();
        eng::ResetProcessState();
    }

    // Registers the scene and loads it at once, without stepping a frame. The tips and the flag
    // are captured by value because the engine keeps the builder after this call. A second call
    // loads a fresh scene and points fade_ at its new fade.
    FadeScene& Build(std::vector<std::string> tips, bool waitSceen = false) {
        engine.RegisterScene(0, "Fade", [this, tips, waitSceen](eng::Engine& e) {
            auto& o = e.CreateObject("FadeScene");
            o.AddComponent<eng::ui::CanvasGroup>();
            auto& text = o.AddChild("Quote").AddComponent<eng::ui::Text>();
            auto& fade = o.AddComponent<FadeScene>();
            // These fields are set after AddComponent, so the fade has to read them once the
            // builder is done, not when it is constructed.
            fade.quoteT = &text;
            fade.quote = tips;
            fade.waitSceen = waitSceen;
            fade_ = &fade;
        });
        engine.LoadSceneNow(0);
        return *fade_;
    }
    float Alpha() const { return fade_->GetComponent<eng::ui::CanvasGroup>()->alpha; }
    std::string Shown() const { return fade_->quoteT->text; }

    eng::Engine engine;
    eng::Ref<FadeScene> fade_;
};

TEST_F(FadeSceneTest, ShowsTheSavedTipAndSavesTheNextOne) {
    const std::vector<std::string> three{"tip 0", "tip 1", "tip 2"};
    struct Case {
        const char* what;
        std::vector<std::string> tips;
        int saved;  // -100: no saved key
        bool waitSceen;
        std::string shown;
        // The index stored for the next launch: one past the tip shown, wrapping at the end. Saved
        // 2 of three tips shows tip 2 and stores 0; saved 7 shows tip 0 and stores 1.
        int next;
    } cases[] = {
        {"first launch", three, -100, false, "tip 0", 1},
        {"the last tip wraps to the first", three, 2, false, "tip 2", 0},
        {"an index beyond the tips starts over", three, 7, false, "tip 0", 1},
        {"a negative index starts over", three, -3, false, "tip 0", 1},
        {"waiting keeps the tip", three, 1, true, "tip 1", 1},
        {"no tips show nothing", {}, 4, false, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        eng::ResetProcessState();
        if (c.saved != -100) eng::Prefs::SetInt("QuoteNb", c.saved);
        FadeScene& fade = Build(c.tips, c.waitSceen);
        EXPECT_EQ(Shown(), c.shown);
        // The default of -1 keeps a missing key from passing as the 0 that two of the cases
        // expect.
        EXPECT_EQ(eng::Prefs::GetInt("QuoteNb", -1), c.next);
        EXPECT_FLOAT_EQ(Alpha(), 1.0f);  // covered from the start
        EXPECT_TRUE(fade.activate);
        EXPECT_FALSE(fade.reload);
    }
}

TEST_F(FadeSceneTest, CoversAtOneSpeedAndUncoversAtAnotherOnceTheCourseExists) {
    FadeScene& fade = Build({"tip"});
    // The first frame ends the covering at once; without a course the screen stays covered.
    engine.Step(kFrame);
    EXPECT_FALSE(fade.activate);
    // The value is kept because it may end above kCovered; the later checks measure distances from
    // it instead of assuming an exact figure.
    const float covered = fade.t;
    EXPECT_GE(covered, FadeScene::kCovered);
    engine.RunFrames(10, kFrame);
    // Ten frames without movement show that uncovering waits for the course and not for time.
    EXPECT_FLOAT_EQ(fade.t, covered);
    EXPECT_FLOAT_EQ(Alpha(), 1.0f);

    // Setting the flag by hand plays the part of a finished course.
    LevelPattern::OkToLoad = true;
    engine.Step(kFrame);
    // One frame lowers t by 2.625 / 30 = 0.0875. The second frame is measured as well, to show
    // that the speed is steady from the start.
    EXPECT_NEAR(covered - fade.t, 2.625f * kFrame, 1e-4f);
    const float before = fade.t;
    engine.Step(kFrame);
    EXPECT_NEAR(before - fade.t, 2.625f * kFrame, 1e-4f);
    // Uncovered after about half a second, then hidden.
    engine.RunFrames(14, kFrame);
    EXPECT_FALSE(fade.gameObject().ActiveSelf());
    EXPECT_FLOAT_EQ(Alpha(), 0.0f);

    // Covering again, for a panel change: 3.75 per second, then the panel shows.
    auto& panel = engine.CreateObject("Panel");
    panel.SetActive(false);
    fade.ChangeScene(eng::Ref<eng::GameObject>(&panel));
    // ChangeScene has to wake the hidden fade itself, because it was deactivated once it had
    // uncovered.
    EXPECT_TRUE(fade.gameObject().ActiveSelf());
    const float from = fade.t;
    engine.Step(kFrame);
    EXPECT_NEAR(fade.t - from, 3.75f * kFrame, 1e-4f);
    // The panel stays hidden while the cover is still rising, so the change is not seen.
    EXPECT_FALSE(panel.ActiveSelf());
    for (int i = 0; i < 40 && fade.activate; ++i) engine.Step(kFrame);
    EXPECT_TRUE(panel.ActiveSelf());
    // A panel change ends in showing the panel; it must not ask for a scene reload.
    EXPECT_FALSE(fade.reload);
}

// The real game scene: the hub publishes the fade, and the fade reloads through the hub.
TEST_F(GameSceneTest, ReloadFadeWhileUncoveringTurnsRoundAndReloadsOnce) {
    Boot();
    eng::Ref<FadeScene> fade(Find<FadeScene>("FadeScene"));
    ASSERT_TRUE(fade);
    EXPECT_EQ(GameManager::FadeSceneGo.get(), &fade->gameObject());
    // Four frames are enough for the first covering to end and the uncovering to begin, which is
    // the state this test needs.
    Frames(4);
    ASSERT_LT(fade->t, FadeScene::kCovered);  // uncovering
    const float turnedAt = fade->t;
    fade->ReloadFade();
    Frames(1);
    // The fade turns round from where it stood, so t rises above the value it had at the call.
    EXPECT_GT(fade->t, turnedAt);
    // Touches are blocked while the screen is being covered.
    EXPECT_TRUE(fade->GetComponent<eng::ui::CanvasGroup>()->blocksRaycasts);

    int frames = 0;
    // The reference empties when the reload destroys the old scene's objects, so its turning false
    // marks the reload. The limit of 60 frames is two seconds of game time.
    while (fade && frames < 60) {
        Frames(1);
        ++frames;
    }
    ASSERT_FALSE(fade) << "the scene was not reloaded";
    // The new scene's fade covers, uncovers and does not reload again.
    eng::Ref<FadeScene> next(Find<FadeScene>("FadeScene"));
    ASSERT_TRUE(next);
    EXPECT_FALSE(next->reload);
    Frames(30);
    // A second reload would have emptied this reference during the 30 frames.
    EXPECT_TRUE(next);
    EXPECT_FALSE(next->gameObject().ActiveSelf());
}

TEST_F(GameSceneTest, MenuFadeClosingAPanelShowsTheKeysAndStartsTheLevel) {
    Boot();
    auto* fade = Find<FadeUi>("FadeUi");
    ASSERT_NE(fade, nullptr);
    ASSERT_TRUE(fade->keys);
    auto& panel = engine.CreateObject("ShopPanel");
    fade->AssignNext(eng::Ref<eng::GameObject>(&panel));
    fade->AssignPrev(false);  // closing
    fade->Letsgo(true);
    // The keys are hidden by hand so that the fade has something to bring back. Activating the
    // fade object on the next line is what starts it.
    fade->keys->SetActive(false);
    fade->gameObject().SetActive(true);

    int frames = 0;
    while (fade->Activate() && frames++ < 60) Frames(1);
    // The loop stopped at full cover. The panel and the keys have been swapped by now, but the
    // race has not started yet.
    EXPECT_GE(fade->T(), FadeUi::kCovered);
    EXPECT_TRUE(fade->keys->ActiveSelf());
    EXPECT_FALSE(panel.ActiveSelf());
    EXPECT_FALSE(GameManager::Start);

    frames = 0;
    while (fade->gameObject().ActiveSelf() && frames++ < 60) Frames(1);
    EXPECT_FALSE(fade->gameObject().ActiveSelf());
    EXPECT_FALSE(panel.ActiveSelf());
    // The level starts once the uncovering is over, because Letsgo(true) asked for it. The opening
    // test below does not call it and ends with Start still false.
    EXPECT_TRUE(GameManager::Start);
}

TEST_F(GameSceneTest, MenuFadeOpeningAPanelHidesTheKeys) {
    Boot();
    auto* fade = Find<FadeUi>("FadeUi");
    ASSERT_NE(fade, nullptr);
    auto& panel = engine.CreateObject("ShopPanel");
    panel.SetActive(false);
    fade->AssignNext(eng::Ref<eng::GameObject>(&panel));
    fade->gameObject().SetActive(true);
    // One loop covers both halves, since the object stays active until it has covered and
    // uncovered again.
    int frames = 0;
    while (fade->gameObject().ActiveSelf() && frames++ < 90) Frames(1);
    EXPECT_TRUE(panel.ActiveSelf());
    EXPECT_FALSE(fade->keys->ActiveSelf());
    EXPECT_FALSE(GameManager::Start);
}

}  // namespace
