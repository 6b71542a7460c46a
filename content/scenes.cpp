#include "content/scenes.h"

#include <string>

#include "content/assets.h"
#include "content/consent_ui.h"
#include "content/prefabs.h"
#include "content/sounds.h"
#include "content/sprites.h"
#include "content/ui_builder.h"
#include "engine/anim/tween_system.h"
#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/core/object_pool.h"
#include "engine/ui/canvas_group.h"
#include "game/GameTags.h"
#include "game/ads/CheckInternet.h"
#include "game/bots/Autopilot.h"
#include "game/flow/ControlLoading.h"
#include "game/flow/GameStatics.h"
#include "game/flow/LevelManager.h"
#include "game/flow/SplashScreen.h"
#include "sdk/KFAPIManager.h"
#include "sdk/KFAdjust.h"
#include "sdk/KFAmazonWithMax.h"
#include "sdk/KFAnalyticsManager.h"
#include "sdk/KFCustomGDPR.h"
#include "sdk/KFFireBase.h"
#include "sdk/KFGameAnalytics.h"
#include "sdk/KFLumoraRC.h"
#include "sdk/KFMMPManager.h"
#include "sdk/KFMax.h"
#include "sdk/KFMediationManager.h"
#include "sdk/KFNativeATT.h"
#include "sdk/KFOguryGdpr.h"
#include "sdk/KFProcessState.h"
#include "sdk/KFRemoteConfigManager.h"
#include "sdk/KFTrackingAutorizationManager.h"
#include "sdk/LocalisationUtils.h"
#include "sdk/vendors/AnalyticsServiceBObject.h"

namespace content {

void SetUpEngine(eng::Engine& engine, SoundSamples samples) {
    game::RegisterProcessState();
    KiteflySdk::RegisterProcessState();
    // The shared materials carry the colours a race wrote into them: a fresh process has none.
    eng::ProcessState::Register("SharedAssets", &ResetAssets);
    // Before anything draws: the atlas asks the sprite set for a sprite when it first meets it.
    RegisterSprites();
    if (samples == SoundSamples::Made) RegisterSounds();
    InstallClickSound(engine);
    eng::ObjectPool::Of(engine);
    eng::Tweens(engine);
    SetUpLayers(engine);
    engine.RegisterScene(kLoadingScene, "Loading", &BuildLoadingScene);
    engine.RegisterScene(kGameScene, "Game", &BuildGameScene);
    engine.RegisterScene(kPlaygroundScene, "Playground", &BuildPlaygroundScene);
}

namespace {

constexpr glm::vec4 Rgb(int r, int g, int b, float a = 1.0f) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a};
}
// A logo: a group, so that its images and texts fade together; it starts invisible.
eng::ui::CanvasGroup& MakeLogo(eng::GameObject& parent, const std::string& name, const Anchor& a) {
    auto& group = MakePanel(parent, name, a).AddComponent<eng::ui::CanvasGroup>();
    group.alpha = 0.0f;
    group.blocksRaycasts = false;
    return group;
}

// The splash: the game's logo (a ring emblem over the title) and the publisher's small mark.
void BuildSplash(eng::Engine& engine) {
    auto& canvas = MakeCanvas(engine, "Splash", 0);
    MakeImage(canvas, "Back", Stretch(), Rgb(24, 20, 58)).raycastTarget = false;

    auto& logo = MakeLogo(canvas, "Logo", At({0.5f, 0.58f}, {0, 0}, {760, 620}));
    auto& logoObject = logo.gameObject();
    // The emblem: a large ring with a smaller one passing through it.
    auto& ring =
        MakeImage(logoObject, "Ring", At({0.5f, 0.5f}, {-40, 110}, {300, 300}), Rgb(255, 214, 64));
    ring.sprite = "Ring";
    ring.raycastTarget = false;
    auto& small = MakeImage(logoObject, "SmallRing", At({0.5f, 0.5f}, {110, 60}, {170, 170}),
                            Rgb(70, 220, 255));
    small.sprite = "Ring";
    small.raycastTarget = false;
    auto& title =
        MakeText(logoObject, "Title", At({0.5f, 0.5f}, {0, -150}, {800, 160}), "TORUS RUN", 104);
    title.outlineColor = glm::vec4(Rgb(92, 54, 196));
    title.outlineWidth = 0.3f;

    auto& mark = MakeLogo(canvas, "GorskLogo", At({0.5f, 0.0f}, {0, 220}, {420, 120}));
    auto& markObject = mark.gameObject();
    auto& kite =
        MakeImage(markObject, "Kite", At({0.0f, 0.5f}, {60, 0}, {72, 72}), Rgb(70, 220, 255));
    kite.sprite = "Triangle";
    kite.raycastTarget = false;
    auto& name = MakeText(markObject, "Name", At({0.5f, 0.5f}, {40, 0}, {320, 100}), "Kitefly", 64);
    name.color = Rgb(220, 230, 255);

    auto& splash = canvas.AddComponent<SplashScreen>();
    splash.Logo = &logo;
    splash.GorskLogo = &mark;
}

