// The "WELCOME BACK!" popup of the gems earned while away: a dimmed backdrop that keeps the
// fingers off the home screen, the card's shadow and the card with the offer and its collect
// button. It sits on top of the end screens; the gem counter above it receives the splash.
#include "content/game_ui.h"
#include "content/ui_builder.h"
#include "engine/core/engine.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/safe_area.h"
#include "game/economy/Offline.h"
#include "game/flow/GameManager.h"

namespace content {
namespace {

constexpr glm::vec4 Rgb(int r, int g, int b, float a = 1.0f) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a};
}
constexpr glm::vec4 kWhite{1, 1, 1, 1};
constexpr glm::vec4 kInk = Rgb(20, 48, 92);
constexpr glm::vec4 kGemBlue = Rgb(70, 220, 255);

Anchor At(glm::vec2 position, glm::vec2 size) {
    return {{0.5f, 0.5f}, {0.5f, 0.5f}, position, size};
}

// The ink copy is the element, the white face its first child a little higher; the popup
// writes both.
eng::ui::Text& ShadowedText(eng::GameObject& parent, const std::string& name, const Anchor& a,
                            const std::string& text, float size) {
    auto& shadow = MakeText(parent, name, a, text, size);
    shadow.color = kInk;
    shadow.wordWrapping = false;
    auto& face =
        MakeText(shadow.gameObject(), "Face", {{0, 0}, {1, 1}, {0, 4}, {0, 0}}, text, size);
    face.color = kWhite;
    face.outlineColor = kInk;
    face.outlineWidth = 0.2f;
    face.wordWrapping = false;
    return shadow;
}

}  // namespace

void BuildOfflineUi(GameSceneUi& ui) {
    // The component's object stays active so that the background and quit notices reach it;
    // closing hides its three parts.
    auto& root = MakePanel(ui.endCanvas, "Popup", Stretch());
    root.AddComponent<eng::ui::SafeArea>();
    auto& offline = root.AddComponent<Offline>();

    auto& dimed = MakeImage(root, "Dimed", Stretch(), Rgb(8, 14, 34, 0.72f));
    dimed.gameObject().AddComponent<eng::ui::Button>();  // a tap on it is a tap on the popup

    // The collect button covers the middle of the screen, where a start tap would land.
    const glm::vec2 card{0, 150};
    auto& shadow = Rounded(root, "PopupShadow", At(card + glm::vec2(0, -14), {700, 660}),
                           Rgb(10, 24, 60, 0.55f));
    auto& popup = Rounded(root, "PopupCard", At(card, {700, 660}), Rgb(56, 141, 205));
    auto& top =
        Rounded(popup.gameObject(), "Top", {{0, 0.45f}, {1, 1}, {0, 0}, {0, 0}}, Rgb(57, 208, 251));
    top.raycastTarget = false;
    auto& titleText =
        ShadowedText(popup.gameObject(), "Title", At({0, 250}, {660, 90}), "WELCOME BACK!", 64);
    auto& phraseText = ShadowedText(popup.gameObject(), "Phrase", At({0, 160}, {640, 60}),
                                    "While you are away", 40);
    auto& plate =
        Rounded(popup.gameObject(), "GemPlate", At({0, 45}, {440, 130}), Rgb(20, 48, 92, 0.35f));
    auto& gemIcon = MakeImage(plate.gameObject(), "GemIcon", At({-140, 0}, {96, 96}), kGemBlue);
    gemIcon.sprite = "Gem";
    gemIcon.raycastTarget = false;
    auto& gemsText = ShadowedText(plate.gameObject(), "Gems", At({50, 0}, {300, 110}), "0", 84);

    auto& collect = MakePanel(popup.gameObject(), "BtnCollect", At(-card, {400, 140}));
    auto& face = collect.AddComponent<eng::ui::Image>();
    face.sprite = "RoundedRect";
    face.type = eng::ui::ImageType::Sliced;
    face.color = Rgb(78, 188, 73);
    auto& button = collect.AddComponent<eng::ui::Button>();
    Rounded(collect, "Top", {{0, 0.45f}, {1, 1}, {0, 0}, {0, 0}}, Rgb(144, 229, 94));
    ShadowedText(collect, "Label", Stretch(), "COLLECT", 54);

    auto& date = MakeText(popup.gameObject(), "DateTxt", At({0, -280}, {640, 44}), "", 26);
    date.color = Rgb(225, 240, 255);

    offline.dimed = &dimed.gameObject();
    offline.popup = &popup.gameObject();
    offline.shadow = &shadow.gameObject();
    offline.title = &titleText;
    offline.phrase = &phraseText;
    offline.gems = &gemsText;
    offline.DateTxt = &date;
    eng::Ref<Offline> ref(&offline);
    button.onClick.AddListener([ref] {
        if (ref) ref->Earned();
    });

    // Hidden until there is something to offer.
    dimed.gameObject().SetActive(false);
    shadow.gameObject().SetActive(false);
    popup.gameObject().SetActive(false);

    if (auto* hub = ui.hub.GetComponent<GameManager>()) hub->popup = &root;
}

}  // namespace content
