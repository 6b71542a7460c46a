// The end of a race on screen: the win panel with its roulette, the lose panel with the revive
// offer, the in-race home bar with the progress bar, the count-up
// text, the floating numbers and the praise popup. Panels start hidden.
#include <string>

#include "content/game_ui.h"
#include "content/ui_builder.h"
#include "engine/core/engine.h"
#include "engine/core/event.h"
#include "engine/core/prefab.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/safe_area.h"
#include "game/battle/Battle.h"
#include "game/battle/LeaderBoard.h"
#include "game/economy/Collectables.h"
#include "game/flow/FadeScene.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelPattern.h"
#include "game/outcome/BonusManager.h"
#include "game/outcome/BonusWords.h"
#include "game/outcome/NumberCounter.h"
#include "game/outcome/ProgressBar.h"
#include "game/outcome/Roulette.h"
#include "game/outcome/Score.h"
#include "game/outcome/WinAnim.h"
#include "game/outcome/WinOrDead.h"
#include "game/racers/PlayerMovement.h"

namespace content {
namespace {

constexpr glm::vec4 Rgb(int r, int g, int b, float a = 1.0f) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a};
}
constexpr glm::vec4 kWhite{1, 1, 1, 1};
constexpr glm::vec4 kInk = Rgb(20, 48, 92);
constexpr glm::vec4 kGemBlue = Rgb(70, 220, 255);
constexpr glm::vec4 kGold = Rgb(255, 205, 40);
constexpr glm::vec4 kGreen = Rgb(78, 188, 73);
constexpr glm::vec4 kGreenTop = Rgb(144, 229, 94);
constexpr glm::vec4 kBlue = Rgb(56, 141, 205);
constexpr glm::vec4 kBlueTop = Rgb(57, 208, 251);
constexpr glm::vec4 kOrange = Rgb(233, 128, 69);
constexpr glm::vec4 kOrangeTop = Rgb(233, 174, 85);
constexpr glm::vec4 kRed = Rgb(235, 70, 90);

// A text that shrinks with its box, so it follows the pop-in scale of its panel part.
eng::ui::Text& Label(eng::GameObject& parent, const std::string& name, const Anchor& a,
                     const std::string& text, float size, glm::vec4 color = kWhite) {
    return FittedLabel(parent, name, a, text, size, color);
}

// A text over its drop shadow: the element is the shadow, its first child the face a little
// higher (drawn after it), both always reading the same.
eng::ui::Text& ShadowedLabel(eng::GameObject& parent, const std::string& name, const Anchor& a,
                             const std::string& text, float size) {
    auto& shadow = Label(parent, name, a, text, size, kInk);
    shadow.outlineWidth = 0.0f;
    Label(shadow.gameObject(), "Face", {{0, 0}, {1, 1}, {0, 5}, {0, 0}}, text, size);
    return shadow;
}

// The dim behind a panel: its own alpha is animated, its group keeps the scene visible through it.
eng::ui::Image& Dim(eng::GameObject& panel, float opacity) {
    auto& group = MakePanel(panel, "DimGroup", Stretch());
    group.AddComponent<eng::ui::CanvasGroup>().alpha = opacity;
    auto& dim = MakeImage(group, "Dim", Stretch(), Rgb(10, 16, 40));
    dim.raycastTarget = true;  // the race behind cannot be touched through the panel
    return dim;
}

// The world's floating "+3": a text mesh at the root.
const eng::Prefab& FloatingTextPrefab() {
    static const eng::Prefab prefab{"FloatingText", [](eng::GameObject& root) {
                                        auto& text = root.AddComponent<eng::TextMesh>();
                                        text.fontSize = 22.0f;
                                        text.rectSize = {8.0f, 3.0f};
                                        text.outlineColor = {kInk.r, kInk.g, kInk.b, 1.0f};
                                        text.outlineWidth = 0.3f;
                                        text.wordWrapping = false;
                                    }};
    return prefab;
}

template <class T>
T* FindOrMake(eng::Engine& engine, const std::string& name) {
    eng::GameObject* go = engine.FindIncludingInactive(name);
    if (!go) go = &engine.CreateObject(name);
    if (auto* c = go->GetComponent<T>()) return c;
    return &go->AddComponent<T>();
}

void ClickTo(eng::ui::Button& button, std::function<void()> fn) {
    button.onClick.AddListener(button, std::move(fn));
}

