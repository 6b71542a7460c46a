// The two shops of the home screen: body colours and hats. Each panel shows the display model
// turning on its stage (a camera far below the course draws it into a texture), a scrolling
// row of item buttons, a close button and a play button; the hat shop adds a no-hat button.
// The home screen opens them through the menu fade; the sky changes while a panel is open.
#include <array>
#include <cmath>
#include <memory>

#include "content/assets.h"
#include "content/game_ui.h"
#include "content/racer_model.h"
#include "content/ui_builder.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_generators.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/outline.h"
#include "engine/render/render_texture.h"
#include "engine/render/sprite_paint.h"
#include "engine/render/sprite_set.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/safe_area.h"
#include "engine/ui/scroll_rect.h"
#include "game/GameTags.h"
#include "game/economy/PlayerRotateShop.h"
#include "game/economy/Shop.h"
#include "game/economy/Shop2.h"
#include "game/economy/ShopSkybox.h"
#include "game/flow/FadeUi.h"
#include "game/flow/GameManager.h"
#include "game/rings/PlayerColor.h"

namespace content {
namespace {

// Channels come in as 0 to 255 and leave as 0 to 1, but alpha is passed through unchanged, so a
// caller with a byte alpha must divide it first, as the item button does with 120.0f / 255.0f.
constexpr glm::vec4 Rgb(int r, int g, int b, float a = 1.0f) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a};
}
constexpr glm::vec4 kWhite{1, 1, 1, 1};
constexpr glm::vec4 kInk = Rgb(20, 48, 92);
constexpr glm::vec4 kHatGold{0.95f, 0.85f, 0.2f, 1.0f};
constexpr glm::vec3 kStage{0.0f, -2500.0f, 0.0f};  // far below the course, out of the race's view
constexpr const char* kSelectedBack = "ShopSelectedBack";
constexpr const char* kUnSelectedBack = "RoundedRect";

// Switches the stage camera with its panel, so the model is drawn only while it is seen.
class StageWhileShown : public eng::Component {
    ENG_COMPONENT(StageWhileShown)
public:
    // Both panels point at the one stage camera and the last call wins. One panel must therefore
    // be switched off before the other is switched on, or its OnDisable would stop the picture for
    // the panel still showing.
    eng::Ref<eng::Camera> stage;
    void OnEnable() override {
        if (stage) stage->SetEnabled(true);
    }
    void OnDisable() override {
        if (stage) stage->SetEnabled(false);
    }
};

void RegisterShopSprites() {
    using eng::paint::Box;
    using eng::paint::Layer;
    using eng::paint::Paint;
    using eng::paint::Polygon;
    // The selected item: a white card inside a gold rim.
    eng::SpriteSet::Register(kSelectedBack, [] {
        // The layers are painted in order, so the white card has to follow the gold box. The
        // card's half size is 0.8 against 0.98, which leaves a rim 0.18 wide on each side.
        const Layer l[] = {{[](glm::vec2 p) {
                                return Box(p, {0.98f, 0.98f}, 0.6f);
                            },
                            Rgb(255, 196, 40)},
                           {[](glm::vec2 p) {
                                return Box(p, {0.8f, 0.8f}, 0.42f);
                            },
                            kWhite}};
        return Paint(96, l, 36);
    });
    // The hats, as the racers wear them: cones on even holders, cylinders on odd ones, a
    // little taller every step of four.
    for (int i = 0; i < 12; ++i) {
        // Only i % 4 sets the height, so the twelve names share four shapes. Hats 0, 4 and 8 are
        // the same cone with h = 0.2, and hats 1, 5 and 9 the same cylinder with h = 0.23.
        const float h = 0.2f + 0.03f * static_cast<float>(i % 4);
        const bool cone = i % 2 == 0;
        // The painter copies h and cone, so it does not depend on loop variables that are gone by
        // the time it may run.
        eng::SpriteSet::Register("ShopHat" + std::to_string(i), [h, cone] {
            // The crown starts at -0.55 and is scaled by 3.2 to fill the icon. Hat 0, a cone, ends
            // at -0.55 + 0.4 * 3.2 = 0.73; hat 1, a cylinder, at -0.55 + 0.23 * 3.2 = 0.186.
            const float top = -0.55f + (cone ? h + 0.2f : h) * 3.2f;
            auto shape = [cone, top](glm::vec2 p) {
                const float brim = Box(p - glm::vec2(0.0f, -0.62f), {0.78f, 0.09f}, 0.08f);
                if (cone) {
                    const glm::vec2 v[] = {{-0.5f, -0.55f}, {0.5f, -0.55f}, {0.0f, top}};
                    // Box and Polygon give signed distances, so the smaller of the two is the
                    // union of brim and crown. Rimmed then outlines one silhouette, with no ink
                    // line where the parts overlap.
                    return std::min(brim, Polygon(p, v));
                }
                // Box is placed by its centre and half size, so the crown's span is halved. For
                // hat 1 half is 0.368 and the centre -0.182, which puts the crown from -0.55 up to
                // 0.186.
                const float half = (top + 0.55f) / 2.0f;
                const float crown = Box(p - glm::vec2(0.0f, -0.55f + half), {0.46f, half}, 0.06f);
                return std::min(brim, crown);
            };
            const auto l = eng::paint::Rimmed(shape, kHatGold, kInk, 0.06f);
            return Paint(96, l);
        });
    }
}

