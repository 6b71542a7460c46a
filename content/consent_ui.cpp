/*
 * Builds two alternative consent panels on one canvas, hands their widgets to the consent modules,
 * and can press the accept button by itself. BuildConsentPanels() comes first and returns the
 * widgets with both panels hidden; AttachConsentPanels() then passes them to whichever modules
 * exist and adds the click and toggle handlers. Showing a panel is left to its module.
 * ConsentAnswerer shares nothing with these two but the name "AgreeButton", by which it finds the
 * button each frame and taps it through injected touches.
 */
#include "content/consent_ui.h"

#include <string>

#include "content/ui_builder.h"
#include "engine/core/engine.h"
#include "engine/platform/input.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/safe_area.h"
#include "sdk/KFCustomGDPR.h"
#include "sdk/KFGDPR.h"

namespace content {
namespace {

using KiteflySdk::TrackingAutorization::KFCustomGDPR;
using KiteflySdk::TrackingAutorization::KFGDPR;

// Above the splash (0) and the loader (20).
constexpr int kConsentSortingOrder = 40;

constexpr glm::vec4 Rgb(int r, int g, int b, float a = 1.0f) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a};
}
constexpr glm::vec4 kCard = Rgb(255, 255, 255);
constexpr glm::vec4 kInk = Rgb(36, 32, 72);
constexpr glm::vec4 kAccent = Rgb(92, 54, 196);
constexpr glm::vec4 kQuiet = Rgb(226, 222, 244);

constexpr const char* kNotice =
    "We and our partners use data about your device and how you play to keep Torus Run free: "
    "to measure the game, improve it and show ads that suit you. You can read who our partners "
    "are in the settings.";
constexpr const char* kPartners =
    "Our partners\n\n"
    "Analytics: measure how levels are played.\n"
    "Attribution: tell which campaign brought you here.\n"
    "Advertising: show and measure ads.\n\n"
    "Analytics tracking can be switched off at any time in the game's settings.";

// A dimmed full-screen layer that keeps touches off what lies beneath, with a card on it.
eng::GameObject& MakeCard(eng::GameObject& root, const std::string& name, float height) {
    // The dimmed layer is the `root` passed in; this adds the card to it, centred and 720 wide,
    // with the height left to the caller.
    auto& card = MakeImage(root, name, At({0.5f, 0.5f}, {0, 0}, {720, height}), kCard);
    card.sprite = "RoundedRect";
    card.type = eng::ui::ImageType::Sliced;  // round corners, not an oval, at any size
    return card.gameObject();
}

eng::ui::Text& MakeBody(eng::GameObject& parent, const std::string& name, const Anchor& a,
                        std::string text, float size) {
    auto& body = MakeText(parent, name, a, std::move(text), size);
    body.color = kInk;
    return body;
}

// `y` counts up from the card's bottom edge. The first frame uses 330, 200 and 70, so its buttons,
// 110 high, have gaps of 20 between them.
eng::ui::Button& MakeWideButton(eng::GameObject& parent, const std::string& name, float y,
                                const std::string& label, bool primary) {
    auto& button = MakeButton(parent, name, At({0.5f, 0.0f}, {0, y}, {560, 110}), label,
                              primary ? kAccent : kQuiet);
    if (auto* image = button.gameObject().GetComponent<eng::ui::Image>()) {
        image->sprite = "RoundedRect";
        image->type = eng::ui::ImageType::Sliced;
    }
    // The caption is expected as child 0. Its colour follows the button's: white on the strong
    // accent, dark ink on the pale quiet colour, where white would be hard to read.
    if (eng::Transform* caption = button.gameObject().transform().Child(0)) {
        if (auto* text = caption->gameObject().GetComponent<eng::ui::Text>()) {
            text->color = primary ? Rgb(255, 255, 255) : kInk;
        }
    }
    return button;
}

eng::ui::Toggle& MakeSwitch(eng::GameObject& parent, int index, const std::string& label) {
    // Rows go down from 180 in steps of 130: index 0 is at 180, 1 at 50 and 2 at -80. The object
    // names count from one, so index 0 is "Toggle1".
    const float y = 180.0f - 130.0f * static_cast<float>(index);
    auto& row = MakePanel(parent, "Toggle" + std::to_string(index + 1),
                          At({0.5f, 0.5f}, {0, y}, {600, 100}));
    auto& box = MakeImage(row, "Box", At({0.0f, 0.5f}, {50, 0}, {80, 80}), kQuiet);
    box.sprite = "RoundedRect";
    auto& check =
        MakeImage(box.gameObject(), "Checkmark", At({0.5f, 0.5f}, {0, 0}, {50, 50}), kAccent);
    check.sprite = "RoundedRect";
    // The mark covers the middle of the box, so it must let touches through to the toggle beneath.
    check.raycastTarget = false;
    auto& text = MakeBody(row, "Label", At({0.0f, 0.5f}, {340, 0}, {460, 90}), label, 32);
    text.alignment = eng::ui::TextAlign::Left;
    // The switch sits on the box, so a tap on the box flips it.
    auto& toggle = box.gameObject().AddComponent<eng::ui::Toggle>();
    // The toggle uses this image to show its state, so the mark is visible just while the switch
    // is on.
    toggle.graphic = &check;
    // Starts in the off state without raising a change event, so building the panel never counts
    // as an answer from the player.
    toggle.SetIsOnWithoutNotify(false);
    return toggle;
}

}  // namespace

