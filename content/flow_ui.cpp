// The scene fade with its tips, the menu fade, the screen set-up and the racers' names.
#include <string>
#include <vector>

#include "content/game_ui.h"
#include "content/ui_builder.h"
#include "engine/core/engine.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/input_field.h"
#include "game/battle/Keyboard.h"
#include "game/battle/NameInputScript.h"
#include "game/battle/RandomNames.h"
#include "game/camera/FaceCam.h"
#include "game/flow/CustomResolution.h"
#include "game/flow/FadeScene.h"
#include "game/flow/FadeUi.h"
#include "game/flow/GameManager.h"

namespace content {
namespace {

// Builds the full-screen fades, the player's name field and the naming of the racers' banners on
// top of canvases and a hub that already exist. BuildFlowUi fetches the GameManager from the hub
// object and hands it to each builder: the scene fade is stored in it, while the menu fade and the
// name field read references from it. The key display and menu object must therefore be set on the
// hub beforehand, and the racers' banners must already be in the scene.
constexpr glm::vec4 Rgb(int r, int g, int b, float a = 1.0f) {
    // The float divisor keeps the fraction: integer division would turn every channel below 255
    // into 0. For example, 92 becomes about 0.36.
    return {r / 255.0f, g / 255.0f, b / 255.0f, a};
}
constexpr glm::vec4 kBrand = Rgb(92, 54, 196);  // the fade's colour
constexpr glm::vec4 kInk = Rgb(20, 48, 92);

const std::vector<std::string>& Tips() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<std::string> tips = {
        "Collect the rings of your colour to grow!",
        "Bigger racers knock smaller ones down.",
        "Fresh paint on a slide costs size - ride your own colour!",
        "Watch the gates: + and x grow you, - shrinks you.",
        "Step on pads for a boost.",
        "Find 3 keys to open the lootbox room!",
        "Freeze pads stop the racers around you.",
        "Upgrade your start size on the home screen.",
    };
    return tips;
}

// The bots' nicknames (short enough for a banner).
const std::vector<std::string>& BotNames() {
    static const std::vector<std::string> names = {
        "Zippy",  "Noodle",    "Captain", "Pixel",  "Rocket", "Biscuit", "Turbo",    "Mochi",
        "Blaze",  "Pebble",    "Comet",   "Waffle", "Ziggy",  "Nova",    "Sprinkle", "Bolt",
        "Marble", "Jellybean", "Dash",    "Pickle", "Orbit",  "Sunny",   "Twister",  "Gizmo",
        "Maple",  "Flash",     "Bubbles", "Echo",   "Donut",  "Skipper", "Spark",    "Cosmo",
        "Taco",   "Glider",    "Lucky",   "Ripple", "Toffee", "Meteor",  "Wobble",   "Zest",
    };
    return names;
}

void BuildSceneFade(GameSceneUi& ui, GameManager& hub) {
    auto& back = MakeImage(ui.fadeCanvas, "FadeScene", Stretch(), kBrand);
    auto& object = back.gameObject();
    object.AddComponent<eng::ui::CanvasGroup>();
    // The text starts empty; the label and the list of tips are both handed to FadeScene below.
    auto& tip = MakeText(object, "Quote", At({0.5f, 0.5f}, {0, 0}, {720, 300}), "", 48);
    tip.outlineColor = kInk;
    tip.outlineWidth = 0.25f;
    auto& fade = object.AddComponent<FadeScene>();
    fade.quoteT = &tip;
    fade.quote = Tips();
    hub.fadeScene = &fade;
}

void BuildMenuFade(GameSceneUi& ui, GameManager& hub) {
    auto& back = MakeImage(ui.fadeCanvas, "FadeUi", Stretch(), kBrand);
    auto& object = back.gameObject();
    object.AddComponent<eng::ui::CanvasGroup>().alpha = 0.0f;
    auto& fade = object.AddComponent<FadeUi>();
    // Takes what the hub holds at this moment, so the key display has to be assigned before this
    // runs.
    fade.keys = hub.keyManagerUI;
    fade.gm = &hub;
    object.SetActive(false);  // shown by the shop and menu buttons
}

void BuildNames(GameSceneUi& ui, GameManager& hub) {
    // Without a menu object on the hub, the name field and keyboard button go straight onto the
    // menu canvas.
    eng::GameObject* menu = hub.menuUi ? hub.menuUi.get() : &ui.menuCanvas;

    // The player's name field, with a bubble inviting a first name and the keyboard button.
    auto& field = MakeImage(*menu, "NameInput", At({0.5f, 1.0f}, {-60, -470}, {440, 96}),
                            Rgb(255, 255, 255, 0.9f));
    field.sprite = "RoundedRect";
    auto& label = MakeText(field.gameObject(), "Text", Stretch(), "", 44);
    label.color = kInk;
    label.wordWrapping = false;
    auto& placeholder = MakeText(field.gameObject(), "Placeholder", Stretch(), "Your name", 44);
    // The same ink as the label at 45% opacity, so the prompt reads as fainter than a typed name.
    placeholder.color = Rgb(20, 48, 92, 0.45f);
    auto& input = field.gameObject().AddComponent<eng::ui::InputField>();
    input.placeholder = &placeholder;  // the label is written by the player's name script
    input.characterLimit = 14;         // as long as a banner shows comfortably

    auto& bubble = MakeImage(field.gameObject(), "Bubble", At({0.5f, 0.5f}, {0, -134}, {380, 80}),
                             Rgb(255, 214, 64));
    bubble.sprite = "RoundedRect";
    // The bubble is only decoration, so it must not catch touches meant for what lies behind it.
    bubble.raycastTarget = false;
    auto& invite = MakeText(bubble.gameObject(), "Text", Stretch(), "Name your racer!", 36);
    invite.color = kInk;

    // Horizontally the field spans -280 to 160 and this button 162 to 258, so widening either one
    // makes them overlap.
    auto& pencil = MakeButton(*menu, "BtnKeyboard", At({0.5f, 1.0f}, {210, -470}, {96, 96}), "",
                              Rgb(255, 214, 64));
    if (auto* image = pencil.gameObject().GetComponent<eng::ui::Image>())
        image->sprite = "RoundedRect";
    MakeImage(pencil.gameObject(), "Icon", At({0.5f, 0.5f}, {0, 0}, {56, 56}), kInk).sprite =
        "Arrow";
    auto& keyboard = pencil.gameObject().AddComponent<Keyboard>();
    keyboard.field = &input;
    // The handler holds a Ref and tests it on each click, so a click does nothing once the Ref is
    // empty.
    pencil.onClick.AddListener(keyboard, [k = eng::Ref<Keyboard>(keyboard)] {
        if (k) k->OpenKeybaord();
    });

    // Each banner: the bots draw a nickname, the player's shows the saved name.
    for (FaceCam* face : ui.engine.FindObjectsOfType<FaceCam>(true)) {
        eng::GameObject& banner = face->gameObject();
        // The tag on the followed racer decides; a banner with no player set is treated as a
        // bot's.
        const bool isPlayer = face->player && face->player->gameObject().CompareTag("Player");
        if (isPlayer) {
            auto& names = banner.AddComponent<NameInputScript>();
            names.userInputField = &input;
            names.bubble = &bubble.gameObject();
            names.fieldLabel = &label;
        } else {
            auto& names = banner.AddComponent<RandomNames>();
            names.words = BotNames();
            // The text is looked up on the banner object itself, so the TextMesh has to sit beside
            // the FaceCam.
            names.text.Reset(banner.GetComponent<eng::TextMesh>());
        }
    }
}

}  // namespace

void BuildFlowUi(GameSceneUi& ui) {
    // The result is dereferenced at once, so the hub object must already carry its GameManager.
    auto& hub = *ui.hub.GetComponent<GameManager>();
    BuildSceneFade(ui, hub);
    BuildMenuFade(ui, hub);
    ui.engine.CreateObject("CustomResolution").AddComponent<CustomResolution>();
    BuildNames(ui, hub);
}

}  // namespace content
