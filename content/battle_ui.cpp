// Battle mode on screen: the match board with the round result and the rank ladder, the
// battle start screen with its opponent search, and the round screen before later races.
// Everything starts hidden except the round screen's root, which shows itself when needed.
#include <algorithm>
#include <array>
#include <functional>
#include <string>

#include "content/game_ui.h"
#include "content/ui_builder.h"
#include "engine/core/engine.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/safe_area.h"
#include "engine/ui/slider.h"
#include "game/battle/Battle.h"
#include "game/battle/FakeSearch.h"
#include "game/battle/StartBattle.h"
#include "game/camera/FaceCam.h"
#include "game/flow/GameManager.h"

namespace content {
namespace {

// Colour channels come in as 0 to 255 and alpha as 0 to 1: Rgb(255, 140, 26) gives about (1, 0.55,
// 0.10, 1).
constexpr glm::vec4 Rgb(int r, int g, int b, float a = 1.0f) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a};
}
constexpr glm::vec4 kWhite{1, 1, 1, 1};
constexpr glm::vec4 kInk = Rgb(20, 48, 92);
constexpr glm::vec4 kGold = Rgb(255, 205, 40);
constexpr glm::vec4 kBattle = Rgb(255, 140, 26);
constexpr glm::vec4 kRowBack = Rgb(34, 86, 160, 0.95f);
constexpr glm::vec4 kGreen = Rgb(78, 188, 73);
constexpr glm::vec4 kPurple = Rgb(150, 90, 220);

// Rank icons, "Novice" to "God".
const std::vector<std::string> kRankSprites = {"Circle", "Triangle", "Bolt",
                                               "Star",   "Crown",    "Gem"};

Anchor Centre(glm::vec2 position, glm::vec2 size) { return At({0.5f, 0.5f}, position, size); }

eng::ui::Text& Label(eng::GameObject& parent, const std::string& name, const Anchor& a,
                     const std::string& text, float size, glm::vec4 color = kWhite) {
    auto& t = MakeText(parent, name, a, text, size);
    t.color = color;
    t.outlineColor = kInk;
    t.outlineWidth = 0.3f;
    return t;
}

// Restyles a plain MakeButton: its image becomes a sliced rounded rectangle, and its caption,
// expected as child 0, gets the font size and outline. Where the image or the caption is not
// found, that part of the styling is skipped and the button still comes back.
eng::ui::Button& Pill(eng::GameObject& parent, const std::string& name, const Anchor& a,
                      const std::string& label, glm::vec4 color, float fontSize = 44.0f) {
    auto& b = MakeButton(parent, name, a, label, color);
    if (auto* img = b.GetComponent<eng::ui::Image>()) {
        img->sprite = "RoundedRect";
        img->type = eng::ui::ImageType::Sliced;
    }
    if (eng::GameObject* l = b.gameObject().Child(0)) {
        if (auto* t = l->GetComponent<eng::ui::Text>()) {
            t->fontSize = fontSize;
            t->outlineColor = kInk;
            t->outlineWidth = 0.3f;
        }
    }
    return b;
}

// The handlers passed here capture Refs by value, not the builders' locals by reference, because
// they run after the builder has returned.
void OnClick(eng::ui::Button& button, std::function<void()> fn) {
    button.onClick.AddListener(button, std::move(fn));
}

// A bar from 0 to 100 with a gold fill.
eng::ui::Slider& Bar(eng::GameObject& parent, const std::string& name, const Anchor& a,
                     glm::vec4 fillColor) {
    // The slider component sits on the dark background and is given the fill's rect to drive. It
    // is not interactable, so the bar shows a value set by code and the player cannot drag it.
    auto& back = Rounded(parent, name, a, Rgb(10, 30, 70, 0.9f));
    auto& fill = Rounded(back.gameObject(), "Fill", Stretch(), fillColor);
    auto& slider = back.gameObject().AddComponent<eng::ui::Slider>();
    slider.minValue = 0.0f;
    slider.maxValue = 100.0f;
    slider.interactable = false;
    slider.fillRect = fill.gameObject().GetComponent<eng::ui::RectTransform>();
    return slider;
}