// The item button both shops copy: background image and button, then by child index
// 0 picture, 1 price, 2 gem icon, 3 spacer, 4 and 5 the coming-soon veil and star, 6 to 8 the
// ad-unlock plate, "FREE" and the video icon.
const eng::Prefab& ItemButtonPrefab() {
    // Built once and kept for the whole run, because both shops store its address as their
    // itemTemplate.
    static const eng::Prefab prefab{
        "ShopItem", [](eng::GameObject& root) {
            root.SetLayer(5);
            auto& rt = root.AddComponent<eng::ui::RectTransform>();
            rt.sizeDelta = {210, 250};
            auto& face = root.AddComponent<eng::ui::Image>();
            face.sprite = kUnSelectedBack;
            face.type = eng::ui::ImageType::Sliced;
            face.color = Rgb(0, 0, 0, 120.0f / 255.0f);
            root.AddComponent<eng::ui::Button>();

            // The order in which children are added to the root is their index, so a new child
            // belongs after the video icon; one put in between would shift the parts behind it.
            // The pictures and texts here refuse raycasts so that a tap reaches the button beneath
            // them.
            auto& picture = MakeImage(root, "Picture", At({0.5f, 0.5f}, {0, 28}, {140, 140}));
            picture.raycastTarget = false;
            auto& price = MakeText(root, "Price", At({0.5f, 0.5f}, {22, -88}, {150, 56}), "0", 42);
            price.color = kWhite;
            price.outlineColor = kInk;
            price.outlineWidth = 0.3f;
            price.raycastTarget = false;
            auto& gem = MakeImage(root, "GemIcon", At({0.5f, 0.5f}, {-58, -88}, {50, 50}));
            gem.sprite = "Gem";
            gem.raycastTarget = false;
            // Has no size and shows nothing. It keeps index 3 occupied, so that the veil stays at
            // 4 and the parts after it keep their places.
            MakePanel(root, "Spacer", At({0.5f, 0.5f}, {0, 0}, {0, 0}));
            auto& veil = MakeImage(root, "SoonVeil", Stretch(), Rgb(10, 20, 40, 0.55f));
            veil.sprite = kUnSelectedBack;
            veil.type = eng::ui::ImageType::Sliced;
            veil.raycastTarget = false;
            // The veil, star, ad plate, "FREE" and video icon all start hidden, so a fresh copy
            // looks like a plain item with a gem price.
            veil.gameObject().SetActive(false);
            auto& star = MakeImage(root, "SoonStar", At({0.5f, 0.5f}, {0, -40}, {60, 60}));
            star.sprite = "Star";
            star.raycastTarget = false;
            star.gameObject().SetActive(false);
            auto& plate =
                MakeImage(root, "AdPlate", At({0.5f, 0.0f}, {0, 40}, {190, 64}), Rgb(78, 188, 73));
            plate.sprite = kUnSelectedBack;
            plate.type = eng::ui::ImageType::Sliced;
            plate.raycastTarget = false;
            plate.gameObject().SetActive(false);
            auto& free = MakeText(root, "Free", At({0.5f, 0.0f}, {-26, 40}, {120, 56}), "FREE", 38);
            free.color = kWhite;
            free.outlineColor = kInk;
            free.outlineWidth = 0.3f;
            free.raycastTarget = false;
            free.gameObject().SetActive(false);
            auto& video =
                MakeImage(root, "Video", At({0.5f, 0.0f}, {58, 40}, {50, 38}), Rgb(235, 70, 90));
            video.sprite = kUnSelectedBack;
            video.type = eng::ui::ImageType::Sliced;
            video.raycastTarget = false;
            // The lens is a child of the video icon and not of the root. It takes no index of its
            // own there, and it is hidden and shown together with the icon.
            auto& lens = MakeImage(video.gameObject(), "Lens",
                                   {{0.3f, 0.28f}, {0.7f, 0.72f}, {0, 0}, {0, 0}});
            lens.sprite = "Triangle";
            lens.raycastTarget = false;
            video.gameObject().SetActive(false);
        }};
    return prefab;
}

