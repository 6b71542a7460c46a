// The screen set-up on a fresh entry, the splash and the loader.
#include <string>

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/platform/prefs.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "game/flow/CustomResolution.h"
#include "game/flow/GameStatics.h"
#include "game/flow/LevelManager.h"
#include "game/flow/SplashScreen.h"

namespace {

constexpr float kFrame = 1.0f / 30.0f;

class FlowScreenTest : public ::testing::Test {
protected:
    // The statics are registered before the reset so that it covers them. The log is cleared
    // because the tests search it for messages.
    void SetUp() override {
        game::RegisterProcessState();
        eng::ResetProcessState();
        eng::Log::Clear();
    }
    eng::Engine engine;
};

TEST_F(FlowScreenTest, FreshEntryScalesTheResolutionAndFitsTheViewport) {
    struct Case {
        const char* what;
        int screenW, screenH;
        // A positive factor divides the screen size: 1080 x 2340 by 1.5 is 720 x 1560. Factor 0
        // selects the stored 828 x 1792 instead.
        float factor;
        // Only 0 counts as a fresh entry; both 1 and a missing key leave the screen and the camera
        // as they were.
        int lastScene;  // -1: never saved
        int w, h;
        // Screen and result aspects decide the rect. 720/1800 = 0.4 against 828/1792 = 0.462 gives
        // height 0.866 and y 0.067; 1080/1920 = 0.5625 gives width 0.821 and x 0.089. The bars are
        // split evenly on both sides.
        eng::ScreenRect rect;
        // Set when the two aspects count as the same. 1080/2340 = 0.4615 and 828/1792 = 0.4621 are
        // close enough, so the full viewport is kept.
        bool skipLogged;
    } cases[] = {
        {"same aspect scaled down", 1080, 2340, 1.5f, 0, 720, 1560, {0, 0, 1, 1}, true},
        {"factor 0 uses the stored size", 1080, 2340, 0.0f, 0, 828, 1792, {0, 0, 1, 1}, true},
        {"a taller result letterboxes",
         720,
         1800,
         0.0f,
         0,
         828,
         1792,
         {0, (1.0f - 0.4f / (828.0f / 1792.0f)) / 2.0f, 1, 0.4f / (828.0f / 1792.0f)},
         false},
        {"a wider result pillarboxes",
         1080,
         1920,
         0.0f,
         0,
         828,
         1792,
         {(1.0f - (828.0f / 1792.0f) / 0.5625f) / 2.0f, 0, (828.0f / 1792.0f) / 0.5625f, 1},
         false},
        {"a level reload keeps the screen",
         1080,
         2340,
         1.5f,
         1,
         1080,
         2340,
         {0.1f, 0.1f, 0.5f, 0.5f},
         false},
        {"a scene never entered from loading keeps it",
         1080,
         2340,
         1.5f,
         -1,
         1080,
         2340,
         {0.1f, 0.1f, 0.5f, 0.5f},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        eng::ResetProcessState();
        eng::Log::Clear();
        // For -1 the key is left out altogether, which is a different case from a stored value.
        if (c.lastScene >= 0) eng::Prefs::SetInt("_last_scene_", c.lastScene);
        engine.screen().SetResolution(c.screenW, c.screenH);
        engine.RegisterScene(0, "Screen", [&c](eng::Engine& e) {
            auto& cam = e.CreateObject("Main Camera");
            cam.SetTag("MainCamera");
            // A deliberately odd rect. It survives when the set-up does not run, and becomes the
            // full or fitted one when it does.
            cam.AddComponent<eng::Camera>().rect = {0.1f, 0.1f, 0.5f, 0.5f};
            e.CreateObject("CustomResolution").AddComponent<CustomResolution>().scaleDownFactor =
                c.factor;
        });
        engine.LoadSceneNow(0);
        // The set-up finishes over a few frames, so the results are read after five.
        engine.RunFrames(5, kFrame);
        EXPECT_EQ(engine.screen().Width(), c.w);
        EXPECT_EQ(engine.screen().Height(), c.h);
        const eng::ScreenRect r = eng::Camera::Main(engine)->rect;
        EXPECT_NEAR(r.x, c.rect.x, 1e-4f);
        EXPECT_NEAR(r.y, c.rect.y, 1e-4f);
        EXPECT_NEAR(r.width, c.rect.width, 1e-4f);
        EXPECT_NEAR(r.height, c.rect.height, 1e-4f);
        EXPECT_EQ(eng::Log::Contains("SetCamera - Skip Other aspect ratio", eng::LogLevel::Info),
                  c.skipLogged);
        // The size message must appear on a fresh entry and be absent otherwise, even where the
        // size would be unchanged.
        const bool ran = c.lastScene == 0;
        EXPECT_EQ(eng::Log::Contains(
                      "New Resolutio: W: " + std::to_string(c.w) + " H: " + std::to_string(c.h),
                      eng::LogLevel::Info),
                  ran);
    }
}

TEST_F(FlowScreenTest, SplashFadesBothLogosInAndOutThenHides) {
    eng::Ref<SplashScreen> splash;
    engine.RegisterScene(0, "Splash", [&splash](eng::Engine& e) {
        auto& o = e.CreateObject("Splash");
        auto& logo = o.AddChild("Logo").AddComponent<eng::ui::CanvasGroup>();
        auto& mark = o.AddChild("GorskLogo").AddComponent<eng::ui::CanvasGroup>();
        // Both logos start invisible, so the first check measures a real fade in.
        logo.alpha = mark.alpha = 0.0f;
        auto& s = o.AddComponent<SplashScreen>();
        s.Logo = &logo;
        s.GorskLogo = &mark;
        splash = &s;
    });
    engine.LoadSceneNow(0);
    auto alphas = [&] { return std::pair(splash->Logo->alpha, splash->GorskLogo->alpha); };
    // The frames add up to a timeline: 30 are 1 s, 60 are 2 s, 72 are 2.4 s and 78 are 2.6 s. The
    // logos are full at 1 s and the splash is hidden between 2.4 s and 2.6 s.
    engine.RunFrames(30, kFrame);  // 1 s
    EXPECT_NEAR(alphas().first, 1.0f, 1e-3f);
    EXPECT_NEAR(alphas().second, 1.0f, 1e-3f);
    engine.RunFrames(30, kFrame);  // 2 s: on the way out
    // The wide band checks that both logos are partly faded without fixing the shape of the curve.
    for (float a : {alphas().first, alphas().second}) {
        EXPECT_GT(a, 0.05f);
        EXPECT_LT(a, 0.95f);
    }
    engine.RunFrames(12, kFrame);  // 2.4 s
    EXPECT_TRUE(splash->gameObject().ActiveSelf());
    engine.RunFrames(6, kFrame);  // 2.6 s
    EXPECT_FALSE(splash->gameObject().ActiveSelf());
    EXPECT_NEAR(alphas().first, 0.0f, 1e-3f);
}

TEST_F(FlowScreenTest, TheLoaderIsOnePerProcessAndShowsItsBarWhileLoading) {
    // One builder serves both scenes, so entering either of them creates another loader that has
    // to give way to the one already living.
    auto build = [](eng::Engine& e) {
        auto& o = e.CreateObject("Loader");
        auto& back = o.AddChild("BackBar");
        auto& bar = back.AddChild("ProgressBar").AddComponent<eng::ui::Image>();
        back.SetActive(false);
        auto& loader = o.AddComponent<LevelManager>();
        loader.backBar = &back;
        loader.progressBar = &bar;
    };
    engine.RegisterScene(0, "A", build);
    engine.RegisterScene(1, "B", build);  // a second loader, which must go
    engine.LoadSceneNow(0);
    eng::Ref<LevelManager> first = LevelManager::Instance;
    ASSERT_TRUE(first);
    // Taken as a plain reference because the back bar belongs to the surviving loader and outlives
    // the scene change.
    eng::GameObject& back = *first->backBar;

    first->LoadScene(1);
    EXPECT_TRUE(back.ActiveSelf());
    // Progress is drawn as the bar's horizontal scale, which starts at 0 for a new load.
    EXPECT_FLOAT_EQ(first->progressBar->transform().LocalScale().x, 0.0f);
    engine.RunFrames(2, kFrame);
    EXPECT_EQ(engine.ActiveSceneIndex(), 1);
    ASSERT_TRUE(first) << "the loader lives across scene loads";
    EXPECT_EQ(LevelManager::Instance.get(), first.get());
    // The search includes inactive objects, so scene B's loader has to be gone and not merely
    // switched off.
    EXPECT_EQ(engine.FindObjectsOfType<LevelManager>(true).size(), 1u);
    EXPECT_FALSE(back.ActiveSelf());
    engine.RunFrames(60, kFrame);
    // The bar goes on filling after the scene has changed and the back bar is hidden, and is close
    // to full two seconds later.
    EXPECT_NEAR(first->progressBar->transform().LocalScale().x, 1.0f, 0.01f);

    // The back bar shows only on the first load.
    first->LoadScene(0);
    EXPECT_FALSE(back.ActiveSelf());
    engine.RunFrames(2, kFrame);
    EXPECT_EQ(engine.ActiveSceneIndex(), 0);

    // An index without a scene logs an error and leaves the current scene running; the two frames
    // after it would show a late load.
    first->LoadScene(5);
    EXPECT_TRUE(eng::Log::Contains("LevelManager.LoadScene: there is no scene with build index 5",
                                   eng::LogLevel::Error));
    engine.RunFrames(2, kFrame);
    EXPECT_EQ(engine.ActiveSceneIndex(), 0);
}

}  // namespace