// One board row; its children by index are what the board fills: 0 background, 1 name,
// 2 position, 3 points, 4 rank icon, 5 a spacer, 6 the player's highlight.
eng::GameObject& BoardRow(eng::GameObject& board, const std::string& name, float y) {
    // Creation order produces those indices, so a new child belongs after Highlight; one inserted
    // earlier would shift what the board reads by number.
    auto& r = MakePanel(board, name, Centre({0, y}, {680, 112}));
    auto& back = Rounded(r, "Back", Stretch(), kRowBack);
    back.sprite = "RoundedRect";
    auto& racer = Label(r, "Name", At({0, 0.5f}, {330, 0}, {360, 80}), "", 40);
    racer.alignment = eng::ui::TextAlign::Left;
    racer.wordWrapping = false;
    Label(r, "Position", At({0, 0.5f}, {50, 0}, {100, 80}), "  #1", 38, kGold);
    auto& points = Label(r, "Points", At({1, 0.5f}, {-80, 0}, {150, 80}), "0", 46, kGold);
    points.alignment = eng::ui::TextAlign::Right;
    auto& icon = MakeImage(r, "RankIcon", At({0, 0.5f}, {125, 0}, {62, 62}), kGold);
    icon.sprite = kRankSprites[0];
    icon.raycastTarget = false;
    // Draws nothing of its own; it takes index 5 so that Highlight lands on index 6.
    MakePanel(r, "Spacer", Stretch());
    auto& mark = MakeImage(r, "Highlight", At({1, 0.5f}, {-14, 0}, {20, 90}), kGold);
    mark.sprite = "RoundedRect";
    mark.raycastTarget = false;
    mark.gameObject().SetActive(false);
    return r;
}

// Collects the name banners into four slots ordered by the tag of the racer each one belongs to. A
// tag with no banner leaves its slot empty, so the result has four entries even in a scene with
// fewer racers. The banners must exist before this runs, as nothing refreshes the list later.
std::vector<eng::Ref<FaceCam>> Banners(eng::Engine& engine) {
    // Index 0 the player, then "Ennemy", "Ennemy1", "Ennemy2".
    static constexpr std::array<std::string_view, 4> kTags = {"Player", "Ennemy", "Ennemy1",
                                                              "Ennemy2"};
    std::vector<eng::Ref<FaceCam>> out(kTags.size());
    for (FaceCam* face : engine.FindObjectsOfType<FaceCam>(true)) {
        // A banner not yet pointed at a racer has no tag to compare, and the next step
        // dereferences `player`.
        if (!face->player) continue;
        for (std::size_t i = 0; i < kTags.size(); ++i) {
            if (face->player->gameObject().CompareTag(kTags[i])) out[i] = face;
        }
    }
    return out;
}