// The display model: a racer's body (the runner, standing idle) on the player's shared
// materials, so it always wears what the player wears. Its root carries the shop tag.
struct Stage {
    // Neither pointer owns its object, as both live in the engine's scene. BuildShopUi wraps the
    // model in a Ref before handing it to the shops, and StageWhileShown does the same for the
    // camera.
    eng::GameObject* model = nullptr;
    eng::Camera* camera = nullptr;
    eng::SharedRenderTexture picture;
};

// Builds everything under one rig object placed at kStage, so the model, disc and camera keep
// their positions relative to each other wherever the stage is put.
Stage BuildStage(eng::Engine& engine) {
    Assets& assets = SharedAssets();
    auto& rig = engine.CreateObject("ShopStage");
    rig.transform().SetPosition(kStage);
    auto& model = rig.AddChild("ShopModel");
    model.SetTag(std::string(tags::kCam));
    model.AddComponent<PlayerRotateShop>().speed = 40.0f;
    model.transform().SetLocalEulerAngles({0.0f, 200.0f, 0.0f});
    auto& body = model.AddChild("Body");
    auto& colour = body.AddComponent<PlayerColor>();
    body.AddComponent<eng::Outline>().outlineWidth = 3.0f;
    auto dress = [](eng::GameObject& o, eng::SharedMesh mesh, eng::SharedMaterial material) {
        o.AddComponent<eng::MeshFilter>(std::move(mesh));
        return &o.AddComponent<eng::MeshRenderer>(std::move(material));
    };
    DressRacerBody(body, colour,
                   {.body = assets.playerBody, .head = assets.playerHead, .hat = assets.hat});
    // A disc to stand on.
    auto& disc = rig.AddChild("Disc");
    disc.transform().SetLocalScale({2.2f, 0.08f, 2.2f});
    dress(disc, eng::meshes::Cylinder(0.5f, 1.0f),
          eng::MakeMaterial("ShopDisc", {0.98f, 0.98f, 1.0f, 1.0f}));

    auto& eye = rig.AddChild("ShopCamera");
    // The camera stands 4.4 from the model and is tilted by 12 degrees. Its line of sight drops
    // 4.4 * tan(12) = 0.94 on the way, so it meets the model about 0.77 above the rig's origin.
    // Changing the distance or height means adjusting the tilt as well.
    eye.transform().SetLocalPosition({0.0f, 1.7f, -4.4f});
    eye.transform().SetLocalEulerAngles({12.0f, 0.0f, 0.0f});
    auto& camera = eye.AddComponent<eng::Camera>();
    camera.fieldOfView = 38.0f;
    camera.nearClipPlane = 0.5f;
    // With the course 2500 units away, a far plane of 20 keeps it out of this picture, just as the
    // distance keeps the stage out of the race's view.
    camera.farClipPlane = 20.0f;
    camera.clearFlags = eng::CameraClear::SolidColor;
    camera.backgroundColor = {0.0f, 0.0f, 0.0f, 0.0f};  // the panel shows through
    camera.depth = -10.0f;
    // The camera and the raw images of both panels share this texture. It is square like the 720
    // by 720 view that shows it, so the model is not stretched; change both shapes together.
    auto picture = std::make_shared<eng::RenderTexture>(512, 512);
    picture->name = "ShopStage";
    camera.targetTexture = picture;
    camera.SetEnabled(false);  // drawn only while a panel shows it
    return {&model, &camera, picture};
}