// The podium's result: place, gems, the count-up, the roulette and the ways on.
void BuildWinPanel(GameSceneUi& ui, WinOrDead& wod, NumberCounter& counter) {
    auto& panel = MakePanel(ui.endCanvas, "WinPanel", Stretch());
    panel.AddComponent<eng::ui::SafeArea>();
    auto& anim = panel.AddComponent<WinAnim>();
    anim.win = true;
    anim.dimed = &Dim(panel, 0.75f);

    // The leaderboard's intro, behind the panel's parts: a dim of its own and a star that
    // flies up to the leaderboard.
    auto& leaderDim = MakeImage(panel, "LeaderDim", Stretch(), Rgb(10, 16, 40, 0.45f));
    leaderDim.raycastTarget = false;
    leaderDim.gameObject().SetActive(false);
    auto& star = Icon(panel, "Star", At({0.5f, 0.5f}, {0, 0}, {360, 360}), "Star", kGold);
    star.gameObject().SetActive(false);
    wod.star = &star.gameObject();
    wod.dimed = &leaderDim.gameObject();

    // Place: "#1" under a crown, with "PLACE" above it.
    auto& earned = MakePanel(panel, "Earned", At({0.5f, 1}, {0, -330}, {560, 380}));
    Icon(earned, "Crown", At({0.5f, 1}, {0, -60}, {150, 110}), "Crown", kGold);
    Label(earned, "PlaceTitle", At({0.5f, 1}, {0, -150}, {500, 70}), "PLACE", 60, kGold);
    auto& placeShadow =
        Label(earned, "PlaceText2", At({0.5f, 0}, {6, 100}, {420, 190}), "1", 190, kInk);
    placeShadow.outlineWidth = 0.0f;
    auto& place = Label(earned, "PlaceText", At({0.5f, 0}, {0, 108}, {420, 190}), "1", 190);
    Label(place.gameObject(), "Hash", At({0, 0.5f}, {60, 0}, {100, 120}), "#", 110);
    wod.youWinText = &place;
    wod.youWinText2 = &placeShadow;

    // Gems: designed five times over, as it pops in at a fifth of its size. Parts that pop in
    // are laid out by fractions of their rectangle, so they grow with it.
    auto& gem = MakePanel(panel, "Gem", At({0.5f, 1}, {0, -600}, {2600, 520}));
    Rounded(gem, "Plate", Stretch(), Rgb(20, 30, 70, 0.65f));
    Icon(gem, "GemIcon", Frac(0.04f, 0.08f, 0.2f, 0.92f), "Gem", kGemBlue);
    auto& gems = Label(gem, "GemsText", Frac(0.22f, 0.1f, 0.96f, 0.9f), "0", 420);
    wod.txtMuch = &gems;

    auto& count = Label(panel, "CountText", At({0.5f, 1}, {0, -700}, {500, 80}), "", 64, kGold);
    counter.text = &count;

    // The roulette, designed at its pop-in scale's inverse: zones x2 .. x5, the needle sweeping.
    auto& wheel = MakePanel(panel, "Roulette", At({0.5f, 0.5f}, {0, -90}, {1240, 720}));
    Rounded(wheel, "Back", Frac(0, 0.02f, 1, 0.98f), Rgb(30, 40, 90, 0.9f));
    struct Zone {
        float from, to;
        int m;
        glm::vec4 color;
    };
    const Zone zones[] = {{-522, -441, 2, kBlue}, {-441, -303, 3, kGreen}, {-303, -128, 4, kOrange},
                          {-128, 128, 5, kRed},   {128, 303, 4, kOrange},  {303, 441, 3, kGreen},
                          {441, 522, 2, kBlue}};
    auto& dial = MakePanel(wheel, "Dial", Frac(0.06f, 0.62f, 0.94f, 0.86f));
    const auto along = [](float x) { return 0.5f + x / (2.0f * Roulette::kSweep); };
    for (const Zone& z : zones) {
        auto& seg = MakeImage(dial, "Zone" + std::to_string(z.m),
                              Frac(along(z.from) + 0.003f, 0, along(z.to) - 0.003f, 1), z.color);
        seg.raycastTarget = false;
        Label(seg.gameObject(), "Text", Frac(0.1f, 0.15f, 0.9f, 0.85f), "x" + std::to_string(z.m),
              64);
    }
    auto& needle = MakePanel(dial, "Needle", Frac(0.5f, -0.2f, 0.5f, 1.25f));
    needle.GetComponent<eng::ui::RectTransform>()->sizeDelta = {14, 0};
    Rounded(needle, "Bar", Stretch(), kWhite);
    auto& rouletteButton =
        BigButton(wheel, "BtnRoulette", Frac(0.1f, 0.08f, 0.9f, 0.54f), "", kGreen, kGreenTop);
    auto& getText = ShadowedLabel(rouletteButton.gameObject(), "Get",
                                  Frac(0.06f, 0.5f, 0.78f, 0.92f), "GET X2", 96);
    auto& price =
        ShadowedLabel(rouletteButton.gameObject(), "Price", Frac(0.3f, 0.1f, 0.78f, 0.5f), "0", 84);
    Icon(rouletteButton.gameObject(), "GemIcon", Frac(0.17f, 0.12f, 0.28f, 0.48f), "Gem", kGemBlue);
    VideoMark(rouletteButton.gameObject(), Frac(0.8f, 0.25f, 0.94f, 0.75f));
    auto& roulette = wheel.AddComponent<Roulette>();
    roulette.slider = needle.GetComponent<eng::ui::RectTransform>();
    roulette.gems = &gems;
    roulette.price = &price;
    roulette.get = &getText;
    eng::Ref<Roulette> rouletteRef(&roulette);
    eng::Ref<eng::GameObject> rouletteBtnRef(&rouletteButton.gameObject());
    ClickTo(rouletteButton, [rouletteRef, rouletteBtnRef] {
        if (rouletteRef && rouletteBtnRef) rouletteRef->Choosed(*rouletteBtnRef);
    });

    auto payOut = [] {
        if (GameManager::CollectablesScr) GameManager::CollectablesScr->NoThanksEndGame();
    };
    auto& noThanks = BigButton(panel, "BtnNoThanks", At({0.5f, 0}, {0, 330}, {420, 100}),
                               "No thanks", Rgb(90, 100, 130), Rgb(130, 140, 170), 44);
    ClickTo(noThanks, payOut);
    auto& next = BigButton(panel, "BtnContinue", At({0.5f, 0}, {0, 180}, {560, 140}), "CONTINUE",
                           kBlue, kBlueTop);
    ClickTo(next, payOut);

    // The level-ending payout makes both offers inert.
    if (eng::GameObject* storeGo = ui.engine.FindIncludingInactive("Collectables")) {
        if (auto* store = storeGo->GetComponent<Collectables>()) {
            store->rewarded = &rouletteButton;
            store->nothanks = &noThanks;
        }
    }

    anim.earned = &earned;
    anim.gem = &gem;
    anim.roulette = &wheel;
    anim.nothanks = &noThanks.gameObject();
    anim.continueBtn = &next.gameObject();
    eng::Ref<WinOrDead> wodRef(&wod);
    anim.onPopped.AddListener(anim, [wodRef] {
        if (!wodRef) return;
        wodRef->ValueIncrement();
        wodRef->PassiveMe(1.0f);
    });
    wod.win = &panel;
    panel.SetActive(false);
}

