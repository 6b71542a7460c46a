/*
 * Builds the ad interface once from engine UI objects, then only switches parts on and off and
 * rewrites their text and colours. Of finds or creates the overlay, and Build fills the references
 * that the show, update and hide methods work through; each of them does nothing while its main
 * reference is empty. A full-screen ad goes through ShowFullScreen, UpdateFullScreen and
 * HideFullScreen in that order, independently of the banner. Button handlers call AdNetwork and
 * change nothing here themselves.
 */
#include "sdk/vendors/AdOverlay.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/sprite_set.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/safe_area.h"
#include "engine/ui/text.h"
#include "sdk/vendors/AdNetwork.h"

namespace Vendors {
namespace {

constexpr int kUiLayer = 5;

// Where a panel sits in its parent: anchors as fractions of the parent, then an offset and a size.
// With both anchors at one point, size is the panel's own; with anchors apart, it adds to the span
// between them.
struct Place {
    glm::vec2 min{0.5f, 0.5f};
    glm::vec2 max{0.5f, 0.5f};
    glm::vec2 position{0.0f};
    glm::vec2 size{100.0f, 100.0f};
};

constexpr Place kStretch{{0, 0}, {1, 1}, {0, 0}, {0, 0}};

// Every object below the root is made here, so each has the UI layer and a RectTransform before an
// image or text is added to it.
eng::GameObject& Panel(eng::GameObject& parent, std::string name, const Place& p) {
    auto& o = parent.AddChild(std::move(name));
    o.SetLayer(kUiLayer);
    auto& rt = o.AddComponent<eng::ui::RectTransform>();
    rt.anchorMin = p.min;
    rt.anchorMax = p.max;
    rt.anchoredPosition = p.position;
    rt.sizeDelta = p.size;
    return o;
}

eng::ui::Image& Picture(eng::GameObject& parent, std::string name, const Place& p, glm::vec4 color,
                        bool catchesClicks = false) {
    auto& image = Panel(parent, std::move(name), p).AddComponent<eng::ui::Image>();
    image.color = color;
    image.raycastTarget = catchesClicks;
    return image;
}

eng::ui::Text& Label(eng::GameObject& parent, std::string name, const Place& p, std::string text,
                     float size, glm::vec4 color = {1, 1, 1, 1}) {
    auto& label = Panel(parent, std::move(name), p).AddComponent<eng::ui::Text>();
    label.text = std::move(text);
    label.fontSize = size;
    label.color = color;
    return label;
}

// White at the top to a darker grey at the bottom: tinted by an image's colour it gives the
// creative its gradient.
eng::SpriteImage Gradient() {
    eng::SpriteImage image;
    image.width = 4;
    image.height = 64;
    image.rgba.reserve(static_cast<std::size_t>(image.width * image.height * 4));
    for (int y = 0; y < image.height; ++y) {
        // Runs from 0 on the first row to 1 on the last, hence height - 1. The grey falls from 255
        // to 115, as 255 * 0.45 = 114.75 is rounded.
        const float t = static_cast<float>(y) / static_cast<float>(image.height - 1);
        const auto v = static_cast<std::uint8_t>(std::lround(255.0f * (1.0f - 0.55f * t)));
        for (int x = 0; x < image.width; ++x) {
            image.rgba.insert(image.rgba.end(), {v, v, v, 255});
        }
    }
    return image;
}

}  // namespace

AdOverlay& AdOverlay::Of(eng::Engine& engine) {
    if (auto* found = engine.FindObjectOfType<AdOverlay>(true)) return *found;
    eng::SpriteSet::Register(kGradientSprite, &Gradient);
    auto& root = engine.CreateObject(kObjectName);
    root.SetLayer(kUiLayer);
    // Above every canvas of the game, and reachable by fingers before them.
    root.AddComponent<eng::ui::Canvas>().sortingOrder = std::numeric_limits<int>::max();
    root.AddComponent<eng::ui::RectTransform>();
    root.AddComponent<eng::ui::GraphicRaycaster>();
    engine.DontDestroyOnLoad(root);
    auto& overlay = root.AddComponent<AdOverlay>();
    // Build reads gameObject(), so the component must already be attached. The early return above
    // keeps it from running twice on one overlay.
    overlay.Build();
    return overlay;
}

void AdOverlay::Build() {
    eng::GameObject& root = gameObject();

    // The banner and the full-screen ad's controls keep clear of a notch and a home bar; only
    // the full-screen backdrop covers the whole screen.
    eng::GameObject& safe = Panel(root, "AdSafeArea", kStretch);
    safe.AddComponent<eng::ui::SafeArea>();

    // The banner first, so a full-screen ad covers it.
    auto& banner = Picture(safe, "AdBanner", {{0.5f, 0.0f}, {0.5f, 0.0f}, {0, 50}, {640, 100}},
                           {0, 0, 0, 1}, true);
    auto& bannerButton = banner.gameObject().AddComponent<eng::ui::Button>();
    bannerButton.onClick.AddListener(*this, [] { AdNetwork::ClickBanner(); });
    bannerText_ = Label(banner.gameObject(), "AdBannerText", kStretch, "", 26.0f);
    banner.gameObject().SetActive(false);
    banner_ = banner.gameObject();

    // A full-screen blocker: nothing under the ad can be tapped while it shows.
    auto& screen = Picture(root, "AdFullScreen", kStretch, {0.02f, 0.02f, 0.05f, 0.96f}, true);
    eng::GameObject& full = screen.gameObject();
    // Covers 8% to 92% of the width and 18% to 82% of the height, leaving strips above and below
    // for the controls.
    auto& creative = Picture(full, "AdCreative", {{0.08f, 0.18f}, {0.92f, 0.82f}, {0, 0}, {0, 0}},
                             {1, 1, 1, 1}, true);
    creative.sprite = kGradientSprite;
    creative_ = creative;
    auto& creativeButton = creative.gameObject().AddComponent<eng::ui::Button>();
    creativeButton.onClick.AddListener(*this, [] { AdNetwork::ClickAd(); });
    product_ = Label(creative.gameObject(), "AdProduct",
                     {{0.05f, 0.55f}, {0.95f, 0.80f}, {0, 0}, {0, 0}}, "", 88.0f);
    slogan_ = Label(creative.gameObject(), "AdSlogan",
                    {{0.08f, 0.35f}, {0.92f, 0.52f}, {0, 0}, {0, 0}}, "", 40.0f);
    // Looks like a button but has none: its image does not catch clicks, and the handler sits on
    // the creative around it.
    auto& cta = Picture(creative.gameObject(), "AdCallToAction",
                        {{0.5f, 0.16f}, {0.5f, 0.16f}, {0, 0}, {360, 96}}, {1, 1, 1, 0.92f});
    cta.sprite = "RoundedRect";
    Label(cta.gameObject(), "AdCallToActionText", kStretch, "Get it now", 40.0f,
          {0.1f, 0.1f, 0.15f, 1.0f});

    // Lies under the full-screen object so that both hide together. That puts it outside
    // AdSafeArea, so it needs a SafeArea of its own. Added after the creative to be drawn over it.
    eng::GameObject& controls = Panel(full, "AdControls", kStretch);
    controls.AddComponent<eng::ui::SafeArea>();
    Label(controls, "AdLabel", {{0, 1}, {0, 1}, {160, -60}, {300, 60}}, "Advertisement", 30.0f,
          {0.85f, 0.85f, 0.9f, 1.0f});
    countdown_ =
        Label(controls, "AdCountdown", {{0.5f, 1}, {0.5f, 1}, {0, -60}, {200, 70}}, "", 44.0f);
    rewardHint_ = Label(controls, "AdRewardHint", {{0.5f, 0}, {0.5f, 0}, {0, 110}, {700, 70}}, "",
                        34.0f, {1.0f, 0.86f, 0.3f, 1.0f});

    auto& close = Picture(controls, "AdCloseButton", {{1, 1}, {1, 1}, {-80, -70}, {100, 100}},
                          {0.15f, 0.15f, 0.18f, 0.95f}, true);
    close.sprite = "Circle";
    auto& closeButton = close.gameObject().AddComponent<eng::ui::Button>();
    closeButton.onClick.AddListener(*this, [] { AdNetwork::CloseAd(); });
    Label(close.gameObject(), "AdCloseLabel", kStretch, "X", 48.0f);
    close.gameObject().SetActive(false);
    closeButton_ = close.gameObject();

    full.SetActive(false);
    fullScreen_ = full;
}

void AdOverlay::ShowFullScreen(const Creative& creative) {
    if (!fullScreen_) return;
    rewarded_ = creative.rewarded;
    if (creative_) creative_->color = creative.top;
    if (product_) product_->text = creative.product;
    if (slogan_) {
        slogan_->text = creative.slogan;
        // 85% white keeps the slogan light whatever the bottom colour: a channel of 0 becomes
        // 0.85, one of 0.4 becomes 0.91. Alpha is blended too, so it is set back to 1 below.
        slogan_->color = glm::mix(creative.bottom, glm::vec4(1.0f), 0.85f);
        slogan_->color.a = 1.0f;
    }
    // The last ad may have left the button active, since HideFullScreen does not touch it.
    if (closeButton_) closeButton_->SetActive(false);
    fullScreen_->SetActive(true);
}

// Ignored unless an ad is showing, so ShowFullScreen has to come first.
void AdOverlay::UpdateFullScreen(double remaining, bool closeShown, bool rewardEarned) {
    if (!fullScreen_ || !fullScreen_->ActiveSelf()) return;
    // Rounds up, so 4.2 shows as 5 and 0 appears only when time is up. The 1e-9 absorbs
    // floating-point residue: 5.0000000001 gives 5, not 6. Negative time counts as 0.
    const int seconds = static_cast<int>(std::ceil(std::max(0.0, remaining) - 1e-9));
    if (countdown_) countdown_->text = seconds > 0 ? std::to_string(seconds) : "";
    if (rewardHint_) {
        // An unrewarded ad clears the hint, which may still hold text from an earlier rewarded
        // one.
        rewardHint_->text = !rewarded_     ? ""
                            : rewardEarned ? "Reward earned"
                                           : "Reward in " + std::to_string(seconds) + " s";
    }
    if (closeButton_ && closeButton_->ActiveSelf() != closeShown)
        closeButton_->SetActive(closeShown);
}

void AdOverlay::HideFullScreen() {
    if (fullScreen_) fullScreen_->SetActive(false);
}

bool AdOverlay::FullScreenShown() const { return fullScreen_ && fullScreen_->ActiveSelf(); }

void AdOverlay::ShowBanner(const std::string& text, glm::vec4 background) {
    if (!banner_) return;
    if (bannerText_) bannerText_->text = text;
    if (auto* image = banner_->GetComponent<eng::ui::Image>()) image->color = background;
    banner_->SetActive(true);
}

void AdOverlay::HideBanner() {
    if (banner_) banner_->SetActive(false);
}

bool AdOverlay::BannerShown() const { return banner_ && banner_->ActiveSelf(); }

// Reports values as last set. After HideFullScreen the product, countdown and close button keep
// the last ad's state, so read them together with fullScreen.
eng::Json AdOverlay::Describe() const {
    return {{"fullScreen", FullScreenShown()},
            {"closeButton", closeButton_ && closeButton_->ActiveSelf()},
            {"countdown", countdown_ ? countdown_->text : ""},
            {"product", product_ ? product_->text : ""},
            {"banner", BannerShown()},
            {"bannerText", bannerText_ ? bannerText_->text : ""}};
}

}  // namespace Vendors