ConsentPanels BuildConsentPanels(eng::Engine& engine) {
    ConsentPanels out;
    auto& canvas = MakeCanvas(engine, "ConsentCanvas", kConsentSortingOrder);

    // The studio's panel.
    auto& gdpr = MakeImage(canvas, "GPDR", Stretch(), Rgb(12, 10, 30, 0.8f));
    auto& root = gdpr.gameObject();
    root.AddComponent<eng::ui::SafeArea>();
    out.GPDR = &root;

    auto& first = MakeCard(root, "FirstFrame", 1000);
    out.firstFrame = &first;
    auto& title = MakeBody(first, "Title", At({0.5f, 1.0f}, {0, -110}, {640, 120}),
                           "We care about your privacy", 48);
    title.color = kAccent;
    MakeBody(first, "Notice", At({0.5f, 1.0f}, {0, -380}, {620, 380}), kNotice, 32);
    out.AgreeButton = &MakeWideButton(first, "AgreeButton", 330, "ACCEPT", true);
    out.PlayButton = &MakeWideButton(first, "PlayButton", 200, "PLAY", false);
    out.SettingsButton = &MakeWideButton(first, "SettingsButton", 70, "SETTINGS", false);

    auto& second = MakeCard(root, "SecondFrame", 1000);
    out.secondFrame = &second;
    MakeBody(second, "Partners", At({0.5f, 1.0f}, {0, -380}, {620, 640}), kPartners, 32);
    out.settingsPlayButton = &MakeWideButton(second, "SettingsPlayButton", 90, "PLAY", true);
    // Hidden separately from the root, so that switching the root on shows the first frame alone.
    second.SetActive(false);
    root.SetActive(false);

    // The toggle panel.
    auto& toggleBack = MakeImage(canvas, "ToggleGPDR", Stretch(), Rgb(12, 10, 30, 0.8f));
    auto& toggleRoot = toggleBack.gameObject();
    toggleRoot.AddComponent<eng::ui::SafeArea>();
    out.toggleGPDR = &toggleRoot;
    auto& card = MakeCard(toggleRoot, "Card", 900);
    auto& toggleTitle = MakeBody(card, "Title", At({0.5f, 1.0f}, {0, -100}, {640, 120}),
                                 "We care about your privacy", 48);
    toggleTitle.color = kAccent;
    const char* labels[3] = {"I am old enough to play", "I accept the analytics",
                             "I accept personalised ads"};
    for (int i = 0; i < 3; ++i) out.toggles[i] = &MakeSwitch(card, i, labels[i]);
    auto& play = MakeWideButton(card, "TogglePlayButton", 90, "PLAY", true);
    play.interactable = false;  // until all three switches are on
    out.togglePlayButton = &play;
    toggleRoot.SetActive(false);
    return out;
}

// Either pointer may be null, and that module's part is then skipped. Call it once per module:
// each call adds the handlers again, and one tap would then run them twice.
void AttachConsentPanels(const ConsentPanels& panels, KFCustomGDPR* custom, KFGDPR* toggles) {
    if (custom) {
        custom->GPDR = panels.GPDR;
        custom->firstFrame = panels.firstFrame;
        custom->secondFrame = panels.secondFrame;
        custom->PlayButton = panels.PlayButton;
        custom->AgreeButton = panels.AgreeButton;
        custom->SettingsButton = panels.SettingsButton;
        // KFCustomGDPR is given no field for this button, so its click is connected here and goes
        // straight to ValidateGDPR(). The other three buttons are just handed over.
        if (panels.settingsPlayButton) {
            const eng::Ref<KFCustomGDPR> module(custom);
            panels.settingsPlayButton->onClick.AddListener(*custom, [module] {
                if (module) module.get()->ValidateGDPR();
            });
        }
    }
    if (toggles) {
        toggles->GPDR = panels.toggleGPDR;
        toggles->PlayButton = panels.togglePlayButton;
        const eng::Ref<KFGDPR> module(toggles);
        for (const auto& toggle : panels.toggles) {
            if (!toggle) continue;
            // All the switches share this handler, which passes on the new state but not which
            // switch changed.
            toggle->onValueChanged.AddListener(*toggles, [module](bool on) {
                if (module) module.get()->CheckToggle(on);
            });
        }
    }
}

// Spreads one tap over two calls: the first presses and the next releases. If the button is still
// showing on the third call, a new tap begins.
void ConsentAnswerer::BeforeFrame(eng::Engine& engine) {
    // The release comes before the button is looked up, so the touch is ended even when the panel
    // has closed in the meantime.
    if (down_) {
        engine.input().InjectTouch(0, eng::TouchPhase::Ended, at_);
        down_ = false;
        return;
    }
    const eng::GameObject* accept = engine.FindIncludingInactive("AgreeButton");
    // The button's own flag may be on while its panel is off, so the test covers its parents too.
    if (!accept || !accept->ActiveInHierarchy()) return;
    const auto* rect = accept->GetComponent<eng::ui::RectTransform>();
    if (!rect) return;
    // The point is kept in a member so that the release lands exactly where the press did, even if
    // the layout moves between the two frames.
    at_ = rect->ScreenCenter();
    engine.input().InjectTouch(0, eng::TouchPhase::Began, at_);
    down_ = true;
    // Counted at the press, so a tap still waiting for its release is already included.
    ++taps_;
}

}  // namespace content