// The loss: finished last (or fell), revive for a video, or give up.
void BuildLosePanel(GameSceneUi& ui, WinOrDead& wod) {
    auto& panel = MakePanel(ui.endCanvas, "LosePanel", Stretch());
    panel.AddComponent<eng::ui::SafeArea>();
    auto& anim = panel.AddComponent<WinAnim>();
    anim.win = false;
    anim.dimed = &Dim(panel, 0.6f);

    auto& earned = MakePanel(panel, "Earned", At({0.5f, 1}, {0, -420}, {760, 300}));
    auto& last = MakePanel(earned, "FinishedLast", Stretch());
    Label(last, "Title", At({0.5f, 0}, {0, 80}, {740, 130}), "YOU FINISHED LAST!", 84);
    auto& fell = MakePanel(earned, "Fell", Stretch());
    Label(fell, "Title", At({0.5f, 0}, {0, 80}, {740, 130}), "YOU FELL!", 96);
    fell.SetActive(false);
    wod.fourUI = &last;
    wod.waterFallUi = &fell;

    auto& gem = MakePanel(panel, "Heart", At({0.5f, 0.5f}, {0, 120}, {300, 300}));
    Icon(gem, "HeartIcon", Stretch(), "Heart", kRed);
    auto& plus =
        Label(panel, "PlusLife", At({0.5f, 0.5f}, {0, -90}, {500, 100}), "+1 LIFE", 80, kGold);

    auto& revive = BigButton(panel, "BtnRevive", At({0.5f, 0}, {0, 420}, {620, 170}), "REVIVE",
                             kGreen, kGreenTop, 72);
    VideoMark(revive.gameObject(), At({1, 0.5f}, {-80, 0}, {100, 80}));
    ClickTo(revive, [] {
        if (!GameManager::Player) return;
        if (auto* pm = GameManager::Player->GetComponent<PlayerMovement>()) pm->ReviveReward();
    });
    auto& giveUp = BigButton(panel, "BtnGiveUp", At({0.5f, 0}, {0, 250}, {420, 100}), "No thanks",
                             Rgb(90, 100, 130), Rgb(130, 140, 170), 44);
    eng::Ref<WinOrDead> wodRef(&wod);
    ClickTo(giveUp, [wodRef] {
        if (wodRef) wodRef->YouReallyLose();
    });

    anim.earned = &earned;
    anim.gem = &gem;
    anim.plusMuch = &plus.gameObject();
    anim.continueBtn = &revive.gameObject();
    anim.nothanks = &giveUp.gameObject();
    wod.dead = &panel;
    panel.SetActive(false);
}