// Builds the result screen under the end canvas and stores its parts in `battle`, which works with
// them later. The root, the board inside it and the four bottom buttons are switched off
// separately, so showing the root alone reveals just the dimmed background and the two win labels.
void BuildResult(GameSceneUi& ui, Battle& battle) {
    auto& dim = MakeImage(ui.endCanvas, "BattleResult", Stretch(), Rgb(6, 16, 40, 0.78f));
    auto& root = dim.gameObject();  // full screen: a tap here never reaches the race
    root.AddComponent<eng::ui::SafeArea>();
    battle.youwonUI = &root;
    battle.roundWin =
        &Label(root, "RoundWin", At({0.5f, 1}, {0, -250}, {700, 110}), "Round  1/3", 84, kGold);
    battle.countWin = &Label(root, "CountWin", At({0.5f, 1}, {0, -360}, {500, 100}), "+0", 90);

    auto& boardBack = Rounded(root, "BattleBoard", Centre({0, 150}, {740, 1000}), Rgb(16, 50, 110));
    auto& board = boardBack.gameObject();
    battle.battleBoardUI = &board;
    Label(board, "BoardTitle", At({0.5f, 1}, {0, -55}, {600, 80}), "MATCH BOARD", 52);
    for (int i = 0; i < Battle::kRacers; ++i) {
        // Rows go down in steps of 128: row 0 at 290, row 1 at 162, row 2 at 34. With rows 112
        // high, that leaves a gap of 16.
        const float y = 290.0f - 128.0f * static_cast<float>(i);
        battle.row.emplace_back(&BoardRow(board, "Row" + std::to_string(i), y));
        // A second row at the same place as the first, hidden for now. Both lists grow together,
        // so index i means the same board position in `row` and in `rowEnd`.
        auto& end = BoardRow(board, "RowEnd" + std::to_string(i), y);
        end.SetActive(false);
        battle.rowEnd.emplace_back(&end);
    }
    battle.youRow = "Square";

    // The rank ladder.
    auto& rankIcon = MakeImage(board, "RankImg", Centre({-250, -250}, {110, 110}), kGold);
    rankIcon.sprite = kRankSprites[0];
    rankIcon.raycastTarget = false;
    battle.rankImg = &rankIcon;
    auto& rankName = Label(board, "RankTxt", Centre({40, -215}, {420, 70}), "Novice", 48);
    rankName.alignment = eng::ui::TextAlign::Left;
    battle.rankTxt = &rankName;
    auto& bar = Bar(board, "RankSlider", Centre({60, -280}, {440, 44}), kGold);
    battle.sliderus = &bar;
    battle.sliderTxt = &Label(bar.gameObject(), "SliderTxt", Stretch(), "0", 34);
    // Has the slider's exact position and size, so that the full bar with "MAX" can stand in for
    // it without moving the layout.
    auto& yellow = Rounded(board, "SliderYellow", Centre({60, -280}, {440, 44}), kBattle);
    Label(yellow.gameObject(), "Max", Stretch(), "MAX", 34);
    yellow.gameObject().SetActive(false);
    battle.sliderYellow = &yellow.gameObject();
    battle.rankSprite = kRankSprites;

    // The two rewarded offers, each passing itself.
    auto& points =
        Pill(board, "BtnAddPoints", Centre({-175, -410}, {320, 110}), "+50 RANK", kPurple, 40);
    auto& stars =
        Pill(board, "BtnAddStars", Centre({175, -410}, {320, 110}), "+50 POINTS", kPurple, 40);
    // A copy of this Ref goes into the handlers below, which test it before calling, so a tap does
    // nothing once it no longer refers to a Battle.
    eng::Ref<Battle> b(&battle);
    OnClick(points, [b, p = eng::Ref<eng::ui::Button>(&points)] {
        if (b) b->PointReward(p);
    });
    OnClick(stars, [b, s = eng::Ref<eng::ui::Button>(&stars)] {
        if (b) b->StarReward(s);
    });
    board.SetActive(false);

    // The lookup is dereferenced at once, so the hub must have its GameManager before the battle
    // screens are built.
    auto& hub = *ui.hub.GetComponent<GameManager>();
    eng::Ref<GameManager> gm(&hub);
    // One handler for three buttons: "NEXT ROUND", "Skip" and "Home" all just end the round. What
    // differs between them is which pair of buttons is on screen.
    auto send = [b] {
        if (b) b->SendEndRound();
    };
    // Skip3 shares its place with Skip, and Skip3No with SkipNo (290 and 170 above the bottom
    // edge). Show one pair at a time, or the buttons lie on top of each other.
    auto& next = Pill(root, "Skip3", At({0.5f, 0}, {0, 290}, {460, 130}), "NEXT ROUND", kGreen);
    OnClick(next, send);
    // A fully transparent button colour leaves just the caption visible, so this reads as a quiet
    // text link below the large button.
    auto& nextNo =
        MakeButton(root, "Skip3No", At({0.5f, 0}, {0, 170}, {300, 80}), "Skip", {0, 0, 0, 0});
    OnClick(nextNo, send);
    auto& again = Pill(root, "Skip", At({0.5f, 0}, {0, 290}, {460, 130}), "PLAY AGAIN", kGreen);
    // Ends the round like the other buttons, and then also tells the manager that the battle is
    // over. Keep the two calls in this order, so that the round is closed before the battle is.
    OnClick(again, [b, gm] {
        if (b) b->SendEndRound();
        if (gm) gm->BattleOver();
    });
    auto& home =
        MakeButton(root, "SkipNo", At({0.5f, 0}, {0, 170}, {300, 80}), "Home", {0, 0, 0, 0});
    OnClick(home, send);
    // The two quiet links pop in by scale: a one-line label keeps its words whole meanwhile.
    for (eng::ui::Button* link : {&nextNo, &home}) {
        if (auto* label = link->gameObject().GetComponentInChildren<eng::ui::Text>(true)) {
            label->wordWrapping = false;
            label->enableAutoSizing = true;
        }
    }
    battle.skip3 = &next.gameObject();
    battle.skip3No = &nextNo.gameObject();
    battle.skip = &again.gameObject();
    battle.skipNo = &home.gameObject();
    for (auto* o :
         {&next.gameObject(), &nextNo.gameObject(), &again.gameObject(), &home.gameObject()})
        o->SetActive(false);
    root.SetActive(false);
}

