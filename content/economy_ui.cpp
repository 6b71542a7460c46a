// The currency store and what it drives on screen: the gem counter, the key panel and its
// flying key, the payout burst, and the home screen's upgrade panel and offers.
#include <cmath>

#include "content/game_ui.h"
#include "content/ui_builder.h"
#include "engine/core/engine.h"
#include "engine/core/event.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/safe_area.h"
#include "game/economy/Collectables.h"
#include "game/economy/Gem.h"
#include "game/economy/GemManager.h"
#include "game/economy/KeyUp.h"
#include "game/economy/Shop.h"
#include "game/flow/GameManager.h"

namespace content {
namespace {

// Fires each time its panel is shown, so the panel's texts are written before it is seen.
class PanelShown : public eng::Component {
    ENG_COMPONENT(PanelShown)
public:
    eng::Event<> onShow;
    void OnEnable() override { onShow.Invoke(); }
};

constexpr glm::vec4 Rgb(int r, int g, int b, float a = 1.0f) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a};
}
constexpr glm::vec4 kWhite{1, 1, 1, 1};
constexpr glm::vec4 kInk = Rgb(20, 48, 92);  // text shadows and outlines
constexpr glm::vec4 kGemBlue = Rgb(70, 220, 255);

// A text over its drop shadow: the shadow text is the element, its first child the face a
// little higher, both always reading the same.
eng::GameObject& MakeShadowedText(eng::GameObject& parent, const std::string& name, const Anchor& a,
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
    return shadow.gameObject();
}

// A gradient: the element in its bottom colour under an image of its upper half in the top.
eng::ui::Image& MakeGradient(eng::GameObject& parent, const std::string& name, const Anchor& a,
                             glm::vec4 top, glm::vec4 bottom,
                             const std::string& sprite = "RoundedRect") {
    auto& img = MakeImage(parent, name, a, bottom);
    img.sprite = sprite;
    img.type = eng::ui::ImageType::Sliced;
    img.raycastTarget = false;
    auto& upper = MakeImage(img.gameObject(), "Top", {{0, 0.45f}, {1, 1}, {0, 0}, {0, 0}}, top);
    upper.sprite = sprite;
    upper.type = eng::ui::ImageType::Sliced;
    upper.raycastTarget = false;
    return img;
}

eng::ui::Image& MakeIcon(eng::GameObject& parent, const std::string& name, const Anchor& a,
                         const std::string& sprite, glm::vec4 color = kWhite) {
    auto& img = MakeImage(parent, name, a, color);
    img.sprite = sprite;
    img.raycastTarget = false;
    return img;
}

// The video badge of a rewarded offer: a film camera on a rounded plate.
eng::GameObject& MakeVideoIcon(eng::GameObject& parent, const std::string& name, const Anchor& a) {
    auto& plate = MakeIcon(parent, name, a, "RoundedRect", Rgb(235, 70, 90));
    plate.type = eng::ui::ImageType::Sliced;
    auto& body = MakeIcon(plate.gameObject(), "Camera",
                          {{0.14f, 0.28f}, {0.66f, 0.72f}, {0, 0}, {0, 0}}, "RoundedRect");
    body.type = eng::ui::ImageType::Sliced;
    MakeIcon(plate.gameObject(), "Lens", {{0.68f, 0.34f}, {0.86f, 0.66f}, {0, 0}, {0, 0}},
             "Square");
    return plate.gameObject();
}

