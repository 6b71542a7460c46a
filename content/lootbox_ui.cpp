// The lootbox room: nine boxes in a grid under the key counter, the claim panel that slides up
// while the key offer shows, the popup line of the gold found and the confetti. The room sits
// on the end canvas, hidden until a won level with three keys opens it; after the claim it
// gives way to the win panel.
#include <string>

#include "content/game_ui.h"
#include "content/ui_builder.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/engine.h"
#include "engine/core/prefab.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/safe_area.h"
#include "game/economy/Lootbox.h"
#include "game/economy/PopupRewardItem.h"
#include "game/economy/Shop2.h"
#include "game/economy/TreasureHuntGameController.h"
#include "game/flow/GameManager.h"
#include "game/outcome/WinOrDead.h"

namespace content {
namespace {

using TreasureHunt::GameController;
using TreasureHunt::RewardEnum;

constexpr glm::vec4 Rgb(int r, int g, int b, float a = 1.0f) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a};
}
constexpr glm::vec4 kWhite{1, 1, 1, 1};
constexpr glm::vec4 kInk = Rgb(20, 48, 92);
constexpr glm::vec4 kGold = Rgb(255, 205, 40);
constexpr glm::vec4 kWood = Rgb(150, 82, 40);
constexpr glm::vec4 kWoodTop = Rgb(196, 118, 58);
constexpr glm::vec4 kOrange = Rgb(233, 128, 69);
constexpr glm::vec4 kOrangeTop = Rgb(233, 174, 85);
constexpr glm::vec4 kGreen = Rgb(78, 188, 73);
constexpr glm::vec4 kGreenTop = Rgb(144, 229, 94);
constexpr glm::vec4 kRed = Rgb(235, 70, 90);

constexpr int kBoxes = 9;
constexpr float kBoxSize = 216.0f;
constexpr const char* kGoldIcon = "Coin";
constexpr const char* kHatIcon = "Crown";  // when the hat shop has no picture for a hat

eng::ui::Text& Label(eng::GameObject& parent, const std::string& name, const Anchor& a,
                     const std::string& text, float size, glm::vec4 color = kWhite) {
    auto& t = MakeText(parent, name, a, text, size);
    t.color = color;
    t.outlineColor = kInk;
    t.outlineWidth = 0.25f;
    t.wordWrapping = false;
    t.enableAutoSizing = true;
    return t;
}

// The closed chest pops and vanishes, uncovering the reward drawn under it.
eng::AnimatorController BoxController() {
    eng::AnimatorController c;
    eng::AnimationClip open{.length = 0.35f, .loop = false};
    for (auto property : {eng::ClipProperty::LocalScaleX, eng::ClipProperty::LocalScaleY}) {
        open.channels.push_back({"Chest", property, {{0.0f, 1.0f}, {0.15f, 1.2f}, {0.35f, 0.0f}}});
    }
    c.states = {{"Closed", {.length = 1.0f, .loop = true}}, {"Loot Box Open", open}};
    c.defaultState = "Closed";
    return c;
}

// The key of the counter jumps while a key is being used.
eng::AnimatorController KeyController() {
    eng::AnimatorController c;
    c.parameters = {{"KeyUsed", eng::AnimatorParameterType::Bool}};
    eng::AnimationClip used{.length = 0.4f, .loop = false};
    for (auto property : {eng::ClipProperty::LocalScaleX, eng::ClipProperty::LocalScaleY}) {
        used.channels.push_back({"", property, {{0.0f, 1.0f}, {0.15f, 1.35f}, {0.4f, 1.0f}}});
    }
    used.channels.push_back({"",
                             eng::ClipProperty::LocalEulerZ,
                             {{0.0f, 0.0f}, {0.1f, 20.0f}, {0.3f, -20.0f}, {0.4f, 0.0f}}});
    c.states = {{"Idle", {.length = 1.0f, .loop = true}}, {"Used", used}};
    c.transitions = {{"Idle", "Used", {{"KeyUsed", eng::AnimatorConditionMode::If}}},
                     {"Used", "Idle", {{"KeyUsed", eng::AnimatorConditionMode::IfNot}}}};
    c.defaultState = "Idle";
    return c;
}