// Builds the opponent search screen and the three ways out of or into it: the back button, the
// hidden go button and the home screen's battle button. It reads `battle.battleUI`, so that field
// has to be filled before this is called.
void BuildStartScreen(GameSceneUi& ui, Battle& battle) {
    auto& hub = *ui.hub.GetComponent<GameManager>();
    auto& back = MakeImage(ui.menuCanvas, "StartBattleUI", Stretch(), Rgb(10, 28, 70, 0.94f));
    auto& screen = back.gameObject();
    screen.AddComponent<eng::ui::SafeArea>();
    screen.SetActive(false);  // the deal happens when it is shown
    // Added while the screen is already off, so the fields set through the rest of this function
    // are in place before the screen is first shown.
    auto& start = screen.AddComponent<StartBattle>();
    start.battle = &battle;
    start.gm = &hub;
    start.camName = Banners(ui.engine);
    start.rankSprite = kRankSprites;

    Label(screen, "Title", At({0.5f, 1}, {0, -230}, {700, 120}), "BATTLE", 110, kBattle);
    Label(screen, "Subtitle", At({0.5f, 1}, {0, -330}, {760, 60}),
          "3 races against the same rivals", 40);
    auto& rankIcon =
        MakeImage(screen, "StartRankImg", At({0.5f, 1}, {-120, -450}, {100, 100}), kGold);
    rankIcon.sprite = kRankSprites[0];
    rankIcon.raycastTarget = false;
    start.rankImg = &rankIcon;
    auto& rankName =
        Label(screen, "StartRankTxt", At({0.5f, 1}, {70, -450}, {300, 80}), "Novice", 56);
    rankName.alignment = eng::ui::TextAlign::Left;
    start.rankTxt = &rankName;

    // The rivals joining: portraits on this screen (the racers wait out of sight).
    const std::array<glm::vec4, 3> tints = {Rgb(235, 70, 90), Rgb(70, 200, 120), Rgb(90, 140, 255)};
    std::array<eng::Ref<eng::GameObject>, 3> rivals;
    for (std::size_t i = 0; i < 3; ++i) {
        // Gives x = -250, 0 and 250; with cards 220 wide, neighbours are 30 apart.
        const float x = -250.0f + 250.0f * static_cast<float>(i);
        auto& card = Rounded(screen, "Rival" + std::to_string(i), Centre({x, 120}, {220, 300}),
                             Rgb(30, 70, 140));
        auto& face = MakeImage(card.gameObject(), "Face", Centre({0, 40}, {150, 150}), tints[i]);
        face.sprite = "Circle";
        face.raycastTarget = false;
        auto& caption = Label(card.gameObject(), "Name", At({0.5f, 0}, {0, 50}, {210, 70}), "", 30);
        // Names differ in length, so the caption may shrink from 30 down to 18 to stay within its
        // 210 units. The text is empty until a rival is dealt.
        caption.enableAutoSizing = true;
        caption.fontSizeMin = 18.0f;
        caption.fontSizeMax = 30.0f;
        start.rivalNames[i] = &caption;
        // Cards are hidden one by one, not through a common parent, so each rival can appear on
        // its own while the search runs.
        card.gameObject().SetActive(false);
        rivals[i] = &card.gameObject();
    }
    start.ennemy = rivals[0];
    start.ennemy1 = rivals[1];
    start.ennemy2 = rivals[2];

    start.searching =
        &Label(screen, "Searching", Centre({0, -130}, {760, 70}), "Searching for opponents...", 44);
    start.sliderus = &Bar(screen, "SearchBar", Centre({0, -220}, {600, 50}), kGold);
    auto& count = Label(screen, "CountDown", Centre({0, -360}, {700, 200}), "3", 170, kGold);
    count.gameObject().SetActive(false);
    start.countDown = &count;

    eng::Ref<GameManager> gm(&hub);
    eng::Ref<eng::GameObject> screenRef(&screen);
    auto& find = Pill(screen, "BtnFindOpponents", At({0.5f, 0}, {0, 330}, {560, 150}),
                      "FIND OPPONENTS", kGreen, 50);
    eng::Ref<StartBattle> s(&start);
    auto& backBtn = Pill(screen, "BtnBattleBack", At({0.5f, 0}, {0, 170}, {300, 100}), "BACK",
                         Rgb(120, 130, 150), 40);
    eng::Ref<eng::GameObject> findRef(&find.gameObject());
    eng::Ref<eng::GameObject> backRef(&backBtn.gameObject());
    // Both buttons disappear before PutColor runs, so a second tap cannot start the search again
    // and the player cannot go back in the middle of it.
    OnClick(find, [s, findRef, backRef] {
        if (findRef) findRef->SetActive(false);
        if (backRef) backRef->SetActive(false);
        if (s) s->PutColor();
    });
    // Undoes what the battle button did on the way in: it hides the screen and takes back
    // InShop(true) with InShop(false).
    OnClick(backBtn, [gm, screenRef] {
        if (screenRef) screenRef->SetActive(false);
        if (gm) gm->InShop(false);
    });
    // Pressed by the countdown.
    auto& go = MakeButton(screen, "BtnBattleGo", Centre({0, 0}, {10, 10}), "", {0, 0, 0, 0});
    // The button is transparent, has no caption and stays inactive; it exists for its click event,
    // which carries the start of the level. The level is started first and the screen hidden last.
    OnClick(go, [gm, screenRef] {
        if (gm) gm->StartLevel();
        if (screenRef) screenRef->SetActive(false);
    });
    go.gameObject().SetActive(false);
    start.btn = &go;

    // The home screen's battle button opens this screen; taps behind it start nothing.
    if (battle.battleUI) {
        // InShop(true) is set before the screen appears, and the back button is what clears it.
        // Without a battle button in the scene, nothing here opens the screen.
        OnClick(*battle.battleUI, [gm, screenRef] {
            if (gm) {
                gm->OnceBattleNotif();
                gm->InShop(true);
            }
            if (screenRef) screenRef->SetActive(true);
        });
    }
}

