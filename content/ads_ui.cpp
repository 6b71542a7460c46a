// The ad pacing's scene content: the countdown badge before a time-based interstitial, and
// the connectivity check with its offline overlay.
#include <string>

#include "content/game_ui.h"
#include "content/ui_builder.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/safe_area.h"
#include "game/ads/CheckInternet.h"
#include "game/ads/GorskAds.h"

namespace content {
namespace {

constexpr glm::vec4 Rgb(int r, int g, int b, float a = 1.0f) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a};
}
// Top right, under the gem counter: a dark disc, a yellow ring emptying clockwise from the
// top, and "0:05" ... "0:00". Hidden at scale 0 until the pacing shows it.
void BuildHalfTimeBadge(GameSceneUi& ui, GorskAds& ads) {
    auto& badge = MakePanel(ui.gameCanvas, "HalfTime", At({1, 1}, {-110, -220}, {150, 150}));
    auto& disc = MakeImage(badge, "Back", Stretch(), Rgb(20, 28, 52, 0.8f));
    disc.sprite = "Circle";
    disc.raycastTarget = false;
    auto& fill = MakeImage(badge, "CircleFill", Stretch(), Rgb(255, 214, 40));
    fill.sprite = "Ring";
    fill.type = eng::ui::ImageType::Filled;
    fill.fillMethod = eng::ui::FillMethod::Radial360;
    fill.fillOrigin = 2;
    fill.raycastTarget = false;
    auto& text = MakeText(badge, "TimerTxt", Stretch(), "", 44.0f);
    text.color = {1, 1, 1, 1};
    text.outlineColor = Rgb(20, 28, 52);
    text.outlineWidth = 0.25f;
    text.wordWrapping = false;
    badge.transform().SetLocalScale(glm::vec3(0.0f));
    ads.halfTime = &badge;
    ads.circleFill = &fill;
    ads.timerTxt = &text;
}

// Above the race and the menus, under the fades: the overlay hides everything while offline
// and only its retry button answers.
void BuildOfflineOverlay(GameSceneUi& ui, GorskAds& ads) {
    auto& canvas = MakeCanvas(ui.engine, "OfflineCanvas", 4);
    auto& check = MakePanel(canvas, "CheckInternet", Stretch());
    check.AddComponent<eng::ui::SafeArea>();
    auto& internet = check.AddComponent<CheckInternet>();
    internet.gorskAds = &ads;

    auto& dim = MakeImage(check, "OfflineBackground", Stretch(), Rgb(12, 16, 30, 0.92f));
    auto& title = MakeText(check, "OfflineTitle", At({0.5f, 0.5f}, {0, 160}, {900, 120}),
                           "No internet connection", 64.0f);
    title.color = {1, 1, 1, 1};
    auto& hint = MakeText(check, "OfflineHint", At({0.5f, 0.5f}, {0, 50}, {900, 90}),
                          "Please check your connection", 44.0f);
    hint.color = Rgb(200, 210, 230);
    auto& retry = MakeButton(check, "BtnTryAgain", At({0.5f, 0.5f}, {0, -120}, {420, 130}),
                             "TRY AGAIN", Rgb(57, 208, 251));
    retry.onClick.AddListener(internet, [i = eng::Ref<CheckInternet>(&internet)] {
        if (i) i->TestAgain();
    });
    internet.tryAgain = &retry;
    for (eng::GameObject* o :
         {&dim.gameObject(), &title.gameObject(), &hint.gameObject(), &retry.gameObject()}) {
        o->SetActive(false);
    }
}

}  // namespace

void BuildAdsUi(GameSceneUi& ui) {
    auto* ads = ui.hub.GetComponent<GorskAds>();
    if (!ads) return;
    BuildHalfTimeBadge(ui, *ads);
    BuildOfflineOverlay(ui, *ads);
}

}  // namespace content