struct Panel {
    // The root is what gets switched on and off to open and close the panel; content is the
    // scrolled row, which the shop receives as its shopScrollView.
    eng::GameObject* root = nullptr;
    eng::GameObject* content = nullptr;
};

// Restyles a button from MakeButton for the shops. It relies on MakeButton putting an Image on the
// button itself and at least one child below it, since neither is checked; only the Text on that
// first child may be absent. That holds for buttons with an empty label too.
eng::ui::Button& PanelButton(eng::GameObject& parent, const std::string& name, const Anchor& a,
                             const std::string& label, glm::vec4 color, float size = 44.0f) {
    auto& button = MakeButton(parent, name, a, label, color);
    auto* face = button.GetComponent<eng::ui::Image>();
    face->sprite = kUnSelectedBack;
    face->type = eng::ui::ImageType::Sliced;
    if (auto* text = button.gameObject().Child(0)->GetComponent<eng::ui::Text>()) {
        text->fontSize = size;
        text->color = kWhite;
        text->outlineColor = kInk;
        text->outlineWidth = 0.3f;
    }
    return button;
}

// Builds one closed panel with its title, stage view and empty item row. The caller adds the
// buttons and gives the content to its shop.
Panel BuildPanel(GameSceneUi& ui, const std::string& name, const std::string& title,
                 const Stage& stage) {
    auto& back = MakeImage(ui.menuCanvas, name, Stretch(), Rgb(38, 92, 180));
    auto& root = back.gameObject();
    root.AddComponent<eng::ui::SafeArea>();
    auto& glow = MakeImage(root, "Glow", {{0, 0.35f}, {1, 1}, {0, 0}, {0, 0}}, Rgb(66, 150, 235));
    glow.raycastTarget = false;
    auto& heading = MakeText(root, "Title", At({0.5f, 1.0f}, {0, -300}, {700, 110}), title, 84);
    heading.color = kWhite;
    heading.outlineColor = kInk;
    heading.outlineWidth = 0.35f;
    heading.raycastTarget = false;
    auto& view = root.AddChild("Stage");
    view.SetLayer(5);
    auto& viewRect = view.AddComponent<eng::ui::RectTransform>();
    // Equal anchors pin the view to a single point, so sizeDelta is its real size and not a
    // difference from the parent's.
    viewRect.anchorMin = viewRect.anchorMax = {0.5f, 0.56f};
    viewRect.sizeDelta = {720, 720};
    auto& raw = view.AddComponent<eng::ui::RawImage>();
    raw.texture = stage.picture;
    raw.raycastTarget = false;
    // It has to sit on the root, because the root is the object that opening and closing switches;
    // that is what turns the camera on and off.
    root.AddComponent<StageWhileShown>().stage = stage.camera;

    // The row of items along the bottom, dragged sideways.
    auto& strip = MakeImage(root, "ShopScroll", {{0, 0}, {1, 0}, {0, 470}, {-40, 300}},
                            Rgb(20, 48, 92, 0.35f));
    strip.sprite = kUnSelectedBack;
    strip.type = eng::ui::ImageType::Sliced;
    auto& scroll = strip.gameObject().AddComponent<eng::ui::ScrollRect>();
    scroll.horizontal = true;
    scroll.vertical = false;
    auto& content = strip.gameObject().AddChild("shopScrollView");
    content.SetLayer(5);
    auto& contentRect = content.AddComponent<eng::ui::RectTransform>();
    // Anchor and pivot both sit at the left middle, so the row starts at the strip's left edge and
    // grows to the right. Nine buttons of 210 with 22 between them and at both ends need 2110; the
    // twelve hats need 2806.
    contentRect.anchorMin = contentRect.anchorMax = {0.0f, 0.5f};
    contentRect.pivot = {0.0f, 0.5f};
    contentRect.sizeDelta = {0, 260};
    auto& row = content.AddComponent<eng::ui::LayoutGroup>();
    row.axis = eng::ui::LayoutAxis::Horizontal;
    row.spacing = 22.0f;
    row.padding = {22, 22, 0, 0};
    // Buttons keep the template's height of 250 and are not pulled to the row's 260.
    row.stretchCrossAxis = false;
    scroll.content = &contentRect;
    root.SetActive(false);
    return {&root, &content};
}

}  // namespace