// The race's top bar: home, and the progress from this level to the next.
void BuildHomeBar(GameSceneUi& ui, WinOrDead& wod) {
    auto& bar = MakePanel(ui.gameCanvas, "HomeUI", At({0.5f, 1}, {0, -170}, {828, 110}));
    auto& home = BigButton(bar, "BtnHome", At({0, 0.5f}, {80, 0}, {100, 100}), "", kBlue, kBlueTop);
    Icon(home.gameObject(), "Roof", At({0.5f, 0.5f}, {0, 16}, {56, 36}), "Triangle");
    Rounded(home.gameObject(), "Walls", At({0.5f, 0.5f}, {0, -12}, {40, 30}), kWhite);
    ClickTo(home, [] {
        if (GameManager::LvlPattern) GameManager::LvlPattern->ReloadHome();
    });

    auto& track =
        Rounded(bar, "Progress", At({0.5f, 0.5f}, {40, 0}, {460, 36}), Rgb(20, 30, 70, 0.6f));
    auto& fill =
        MakeImage(track.gameObject(), "Fill", {{0, 0}, {1, 1}, {0, 0}, {-8, -8}}, kGreenTop);
    fill.type = eng::ui::ImageType::Filled;
    fill.fillMethod = eng::ui::FillMethod::Horizontal;
    fill.fillAmount = 0.0f;
    fill.raycastTarget = false;
    auto& here = Icon(bar, "LvlBadge", At({0.5f, 0.5f}, {-210, 0}, {84, 84}), "Circle", kGreen);
    auto& lvl = Label(here.gameObject(), "Lvl", Stretch(), "1", 44);
    auto& there = Icon(bar, "LvlNextBadge", At({0.5f, 0.5f}, {290, 0}, {84, 84}), "Circle",
                       Rgb(120, 130, 160));
    auto& lvlNext = Label(there.gameObject(), "LvlNext", Stretch(), "2", 44);
    auto& progress = fill.gameObject().AddComponent<ProgressBar>();
    progress.lvl = &lvl;
    progress.lvlNext = &lvlNext;

    // The duck-under counter is kept but not shown on this layout.
    auto& score = Label(bar, "ScoreText", At({1, 0}, {-60, -40}, {120, 50}), "0", 40);
    score.gameObject().SetActive(false);
    if (auto* s = ui.hub.GetComponent<Score>()) s->tmPro = &score;

    bar.SetActive(false);  // shown while the race runs
    wod.HomeUI = &bar;
}

// The praise popup, shown over the race when set active.
void BuildPraise(GameSceneUi& ui) {
    auto& holder = MakePanel(ui.gameCanvas, "Praise", At({0.5f, 0.5f}, {0, 380}, {600, 140}));
    auto& popup = MakePanel(holder, "PraisePopup", Stretch());
    auto& words = popup.AddComponent<BonusWords>();
    words.words = {"Great!", "Awesome!", "Zinger!", "Amazing!", "Super!"};
    words.smiley =
        &Icon(popup, "Smiley", At({0, 0.5f}, {40, 0}, {90, 90}), "Star", kGold).gameObject();
    words.textos = &Label(popup, "Word", {{0, 0}, {1, 1}, {50, 0}, {-100, 0}}, "", 90, kGold);
    words.textos->transform().SetLocalScale(glm::vec3(0.0f));  // hidden until a word pops in
    holder.SetActive(false);                                   // shown by whoever praises
}

}  // namespace

void BuildOutcomeUi(GameSceneUi& ui) {
    auto* wod = ui.hub.GetComponent<WinOrDead>();
    if (!wod) return;
    auto& hub = *ui.hub.GetComponent<GameManager>();
    auto* counter = ui.hub.GetComponent<NumberCounter>();
    if (!counter) counter = &ui.hub.AddComponent<NumberCounter>();

    BuildWinPanel(ui, *wod, *counter);
    BuildLosePanel(ui, *wod);
    BuildHomeBar(ui, *wod);
    BuildPraise(ui);

    if (auto* bonus = ui.hub.GetComponent<BonusManager>())
        bonus->floatingText = &FloatingTextPrefab();

    // What earlier builders made, by name.
    if (eng::GameObject* gemUi = ui.engine.FindIncludingInactive("GemUI"))
        wod->gemUitr = gemUi;
    else
        wod->gemUitr = hub.gemUitr;
    if (eng::GameObject* fade = ui.engine.FindIncludingInactive("FadeScene"))
        wod->fadeScene = fade->GetComponent<FadeScene>();
    wod->battleBoard = FindOrMake<Battle>(ui.engine, "Battle");
    wod->leaderBoard = FindOrMake<LeaderBoard>(ui.engine, "LeaderBoard");
}

}  // namespace content