// Builds the round screen as an active root with hidden children. The root has to stay on for
// FakeSearch to run and decide what to show; switching it off here as well would leave the screen
// unable to show itself.
void BuildRoundScreen(GameSceneUi& ui) {
    auto& hub = *ui.hub.GetComponent<GameManager>();
    auto& root = MakePanel(ui.menuCanvas, "FakeSearch", Stretch());
    root.AddComponent<eng::ui::SafeArea>();
    auto& fake = root.AddComponent<FakeSearch>();
    fake.gm = &hub;

    auto& ready = MakeImage(root, "Ready", Stretch(), Rgb(10, 28, 70, 0.9f));
    // A dark copy of the round text, moved 6 right and 6 down from the gold one at (0, 200) and
    // made first, so it serves as a drop shadow. It has no outline, which would thicken the
    // shadow. Both labels must get the same text whenever the round changes.
    auto& sub = Label(ready.gameObject(), "RoundTxtSub", Centre({6, 194}, {700, 160}), "Round 2",
                      140, kInk);
    sub.outlineWidth = 0.0f;
    fake.roundtxtsub = &sub;
    fake.roundtxt =
        &Label(ready.gameObject(), "RoundTxt", Centre({0, 200}, {700, 160}), "Round 2", 140, kGold);
    Label(ready.gameObject(), "ReadyHint", Centre({0, 60}, {700, 70}), "Same rivals, new race", 44);
    // This hint, the ready button, the spinner and the waiting text are children of the root, not
    // of the Ready panel, so they can be shown while that panel is hidden.
    auto& tap = Label(root, "TapStart", Centre({0, -420}, {600, 70}), "TAP TO START", 44);
    fake.tapstart = &tap.gameObject();
    auto& btn = Pill(root, "BtnReady", Centre({0, -200}, {420, 150}), "READY", kGreen, 60);
    fake.btn = &btn.gameObject();
    eng::Ref<FakeSearch> f(&fake);
    OnClick(btn, [f] {
        if (f) f->StartFake();
    });
    auto& refresh = MakePanel(root, "Refresh", Centre({0, 120}, {200, 200}));
    auto& spinner = MakeImage(refresh, "Spinner", Stretch(), kGold);
    spinner.sprite = "Ring";
    spinner.raycastTarget = false;
    // A plain ring looks the same at any angle. The dot sits off centre as a child of the spinner,
    // so it travels with the ring and makes the turning visible.
    auto& dot = MakeImage(spinner.gameObject(), "Dot", At({0.5f, 1}, {0, -10}, {40, 40}), kBattle);
    dot.sprite = "Circle";
    dot.raycastTarget = false;
    fake.refresh = &refresh;
    fake.refreshTrans = &spinner.transform();
    fake.wait = &Label(root, "Wait", Centre({0, -60}, {700, 70}), "Waiting for players...", 46)
                     .gameObject();
    fake.ready = &ready.gameObject();
    // Runs last so that it reaches every direct child; one added after this loop would be visible
    // from the start. Deeper objects, such as the round labels, keep their own active flag and
    // appear together with their parent.
    for (eng::Transform* child : root.transform().Children()) child->gameObject().SetActive(false);
}

}  // namespace

