// The settings menu of the home screen: a gear at the top right, beside the level banner, that
// opens a panel with the sound and vibration switches. The sound row shows the music and sound
// entries (one setting governs both), the vibration row its own. While the panel is open a dim
// backdrop covers the home screen: a press there closes the menu and starts nothing.
#include <string>

#include "content/game_ui.h"
#include "content/ui_builder.h"
#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "game/ads/GorskAds.h"
#include "game/flow/GameManager.h"
#include "game/settings/BtnTaptic.h"
#include "game/settings/SettingsMenu.h"
#include "game/settings/SettingsMenuItem.h"
#include "game/settings/ToggleScript.h"

namespace content {
namespace {

constexpr glm::vec4 Rgb(int r, int g, int b, float a = 1.0f) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a};
}
constexpr glm::vec4 kWhite{1, 1, 1, 1};
constexpr glm::vec4 kInk = Rgb(20, 48, 92);
constexpr glm::vec4 kPlate = Rgb(19, 84, 170, 0.95f);
constexpr glm::vec4 kPanel = Rgb(56, 141, 205, 0.97f);
constexpr glm::vec4 kRow = Rgb(20, 48, 92, 0.3f);

constexpr float kPanelWidth = 500.0f;
constexpr float kRowHeight = 100.0f;

// An element the size of `size` hung from the top centre of its parent.
Anchor FromTop(float y, glm::vec2 size) { return {{0.5f, 1.0f}, {0.5f, 1.0f}, {0, y}, size}; }

// An icon that is one of the menu's entries: a press on it only logs the entry's name.
void Entry(eng::GameObject& row, const std::string& name, float x, const std::string& sprite) {
    auto& entry = MakePanel(row, name, {{0, 0.5f}, {0, 0.5f}, {x, 0}, {72, 72}});
    auto& hit = entry.AddComponent<eng::ui::Image>();
    hit.color = {1, 1, 1, 0};  // the icon's whole square catches the press
    entry.AddComponent<eng::ui::Button>();
    entry.AddComponent<SettingsMenuItem>();
    Icon(entry, "Icon", Stretch(), sprite);
}

// A row's label, from `left` onwards, and its switch: the track is the switch's image, the knob
// its first child.
void Switch(eng::GameObject& row, const std::string& label, float left, bool vibration) {
    constexpr float kRight = 150.0f;  // the switch's room
    auto& text =
        MakeText(row, "Label", {{0, 0}, {1, 1}, {(left - kRight) / 2.0f, 0}, {-(left + kRight), 0}},
                 label, 30);
    text.alignment = eng::ui::TextAlign::Left;
    text.color = kWhite;
    text.outlineColor = kInk;
    text.outlineWidth = 0.3f;
    text.wordWrapping = false;

    auto& track = MakeImage(row, vibration ? "VibrationToggle" : "SoundToggle",
                            {{1, 0.5f}, {1, 0.5f}, {-78, 0}, {124, 64}});
    track.type = eng::ui::ImageType::Sliced;
    track.sprite = "ToggleOn";
    auto& knob = MakeImage(track.gameObject(), "Knob", At({0.5f, 0.5f}, {30, 0}, {54, 54}));
    knob.sprite = "Circle";
    knob.raycastTarget = false;
    auto& button = track.gameObject().AddComponent<eng::ui::Button>();
    auto& toggle = track.gameObject().AddComponent<ToggleScript>();
    toggle.on = "ToggleOn";
    toggle.off = "ToggleOff";
    toggle.vib = vibration;
    eng::Ref<ToggleScript> ref(&toggle);
    button.onClick.AddListener([ref] {
        if (ref) ref->Toggle();
    });
}

}  // namespace

void BuildSettingsUi(GameSceneUi& ui) {
    // Under the home screen's menu: the level start hides it with the rest of the menu.
    auto* hub = ui.hub.GetComponent<GameManager>();
    eng::GameObject* menuUi = hub && hub->menuUi ? hub->menuUi.get() : &ui.menuCanvas;
    auto& root = MakePanel(*menuUi, "Settings", Stretch());

    auto& backdrop = MakeImage(root, "SettingsBackdrop", Stretch(), Rgb(8, 14, 34, 0.45f));
    backdrop.gameObject().AddComponent<eng::ui::Button>();  // a press on it closes the menu

    // Clear of the gem counter above and the progress panel below.
    auto& menuObject = MakePanel(root, "SettingsMenu", At({1, 1}, {-80, -185}, {100, 100}));

    // Child 0: the main button, its icon as its first child.
    auto& gear = MakePanel(menuObject, "BtnSettings", Stretch());
    auto& plate = gear.AddComponent<eng::ui::Image>();
    plate.sprite = "Circle";
    plate.color = kPlate;
    auto& gearButton = gear.AddComponent<eng::ui::Button>();
    Icon(gear, "Icon", Frac(0.14f, 0.14f, 0.86f, 0.86f), "Gear");
    auto& taptic = gear.AddComponent<BtnTaptic>();
    if (auto* ads = ui.hub.GetComponent<GorskAds>()) taptic.gorskAds = ads;

    // The panel hangs below the gear, right-aligned with it; it clips its rows while it grows.
    auto& panel =
        Rounded(menuObject, "SettingsPanel", {{1, 0}, {1, 0}, {0, -12}, {kPanelWidth, 0}}, kPanel);
    panel.raycastTarget = true;
    auto* panelRect = panel.GetComponent<eng::ui::RectTransform>();
    panelRect->pivot = {1.0f, 1.0f};
    panel.gameObject().AddComponent<eng::ui::Button>();  // a press on the panel stays in it
    auto& clip = panel.gameObject().AddComponent<eng::ui::ScrollRect>();
    clip.vertical = false;

    auto& title =
        MakeText(panel.gameObject(), "Title", FromTop(-48, {kPanelWidth, 70}), "SETTINGS", 46);
    title.color = kWhite;
    title.outlineColor = kInk;
    title.outlineWidth = 0.35f;

    const glm::vec2 rowSize{kPanelWidth - 40.0f, kRowHeight};
    auto& sound = Rounded(panel.gameObject(), "SoundRow", FromTop(-145, rowSize), kRow);
    Entry(sound.gameObject(), "Music", 50, "Note");
    Entry(sound.gameObject(), "Sounds", 122, "Speaker");
    Switch(sound.gameObject(), "SOUND", 172, false);
    auto& vibration = Rounded(panel.gameObject(), "VibrationRow", FromTop(-260, rowSize), kRow);
    Entry(vibration.gameObject(), "Vibration", 50, "Phone");
    Switch(vibration.gameObject(), "VIBRATION", 100, true);

    auto& menu = menuObject.AddComponent<SettingsMenu>();
    menu.panel = panelRect;
    menu.backdrop = &backdrop.gameObject();
    menu.lown = 0.0f;
    menu.high = 360.0f;
    menu.expandDuration = 0.25f;
    menu.collapseDuration = 0.2f;
    menu.expandEase = eng::Ease::OutBack;
    menu.collapseEase = eng::Ease::InBack;

    // The open menu comes to the front of the home screen, over what was built after it.
    eng::Ref<eng::GameObject> rootRef(&root);
    eng::Ref<BtnTaptic> tapticRef(&taptic);
    gearButton.onClick.AddListener([rootRef, tapticRef] {
        if (tapticRef) tapticRef->VibMoi();
        if (!rootRef) return;
        if (eng::GameObject* up = rootRef->Parent())
            rootRef->transform().SetSiblingIndex(
                static_cast<int>(up->transform().Children().size()) - 1);
    });
}

}  // namespace content