// Runs once per scene, after the hub, the player and the fade exist, since it looks each of them
// up here. The hub must carry a GameManager; that pointer is used unchecked.
void BuildShopUi(GameSceneUi& ui) {
    auto& hub = *ui.hub.GetComponent<GameManager>();
    RegisterShopSprites();
    // One stage serves both panels, so a colour or hat tried in either shop is shown on the same
    // model.
    const Stage stage = BuildStage(ui.engine);
    eng::GameObject* player = ui.engine.FindWithTag(tags::kPlayer);
    eng::Ref<eng::GameObject> playerRef(player);
    eng::Ref<eng::GameObject> modelRef(stage.model);

    // The colour shop: index = colour index, swatches in the palette's colours.
    eng::GameObject* shopObject = hub.shop ? hub.shop.get() : &ui.engine.CreateObject("Shop");
    Shop* colours = shopObject->GetComponent<Shop>();
    if (!colours) colours = &shopObject->AddComponent<Shop>();
    hub.shop = shopObject;
    // The zero at index 0 is the colour owned from the start, and the one at index 6 is the
    // rewarded item. The table and the two flags set in the loop must be changed together.
    constexpr std::array<int, 9> kColourPrices{0, 150, 250, 300, 400, 500, 0, 750, 1000};
    for (int k = 0; k < 9; ++k) {
        ShopItemBody item;
        item.image = "Circle";
        item.color = PlayerColor::PickColor(k);
        item.price = kColourPrices[static_cast<std::size_t>(k)];
        item.isPurchased = k == 0;
        item.isRewarded = k == 6;
        // Items are appended, so the list must be empty beforehand for a position in it to equal
        // the colour index.
        colours->shopItemsList.push_back(item);
    }
    colours->selectedBack = kSelectedBack;
    colours->unSelectedBack = kUnSelectedBack;
    colours->itemTemplate = &ItemButtonPrefab();
    colours->body = modelRef;
    colours->body2 = playerRef;
    const Panel colourPanel = BuildPanel(ui, "ShopColourPanel", "COLOURS", stage);
    colours->shopScrollView = colourPanel.content;

    // The hat shop: index = hat index, the child index of every racer's hat holder.
    auto& hatObject = ui.engine.CreateObject("Shop2");
    auto& hats = hatObject.AddComponent<Shop2>();
    // The zeros at 8 and 11 belong to the two rewarded hats flagged below. No hat is marked as
    // purchased here, unlike colour 0.
    constexpr std::array<int, 12> kHatPrices{200, 250, 300, 300, 350, 400,
                                             450, 500, 0,   600, 800, 0};
    for (int k = 0; k < 12; ++k) {
        ShopItemHat item;
        item.image = "ShopHat" + std::to_string(k);
        item.price = kHatPrices[static_cast<std::size_t>(k)];
        item.isRewarded = k == 8 || k == 11;
        hats.shopItemsList.push_back(item);
    }
    hats.selectedBack = kSelectedBack;
    hats.unSelectedBack = kUnSelectedBack;
    hats.itemTemplate = &ItemButtonPrefab();
    hats.head = modelRef;
    hats.head2 = playerRef;
    const Panel hatPanel = BuildPanel(ui, "ShopHatPanel", "HATS", stage);
    hats.shopScrollView = hatPanel.content;
    // The listeners outlive this function, so they hold Refs and test them before use in place of
    // keeping plain references to locals.
    eng::Ref<Shop2> hatsRef(&hats);
    PanelButton(*hatPanel.root, "BtnNoCap", At({0.0f, 1.0f}, {160, -440}, {240, 96}), "NO HAT",
                Rgb(235, 70, 90))
        .onClick.AddListener([hatsRef] {
            if (hatsRef) hatsRef->NoCap();
        });

    // The sky while a panel is open.
    auto& skyObject = ui.engine.CreateObject("ShopSkybox");
    auto& sky = skyObject.AddComponent<ShopSkybox>();
    sky.newSky =
        eng::MakeSkyMaterial("ShopSky", Rgb(255, 170, 214), Rgb(255, 226, 168), Rgb(255, 226, 168));

    // Opening and closing go through the menu fade; the level cannot start meanwhile.
    eng::GameObject* fadeObject = ui.engine.FindIncludingInactive("FadeUi");
    FadeUi* fade = fadeObject ? fadeObject->GetComponent<FadeUi>() : nullptr;
    if (fade) fade->skopskybox = &sky;
    eng::Ref<FadeUi> fadeRef(fade);
    eng::Ref<GameManager> hubRef(&hub);
    // Tells the hub first, then hands the panel to the fade and only afterwards switches the fade
    // on, so it has its target when it wakes. Without a fade the panel is simply shown at once.
    auto open = [fadeRef, hubRef](eng::Ref<eng::GameObject> panel) {
        if (hubRef) hubRef->InShop(true);
        if (!fadeRef) {
            if (panel) panel->SetActive(true);
            return;
        }
        fadeRef->AssignNext(panel);
        fadeRef->gameObject().SetActive(true);
    };
    // With a fade, the panel is not hidden here: it is handed over along with AssignPrev(false),
    // again before the fade is switched on. InShop(false) follows immediately, without waiting for
    // the fade to end. Without a fade the panel is hidden directly.
    auto close = [fadeRef, hubRef](eng::Ref<eng::GameObject> panel) {
        if (fadeRef) {
            fadeRef->AssignNext(panel);
            fadeRef->AssignPrev(false);
            fadeRef->gameObject().SetActive(true);
        } else if (panel) {
            panel->SetActive(false);
        }
        if (hubRef) hubRef->InShop(false);
    };
    // Adds the close and play buttons to a panel and returns the handler that opens it. Capturing
    // by reference is fine for wire itself, which is called only within this function, but the
    // closures it stores or returns must copy what they need. The create parameter is auto because
    // each shop passes its own lambda type.
    auto wire = [&](const Panel& panel, auto create) {
        eng::Ref<eng::GameObject> root(panel.root);
        PanelButton(*panel.root, "BtnClose", At({1.0f, 1.0f}, {-90, -300}, {110, 110}), "X",
                    Rgb(235, 70, 90), 56)
            .onClick.AddListener([close, root] { close(root); });
        PanelButton(*panel.root, "BtnPlay", At({0.5f, 0.0f}, {0, 250}, {420, 120}), "PLAY",
                    Rgb(78, 188, 73), 60)
            .onClick.AddListener([close, root, fadeRef] {
                // Must come before close, which switches the fade on; the fade then already knows
                // that play was pressed. Without a fade, play only closes the panel.
                if (fadeRef) fadeRef->Letsgo(true);
                close(root);
            });
        return [open, root, create] {
            // The shop is asked to create its items while the panel is still closed, before the
            // fade or the direct path shows it.
            create();
            open(root);
        };
    };
    eng::Ref<Shop> coloursRef(colours);
    auto openColours = wire(colourPanel, [coloursRef] {
        if (coloursRef) coloursRef->CreateThisShop();
    });
    auto openHats = wire(hatPanel, [hatsRef] {
        if (hatsRef) hatsRef->CreateThisShop();
    });

    // The home screen's two shop buttons, on the left across from the gem offer.
    eng::GameObject* menu = hub.menuUi ? hub.menuUi.get() : &ui.menuCanvas;
    auto& colourButton = PanelButton(*menu, "BtnShopColour", At({0, 1}, {120, -720}, {200, 96}), "",
                                     Rgb(137, 76, 255));
    for (int i = 0; i < 3; ++i) {
        // Three dots at -46, 0 and 46 stand in for a label, in palette colours 1, 3 and 5. They
        // let taps through to the button.
        auto& dot =
            MakeImage(colourButton.gameObject(), "Dot" + std::to_string(i),
                      At({0.5f, 0.5f}, {-46.0f + 46.0f * static_cast<float>(i), 0}, {40, 40}),
                      PlayerColor::PickColor(i * 2 + 1).ToFloat());
        dot.sprite = "Circle";
        dot.raycastTarget = false;
    }
    colourButton.onClick.AddListener(openColours);
    auto& hatButton =
        PanelButton(*menu, "BtnShopHat", At({0, 1}, {120, -840}, {200, 96}), "", Rgb(255, 140, 40));
    auto& hatIcon = MakeImage(hatButton.gameObject(), "Icon", At({0.5f, 0.5f}, {0, 4}, {76, 76}));
    // Refers by name to a sprite from RegisterShopSprites: hat 1, a cylinder.
    hatIcon.sprite = "ShopHat1";
    hatIcon.raycastTarget = false;
    hatButton.onClick.AddListener(openHats);
}

}  // namespace content