// An upgrade button, laid out by child index: 0 bottom bar, 1 the face's upper half, 2 title,
// 3 level, 4 price, then the button's own icons, and the grey overlay last.
eng::ui::Button& MakeUpgradeButton(eng::GameObject& panel, const std::string& name, float x,
                                   bool mult) {
    auto& o = MakePanel(panel, name, At({0.5f, 0.5f}, {x, 0}, {370, 300}));
    auto& face = o.AddComponent<eng::ui::Image>();
    face.sprite = "RoundedRect";
    face.type = eng::ui::ImageType::Sliced;
    face.color = Rgb(56, 141, 205);
    auto& button = o.AddComponent<eng::ui::Button>();

    const glm::vec4 barTop = mult ? Rgb(144, 229, 94) : Rgb(233, 174, 85);
    const glm::vec4 barBottom = mult ? Rgb(78, 188, 73) : Rgb(233, 128, 69);
    MakeGradient(o, "Bar", {{0, 0}, {1, 0}, {0, 45}, {-16, 80}}, barTop, barBottom);  // 0
    auto& shine =
        MakeImage(o, "Shine", {{0, 0.5f}, {1, 1}, {0, 0}, {0, 0}}, Rgb(57, 208, 251));  // 1
    shine.sprite = "RoundedRect";
    shine.type = eng::ui::ImageType::Sliced;
    shine.raycastTarget = false;
    MakeShadowedText(o, "Title", {{0.5f, 1}, {0.5f, 1}, {0, -42}, {350, 60}},
                     mult ? "Multiplicator" : "Start Size", 34);                            // 2
    MakeShadowedText(o, "Level", {{0.5f, 1}, {0.5f, 1}, {0, -98}, {300, 50}}, "Lv.1", 34);  // 3
    MakeShadowedText(o, "Price", {{0.5f, 0}, {0.5f, 0}, {-20, 45}, {200, 60}}, "50", 44);   // 4
    if (mult) {
        MakeShadowedText(o, "Mult", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 2}, {260, 70}}, "x1.0",
                         56);                                                                 // 5
        MakeIcon(o, "GemIcon", {{0.5f, 0}, {0.5f, 0}, {75, 45}, {52, 52}}, "Gem", kGemBlue);  // 6
        MakeVideoIcon(o, "VideoIcon", {{1, 1}, {1, 1}, {-26, -26}, {56, 44}});                // 7
    } else {
        MakeIcon(o, "GemIcon", {{0.5f, 0}, {0.5f, 0}, {75, 45}, {52, 52}}, "Gem", kGemBlue);  // 5
        MakeVideoIcon(o, "VideoIcon", {{1, 1}, {1, 1}, {-26, -26}, {56, 44}});                // 6
        // The player grown by the upgrade.
        auto& big = MakeIcon(o, "SizeIcon", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 2}, {84, 84}},
                             "Circle", Rgb(255, 210, 70));
        MakeIcon(big.gameObject(), "Arrow", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 50}}, "Arrow",
                 kWhite);
    }
    auto& grey = MakeImage(o, "Grey", Stretch(), {0.35f, 0.35f, 0.38f, 0.6f});  // last
    grey.sprite = "RoundedRect";
    grey.type = eng::ui::ImageType::Sliced;
    grey.raycastTarget = false;
    return button;
}

// The payout burst: twenty gem icons around the store's centre, switched off until it plays.
const eng::Prefab& GemPayoutPrefab() {
    static const eng::Prefab prefab{
        "GemPayout", [](eng::GameObject& root) {
            root.SetLayer(5);
            auto& rt = root.AddComponent<eng::ui::RectTransform>();
            rt.sizeDelta = {0, 0};
            for (int i = 0; i < GemManager::kGems; ++i) {
                // A sunflower spread: even, and the same on every instance.
                const float angle = static_cast<float>(i) * 2.39996f;
                const float radius = 40.0f * std::sqrt(static_cast<float>(i) + 0.5f);
                auto& img =
                    MakeIcon(root, "Gem" + std::to_string(i),
                             At({0.5f, 0.5f}, {radius * std::cos(angle), radius * std::sin(angle)},
                                {78, 78}),
                             "Gem", kGemBlue);
                auto& gem = img.gameObject().AddComponent<Gem>();
                gem.myease = eng::Ease::OutBack;
                gem.myease2 = eng::Ease::InBack;
                img.gameObject().SetActive(false);
            }
            root.AddComponent<GemManager>();
        }};
    return prefab;
}

}  // namespace