// The closed box, copied into every container on the room's first frame: [0] the opened
// box's inside, [1] the reward picture, [2] the amount, [3] the closed chest over them.
const eng::Prefab& LootboxPrefab() {
    static const eng::Prefab prefab{
        "Lootbox", [](eng::GameObject& root) {
            root.SetLayer(5);
            auto& rt = root.AddComponent<eng::ui::RectTransform>();
            rt.sizeDelta = {kBoxSize, kBoxSize};
            auto& box = root.AddComponent<TreasureHunt::Lootbox>();
            box.background = &Rounded(root, "Inside", Stretch(), Rgb(60, 40, 110));
            // Anchored at the left edge: a hat prize moved to 108 sits in the middle.
            box.rewardImage =
                &Icon(root, "RewardImage", At({0, 0.5f}, {62, 8}, {92, 92}), "", kGold);
            box.rewardText =
                &Label(root, "RewardText", At({1, 0.5f}, {-58, 8}, {106, 70}), "", 52, kGold);
            auto& chest = MakePanel(root, "Chest", Stretch());
            Rounded(chest, "Body", Frac(0.06f, 0.08f, 0.94f, 0.62f), kWood);
            Rounded(chest, "Lid", Frac(0.04f, 0.58f, 0.96f, 0.9f), kWoodTop);
            Rounded(chest, "Band", Frac(0.44f, 0.08f, 0.56f, 0.9f), kGold);
            Rounded(chest, "Rim", Frac(0.04f, 0.56f, 0.96f, 0.64f), kGold);
            Icon(chest, "Lock", At({0.5f, 0.5f}, {0, 10}, {70, 70}), "Key", Rgb(255, 240, 180));
            root.AddComponent<eng::Animator>(BoxController());
        }};
    return prefab;
}

// A line of the claim popup: the gold's picture and the amount found.
const eng::Prefab& PopupLinePrefab() {
    static const eng::Prefab prefab{
        "PopupRewardItem", [](eng::GameObject& root) {
            root.SetLayer(5);
            auto& rt = root.AddComponent<eng::ui::RectTransform>();
            rt.sizeDelta = {420, 110};
            Rounded(root, "Back", Stretch(), Rgb(20, 30, 70, 0.85f));
            auto& item = root.AddComponent<TreasureHunt::PopupRewardItem>();
            item.rewardIcon = &Icon(root, "Icon", At({0, 0.5f}, {70, 0}, {90, 90}), "", kGold);
            item.rewardAmount =
                &Label(root, "Amount", {{0.3f, 0}, {1, 1}, {0, 0}, {-20, 0}}, "", 64, kGold);
        }};
    return prefab;
}

std::vector<TreasureHunt::MultiDimensionalRewards> RewardTable() {
    std::vector<TreasureHunt::MultiDimensionalRewards> table;
    for (int amount : {25, 50, 50, 75, 100, 150, 200, 300})
        table.push_back({RewardEnum::Gold, kGoldIcon, kGoldIcon, amount, 0});
    // The hat slot: its picture is the prize's, chosen when the room opens.
    table.push_back({RewardEnum::None, kHatIcon, kHatIcon, 1, 0});
    return table;
}

}  // namespace