// The loader with its progress bar, kept for the whole process (the bar shows while a scene
// loads through it).
void BuildLoader(eng::Engine& engine) {
    auto& canvas = MakeCanvas(engine, "Loader", 20);
    auto& back = MakeImage(canvas, "BackBar", At({0.5f, 0.0f}, {0, 120}, {600, 36}),
                           Rgb(255, 255, 255, 0.25f));
    back.sprite = "RoundedRect";
    back.raycastTarget = false;
    auto& bar = MakeImage(back.gameObject(), "ProgressBar", Stretch(), Rgb(255, 214, 64));
    bar.sprite = "RoundedRect";
    bar.raycastTarget = false;
    bar.transform().SetLocalScale({0.0f, 1.0f, 1.0f});
    back.gameObject().SetActive(false);
    auto& loader = canvas.AddComponent<LevelManager>();
    loader.backBar = &back.gameObject();
    loader.progressBar = &bar;
}

}  // namespace

void BuildLoadingScene(eng::Engine& engine) {
    // The SDK's modules, each on its own object kept across scene loads; the order they are
    // created in is the order of their handlers on every hook. The chain runs from the
    // remote-config fetch through consent to the vendors' start; with no network the fetch ends
    // at the client's time-out and the cached values apply.
    auto& remoteConfig = engine.CreateObject("KFRemoteConfigManager")
                             .AddComponent<KiteflySdk::RemoteConfig::KFRemoteConfigManager>();
    remoteConfig.defaultValues = {{"Plat", "0"}, {"EndLevel", "1"}};
    engine.CreateObject("KFLumoraRC").AddComponent<KiteflySdk::RemoteConfig::KFLumoraRC>();
    {
        // Consent: the tracking answer, the location, then at most one prompt ("GdprType").
        namespace tracking = KiteflySdk::TrackingAutorization;
        engine.CreateObject("KFTrackingAutorizationManager")
            .AddComponent<tracking::KFTrackingAutorizationManager>()
            .SetLocationLookup(tracking::LocalisationUtils::MakeLookup());
        engine.CreateObject("KFNativeATT").AddComponent<tracking::KFNativeATT>();
        auto& custom = engine.CreateObject("KFCustomGDPR").AddComponent<tracking::KFCustomGDPR>();
        engine.CreateObject("KFOguryGdpr").AddComponent<tracking::KFOguryGdpr>();
        AttachConsentPanels(BuildConsentPanels(engine), &custom, nullptr);
    }
    {
        // Analytics: each service waits in its pool until the consent answer lets it start.
        namespace analytics = KiteflySdk::Analytics;
        engine.CreateObject("KFAnalyticsManager").AddComponent<analytics::KFAnalyticsManager>();
        engine.CreateObject("KFFireBase").AddComponent<analytics::KFFireBase>();
        // The second analytics service will not start without its own object in the scene.
        engine.CreateObject("AnalyticsServiceBObject")
            .AddComponent<Vendors::AnalyticsServiceBObject>();
        engine.CreateObject("KFGameAnalytics").AddComponent<analytics::KFGameAnalytics>();
        engine.CreateObject("KFAPIManager").AddComponent<analytics::KFAPIManager>();
    }
    engine.CreateObject("KFMMPManager").AddComponent<KiteflySdk::MMP::KFMMPManager>();
    engine.CreateObject("KFAdjust").AddComponent<KiteflySdk::MMP::KFAdjust>();
    {
        // Mediation: the bid module last, so that it keeps the ads' set-up and every format
        // waits for its bid before it loads.
        namespace ads = KiteflySdk::Ads;
        engine.CreateObject("KFMediationManager").AddComponent<ads::KFMediationManager>();
        engine.CreateObject("KFMax").AddComponent<ads::KFMax>();
        engine.CreateObject("KFAmazonWithMax").AddComponent<ads::KFAmazonWithMax>();
    }
    // The probe's instance on the splash scene does nothing: the game scene has its own.
    engine.CreateObject("CheckInternet").AddComponent<CheckInternet>().splashScreen = true;
    BuildSplash(engine);
    // Last, so that its handler is the last one the chain's end calls.
    engine.CreateObject("ControlLoading").AddComponent<ControlLoading>();
    BuildLoader(engine);
}

Autopilot* AttachAutopilot(eng::Engine& engine, bool startsTheLevel) {
    const int scene = engine.ActiveSceneIndex();
    if (scene != kGameScene && scene != kPlaygroundScene) return nullptr;
    if (engine.FindObjectOfType<Autopilot>(true)) return nullptr;
    if (!engine.FindWithTag(tags::kPlayer)) return nullptr;  // not a scene with a race
    auto& pilot = engine.CreateObject("Autopilot").AddComponent<Autopilot>();
    pilot.startsTheLevel = startsTheLevel;
    pilot.carriesOn = true;
    return &pilot;
}

}  // namespace content