void BuildEconomyUi(GameSceneUi& ui) {
    auto& hub = *ui.hub.GetComponent<GameManager>();

    // The store: a full-screen rectangle the payout bursts spawn at the centre of.
    auto& store = MakePanel(ui.topCanvas, "Collectables", Stretch());
    store.AddComponent<eng::ui::SafeArea>();
    auto& collectables = store.AddComponent<Collectables>();
    collectables.gemManager = &GemPayoutPrefab();
    collectables.style = eng::Ease::OutBack;
    collectables.time = 0.2f;

    // Gem counter, top right: a pill with the gem icon and the total.
    auto& gemUi = MakePanel(store, "GemUI", At({1, 1}, {-150, -80}, {250, 84}));
    auto& pill = MakeImage(gemUi, "Back", Stretch(), {0.05f, 0.12f, 0.28f, 0.55f});
    pill.sprite = "RoundedRect";
    pill.type = eng::ui::ImageType::Sliced;
    pill.raycastTarget = false;
    auto& gemImg = MakeIcon(gemUi, "GemImg", At({0, 0.5f}, {20, 0}, {96, 96}), "Gem", kGemBlue);
    auto& coinImg =
        MakeIcon(gemUi, "CoinImg", At({0, 0.5f}, {20, 0}, {90, 90}), "Coin", Rgb(255, 200, 40));
    coinImg.gameObject().SetActive(false);
    auto& total = MakeText(gemUi, "Total", {{0, 0}, {1, 1}, {35, 0}, {-90, 0}}, "50", 52);
    total.color = kWhite;
    total.outlineColor = kInk;
    total.outlineWidth = 0.25f;
    total.alignment = eng::ui::TextAlign::Center;
    total.wordWrapping = false;
    collectables.textNb = &total;
    collectables.gemImg = &gemImg.gameObject();
    collectables.coinImg = &coinImg.gameObject();

    // Key panel, top left: three key icons.
    auto& keyUi = MakePanel(store, "KeyManagerUI", At({0, 1}, {170, -80}, {270, 84}));
    for (int i = 0; i < 3; ++i) {
        MakeIcon(keyUi, "Key" + std::to_string(i), At({0.5f, 0.5f}, {(i - 1) * 84.0f, 0}, {76, 76}),
                 "Key", collectables.keyLockColor);
    }
    collectables.keyManager = &keyUi;

    // The flying key's display: the key pops at the centre and flies into its slot.
    auto& keyParent = MakePanel(store, "KeyParent", At({0.5f, 0.5f}, {0, 150}, {0, 0}));
    auto& flyingKey = MakeIcon(keyParent, "KeyUp", At({0.5f, 0.5f}, {0, 0}, {150, 150}), "Key",
                               collectables.keyUnlockColor);
    auto& keyUp = flyingKey.gameObject().AddComponent<KeyUp>();
    keyUp.myease = eng::Ease::OutBack;
    keyUp.myease2 = eng::Ease::InBack;
    keyParent.SetActive(false);
    collectables.keyParent = &keyParent;

    // The upgrade panel and the two rewarded offers, on the home screen.
    if (hub.menuUi) {
        auto& menu = *hub.menuUi;
        auto& panel = MakePanel(menu, "UpgradePanel", At({0.5f, 0}, {0, 250}, {790, 320}));
        auto& mult = MakeUpgradeButton(panel, "BtnMult", -200, true);
        auto& size = MakeUpgradeButton(panel, "BtnSize", 200, false);
        collectables.buttonLvl = &mult.gameObject();
        collectables.buttonSize = &size.gameObject();
        eng::Ref<Collectables> store_(&collectables);
        mult.onClick.AddListener([store_] {
            if (store_) store_->AddMult();
        });
        size.onClick.AddListener([store_] {
            if (store_) store_->AddSize();
        });
        panel.AddComponent<PanelShown>().onShow.AddListener([store_] {
            if (!store_) return;
            store_->AssignUI();
            store_->BtnMult();
            store_->BtnSize();
        });

        auto& bigger = MakePanel(menu, "BtnStartBigger", At({0.5f, 0}, {0, 500}, {520, 120}));
        auto& biggerFace = bigger.AddComponent<eng::ui::Image>();
        biggerFace.sprite = "RoundedRect";
        biggerFace.type = eng::ui::ImageType::Sliced;
        biggerFace.color = Rgb(78, 188, 73);
        auto& biggerButton = bigger.AddComponent<eng::ui::Button>();
        MakeGradient(bigger, "Shade", Stretch(), Rgb(144, 229, 94), Rgb(78, 188, 73));
        MakeShadowedText(bigger, "Label", {{0, 0}, {1, 1}, {-44, 0}, {-130, 0}}, "START BIGGER",
                         46);
        MakeVideoIcon(bigger, "VideoIcon", At({1, 0.5f}, {-60, 0}, {76, 60}));
        eng::Ref<eng::GameObject> biggerRef(&bigger);
        biggerButton.onClick.AddListener([store_, biggerRef] {
            if (store_) store_->AddSizeFix(biggerRef);
        });

        auto& offer = MakePanel(menu, "BtnGemOffer", At({1, 1}, {-120, -600}, {200, 96}));
        auto& offerFace = offer.AddComponent<eng::ui::Image>();
        offerFace.sprite = "RoundedRect";
        offerFace.type = eng::ui::ImageType::Sliced;
        offerFace.color = Rgb(56, 141, 205);
        auto& offerButton = offer.AddComponent<eng::ui::Button>();
        MakeGradient(offer, "Shade", Stretch(), Rgb(57, 208, 251), Rgb(56, 141, 205));
        MakeIcon(offer, "GemIcon", At({0, 0.5f}, {34, 0}, {54, 54}), "Gem", kGemBlue);
        MakeShadowedText(offer, "Label", {{0, 0}, {1, 1}, {12, 0}, {-70, 0}}, "+500", 38);
        MakeVideoIcon(offer, "VideoIcon", At({1, 1}, {-8, -8}, {44, 34}));
        offerButton.onClick.AddListener([store_] {
            if (store_) store_->AddGemShop();
        });
    }

    auto& shop = ui.engine.CreateObject("Shop");
    shop.AddComponent<Shop>();

    hub.collectables = &store;
    hub.shop = &shop;
    hub.gemUitr = &gemUi;
    hub.keyManagerUI = &keyUi;
}

}  // namespace content