void BuildLootboxUi(GameSceneUi& ui) {
    auto* wod = ui.hub.GetComponent<WinOrDead>();
    if (!wod) return;

    auto& panel = MakePanel(ui.endCanvas, "Treasure", Stretch());
    panel.AddComponent<eng::ui::SafeArea>();
    auto& dimGroup = MakePanel(panel, "DimGroup", Stretch());
    dimGroup.AddComponent<eng::ui::CanvasGroup>().alpha = 0.85f;
    MakeImage(dimGroup, "Dim", Stretch(), Rgb(10, 16, 40)).raycastTarget = true;

    auto& roomObject = MakePanel(panel, "LootboxRoom", Stretch());
    auto& room = roomObject.AddComponent<GameController>();
    room.lootboxRewards = RewardTable();
    room.lootboxTemplate = &LootboxPrefab();
    room.popupRewardItem = &PopupLinePrefab();

    Label(roomObject, "Title", At({0.5f, 1}, {0, -230}, {720, 110}), "OPEN THE CHESTS!", 76, kGold);

    // The running gold total, the hat on offer and the keys left.
    auto& totals = MakePanel(roomObject, "Totals", At({0.5f, 1}, {0, -345}, {760, 90}));
    Rounded(totals, "Back", Stretch(), Rgb(20, 30, 70, 0.7f));
    Icon(totals, "GoldIcon", At({0, 0.5f}, {60, 0}, {70, 70}), kGoldIcon, kGold);
    room.totalGoldText = &Label(totals, "TotalGold", At({0, 0.5f}, {200, 0}, {190, 64}), "0", 48);
    auto& keys = MakePanel(totals, "Keys", At({0.5f, 0.5f}, {40, 0}, {200, 80}));
    auto& key = Icon(keys, "KeyIcon", At({0, 0.5f}, {40, 0}, {76, 76}), "Key", kGold);
    key.gameObject().AddComponent<eng::Animator>(KeyController());
    room.keyObject = &key.gameObject();
    room.keyCountText = &Label(keys, "KeyCount", At({0, 0.5f}, {130, 0}, {90, 64}), "0", 52);
    auto& prize = MakePanel(totals, "HatPrize", At({1, 0.5f}, {-110, 0}, {200, 80}));
    Label(prize, "Caption", At({0, 0.5f}, {50, 0}, {100, 50}), "WIN", 40);
    room.skinReward =
        &Icon(prize, "SkinReward", At({1, 0.5f}, {-45, 0}, {76, 76}), kHatIcon, kGold);
    // The kinds this table never deals keep their totals off screen.
    auto& others = MakePanel(roomObject, "OtherTotals", At({0.5f, 1}, {0, -345}, {10, 10}));
    others.SetActive(false);
    room.totalEnergyText = &Label(others, "TotalEnergy", Stretch(), "0", 30);
    room.totalLifeText = &Label(others, "TotalLife", Stretch(), "0", 30);
    room.totalGem1Text = &Label(others, "TotalGem1", Stretch(), "0", 30);
    room.totalGem2Text = &Label(others, "TotalGem2", Stretch(), "0", 30);
    room.totalGem3Text = &Label(others, "TotalGem3", Stretch(), "0", 30);
    room.totalGem4Text = &Label(others, "TotalGem4", Stretch(), "0", 30);
    room.totalMoneyText = &Label(others, "TotalMoney", Stretch(), "0", 30);

    // Under the boxes, over the claim and the key offer.
    auto& noKeyText = Label(roomObject, "NoMoreKeyText", At({0.5f, 0}, {0, 570}, {600, 70}),
                            "No more keys!", 52, kRed);
    noKeyText.gameObject().SetActive(false);
    room.noMoreKeyText = &noKeyText.gameObject();

    // Nine slots: [0] the tap, [1] the blocker of an opened box, [2] the container.
    eng::Ref<GameController> roomRef(&room);
    auto& grid = MakePanel(roomObject, "Grid", At({0.5f, 0.5f}, {0, 120}, {760, 760}));
    for (int i = 0; i < kBoxes; ++i) {
        const float x = static_cast<float>(i % 3 - 1) * 250.0f;
        const float y = static_cast<float>(1 - i / 3) * 250.0f;
        auto& slot =
            MakePanel(grid, "Slot" + std::to_string(i), At({0.5f, 0.5f}, {x, y}, {230, 230}));
        auto& tap = MakePanel(slot, "BtnLootbox" + std::to_string(i), Stretch());
        tap.AddComponent<eng::ui::Image>().color = {1, 1, 1, 0.0f};
        auto& button = tap.AddComponent<eng::ui::Button>();
        button.onClick.AddListener(button, [roomRef, i] {
            if (roomRef) roomRef->LootboxSelected(i);
        });
        auto& blocker = MakeImage(slot, "Opened", Stretch(), {1, 1, 1, 0.0f});
        blocker.raycastTarget = true;
        blocker.gameObject().SetActive(false);
        auto& container = MakePanel(slot, "Container", At({0.5f, 0.5f}, {0, 0}, {0, 0}));
        room.lootboxContainers.emplace_back(&container);
    }

    // The claim, and the key offer that pushes it up while it shows.
    auto& can = MakePanel(roomObject, "LootBoxCan", At({0.5f, 0}, {0, 100}, {600, 10}));
    auto& claim = BigButton(can, "BtnTreasureClaim", At({0.5f, 0.5f}, {0, 150}, {480, 120}),
                            "CLAIM", kOrange, kOrangeTop, 64);
    eng::Ref<eng::ui::Button> claimRef(&claim);
    claim.onClick.AddListener(claim, [roomRef, claimRef] {
        if (claimRef) claimRef->interactable = false;  // one claim a visit
        if (roomRef) roomRef->StopLootBox();
    });
    room.lootBoxCan = &can;

    auto& offer = MakePanel(roomObject, "NoMoreKeyLabel", At({0.5f, 0}, {0, 0}, {700, 10}));
    // Clear of the banner at the bottom of the screen, under the claim it pushes up.
    auto& more = BigButton(offer, "BtnMoreKeys", At({0.5f, 0.5f}, {0, 230}, {440, 110}), "+3 KEYS",
                           kGreen, kGreenTop, 56);
    VideoMark(more.gameObject(), At({1, 0.5f}, {-60, 0}, {80, 64}));
    eng::Ref<eng::GameObject> moreRef(&more.gameObject());
    more.onClick.AddListener(more, [roomRef, moreRef] {
        if (roomRef) roomRef->AddKeyReward(moreRef);
    });
    auto& hint = Label(offer, "ClaimHint", At({0.5f, 0.5f}, {0, 490}, {600, 50}),
                       "Claim what you found!", 40);
    hint.gameObject().SetActive(false);
    offer.SetActive(false);
    room.noMoreKeyLabel = &offer;

    // The gold found, over the grid, and the confetti of the claim.
    auto& popups = MakePanel(roomObject, "PopupParent", At({0.5f, 0.5f}, {0, 120}, {420, 110}));
    room.popupParent = &popups;
    auto& confetti = MakePanel(roomObject, "ClaimConfetti", Stretch());
    const glm::vec2 bits[] = {{-300, 500}, {-150, 620}, {40, 540},  {220, 650}, {320, 480},
                              {-260, 300}, {280, 320},  {-90, 420}, {140, 400}};
    const glm::vec4 colours[] = {kGold, kRed, kGreenTop, Rgb(57, 208, 251)};
    for (int i = 0; i < 9; ++i) {
        Icon(confetti, "Bit" + std::to_string(i), At({0.5f, 0.5f}, bits[i], {46, 46}),
             i % 2 ? "Star" : "Square", colours[i % 4]);
    }
    confetti.SetActive(false);
    room.claimRewardConfetti = &confetti;

    // The hat shop grants the prize; its catalogue pictures the hats.
    if (auto* shop = ui.engine.FindObjectOfType<Shop2>(true)) {
        room.shopus.Reset(shop);
        for (const auto& item : shop->shopItemsList) room.skins.push_back(item.image);
    }
    while (room.skins.size() < GameController::kHatChoices) room.skins.emplace_back(kHatIcon);
    for (auto& skin : room.skins) {
        if (skin.empty()) skin = kHatIcon;
    }

    room.WinUI = wod->win;
    wod->treasure = &panel;
    panel.SetActive(false);
}

}  // namespace content