// Finds or creates the Battle component, links it to widgets that already exist, and then builds
// the three new screens. Call it after the menus and the racers' banners are made: they are looked
// up by name or type, and one that is missing then leaves its field unset.
void BuildBattleUi(GameSceneUi& ui) {
    // An existing "Battle" object or component is reused, so the scene does not end up with a
    // second one beside it.
    eng::GameObject* go = ui.engine.FindIncludingInactive("Battle");
    if (!go) go = &ui.engine.CreateObject("Battle");
    auto* battle = go->GetComponent<Battle>();
    if (!battle) battle = &go->AddComponent<Battle>();

    // This has to come before BuildStartScreen, which attaches the opening click to the button
    // found here.
    if (eng::GameObject* button = ui.engine.FindIncludingInactive("BtnBattle")) {
        battle->battleUI = button->GetComponent<eng::ui::Button>();
        battle->battleImage = button->GetComponent<eng::ui::Image>();
    }
    // Takes the hub's `notif` as it is now, so the hub must have been given its own before this
    // point.
    if (auto* hub = ui.hub.GetComponent<GameManager>()) battle->notif = hub->notif;
    battle->enableBtn = "RoundedRect";
    battle->disableBtn = "Square";
    if (eng::GameObject* banner = ui.engine.FindIncludingInactive("LevelBanner"))
        battle->levelUI = banner->GetComponent<eng::ui::Image>();
    battle->levelBack = "RoundedRect";
    battle->levelBackBlue = "Square";
    if (eng::GameObject* text = ui.engine.FindIncludingInactive("LevelText"))
        battle->levelRound = text->GetComponent<eng::ui::Text>();
    // Same slot order as the start screen's list, player first, so an index refers to the same
    // racer in both.
    battle->camName = Banners(ui.engine);

    BuildResult(ui, *battle);
    BuildStartScreen(ui, *battle);
    BuildRoundScreen(ui);
}

}  // namespace content
