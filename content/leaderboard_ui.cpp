// The weekly leaderboard over the win screen, its flags, and the on-screen keyboard that types
// the player's name.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "content/game_ui.h"
#include "content/ui_builder.h"
#include "engine/core/engine.h"
#include "engine/core/prefab.h"
#include "engine/render/sprite_set.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/safe_area.h"
#include "game/battle/Keyboard.h"
#include "game/battle/LeaderBoard.h"
#include "game/economy/Collectables.h"
#include "game/flow/GameManager.h"

namespace content {
namespace {

// Channels are 0 to 255 and come out as 0 to 1, while alpha is passed through as it is and must
// already be 0 to 1. Rgb(255, 205, 40) gives about 1.0, 0.80, 0.16. Nothing is clamped.
constexpr glm::vec4 Rgb(int r, int g, int b, float a = 1.0f) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a};
}
constexpr glm::vec4 kWhite{1, 1, 1, 1};
constexpr glm::vec4 kInk = Rgb(20, 48, 92);
constexpr glm::vec4 kGold = Rgb(255, 205, 40);
constexpr glm::vec4 kCard = Rgb(34, 52, 110, 0.96f);
constexpr glm::vec4 kRow = Rgb(56, 84, 160);
constexpr glm::vec4 kBlue = Rgb(56, 141, 205);
constexpr glm::vec4 kGreen = Rgb(78, 188, 73);
constexpr glm::vec4 kRed = Rgb(235, 70, 90);

// Sets both the board's row count and the place of the player's row, 10 / 2 - 1 = 4 steps down, so
// a change here moves that row too.
constexpr int kRows = 10;
// Rows are 108 tall in BuildRow, so a step of 120 leaves a gap of 12. Change the two together.
constexpr float kRowSpacing = 120.0f;
constexpr float kListTop = 470.0f;  // the list's first row; the player's row sits 4 below

// One-line text that shrinks to fit its rectangle instead of wrapping. The size asked for is the
// upper limit and 12 the lower, so pass at least 12.
eng::ui::Text& Label(eng::GameObject& parent, const std::string& name, const Anchor& a,
                     const std::string& text, float size, glm::vec4 color = kWhite,
                     eng::ui::TextAlign align = eng::ui::TextAlign::Center) {
    auto& t = MakeText(parent, name, a, text, size);
    t.color = color;
    t.outlineColor = kInk;
    t.outlineWidth = 0.2f;
    t.wordWrapping = false;
    t.enableAutoSizing = true;
    t.fontSizeMin = 12.0f;
    t.fontSizeMax = size;
    t.alignment = align;
    return t;
}

// Country-style flags of three bands; some carry a disc in the middle.
struct FlagLook {
    // Colours are 0xRRGGBB, listed left to right when vertical is set, otherwise in order of
    // rising y.
    std::array<std::uint32_t, 3> bands;
    bool vertical;
    // Because 0 means no disc, a pure black disc can't be asked for.
    std::uint32_t disc;  // 0: none
};
constexpr FlagLook kFlags[] = {
    {{0x1F4FA8, 0xFFFFFF, 0xD7263D}, true, 0},
    {{0x000000, 0xDD0000, 0xFFCE00}, false, 0},
    {{0x009246, 0xFFFFFF, 0xCE2B37}, true, 0},
    {{0xFFFFFF, 0x1F4FA8, 0xD7263D}, false, 0},
    {{0xD7263D, 0xFFFFFF, 0xD7263D}, false, 0},
    {{0x0B7A3B, 0xFFD100, 0xD7263D}, true, 0},
    {{0xFF8C00, 0xFFFFFF, 0x138808}, false, 0x0B2C8A},
    {{0xFFFFFF, 0xFFFFFF, 0xFFFFFF}, false, 0xD7263D},
    {{0x1F4FA8, 0xFFD100, 0x1F4FA8}, false, 0},
    {{0x00A3DD, 0xFFFFFF, 0x00A3DD}, false, 0xFFD100},
    {{0x8C1D40, 0xFFFFFF, 0x8C1D40}, true, 0},
    {{0x0B7A3B, 0x0B7A3B, 0x0B7A3B}, false, 0xFFFFFF},
    {{0x4B2E83, 0xFFD100, 0x4B2E83}, true, 0},
    {{0x000000, 0xFFFFFF, 0x0B7A3B}, false, 0xD7263D},
    {{0xFFD100, 0x1F4FA8, 0xD7263D}, false, 0},
    {{0x12AD2B, 0xFFFFFF, 0xF77F00}, true, 0},
};
constexpr const char* kPlayerFlag = "FlagYou";

// Paints the flag pixel by pixel into a 48 by 32 RGBA buffer, four bytes a pixel and fully opaque.
eng::SpriteImage FlagImage(const FlagLook& look) {
    constexpr int w = 48, h = 32;
    eng::SpriteImage img;
    img.width = w;
    img.height = h;
    img.rgba.resize(static_cast<std::size_t>(w * h * 4));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Integer division picks band 0, 1 or 2. Upright bands are 16 columns each; 32 rows
            // don't divide by three, so lying bands take 11, 11 and 10 rows.
            const int band = look.vertical ? x * 3 / w : y * 3 / h;
            std::uint32_t c = look.bands[static_cast<std::size_t>(band)];
            // The half pixel measures from pixel centres, which keeps the disc symmetrical:
            // columns 23 and 24 lie at -0.5 and +0.5.
            const float dx = static_cast<float>(x) - w / 2.0f + 0.5f;
            const float dy = static_cast<float>(y) - h / 2.0f + 0.5f;
            // 64 is the squared radius, so the disc is 8 pixels in radius, a quarter of the flag's
            // height short of each long edge.
            if (look.disc != 0 && dx * dx + dy * dy < 64.0f) c = look.disc;
            auto* p = &img.rgba[static_cast<std::size_t>((y * w + x) * 4)];
            p[0] = static_cast<std::uint8_t>(c >> 16);
            p[1] = static_cast<std::uint8_t>(c >> 8);
            p[2] = static_cast<std::uint8_t>(c);
            p[3] = 255;
        }
    }
    return img;
}

// Registers a painter for each look under "Flag0", "Flag1" and so on, and returns those names for
// the board. The player's flag is registered too but left out of the list, so a name taken from
// the list is never the player's.
std::vector<std::string> RegisterFlags() {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < std::size(kFlags); ++i) {
        const FlagLook look = kFlags[i];
        names.push_back("Flag" + std::to_string(i));
        // The look is captured by value, so the painter doesn't depend on the loop's local
        // variable however late it runs.
        eng::SpriteSet::Register(names.back(), [look] { return FlagImage(look); });
    }
    // The player's own: a gold star on blue.
    eng::SpriteSet::Register(kPlayerFlag, [] {
        eng::SpriteImage img = FlagImage({{0x1F4FA8, 0x1F4FA8, 0x1F4FA8}, false, 0xFFCD28});
        return img;
    });
    return names;
}

// One board row: 0 background, 1 name, 2 position, 3 score, 4 flag.
void BuildRow(eng::GameObject& root) {
    // Children must be made in the order given above: BuildBoard takes child 0 as the background
    // when it recolours the player's row.
    root.SetLayer(5);
    auto& rt = root.AddComponent<eng::ui::RectTransform>();
    rt.anchorMin = rt.anchorMax = {0.5f, 0.5f};
    rt.sizeDelta = {700, 108};
    Rounded(root, "Back", Stretch(), kRow);
    // Offsets are centres measured from the row's left edge. The position ends at 170, the flag
    // covers 179 to 245 and the name starts at 255, so widening one means moving its neighbours.
    Label(root, "Name", At({0, 0.5f}, {420, 0}, {330, 80}), "", 44, kWhite,
          eng::ui::TextAlign::Left);
    Label(root, "Position", At({0, 0.5f}, {90, 0}, {160, 80}), "", 44, kGold);
    Label(root, "Score", At({1, 0.5f}, {-70, 0}, {120, 80}), "0", 48, kWhite,
          eng::ui::TextAlign::Right);
    auto& flag = MakeImage(root, "Flag", At({0, 0.5f}, {212, 0}, {66, 44}));
    flag.raycastTarget = false;
}

const eng::Prefab& RowPrefab() {
    // Static, because the board keeps a pointer to the prefab long after this call returns.
    static const eng::Prefab prefab{"LeaderRow", BuildRow};
    return prefab;
}

void BuildBoard(GameSceneUi& ui) {
    auto& root = MakePanel(ui.topCanvas, "LeaderBoard", Stretch());
    root.AddComponent<eng::ui::SafeArea>();
    auto& board = root.AddComponent<LeaderBoard>();
    board.howMuych = kRows;
    board.rowSpacing = kRowSpacing;
    board.rowTemplate = &RowPrefab();
    board.flag = RegisterFlags();
    board.flagSprite = kPlayerFlag;
    board.youSprite = "RoundedRect";
    board.stars = 3;

    // Children, hidden until the roll: drawn in this order.
    auto& dim = MakeImage(root, "Dim", Stretch(), Rgb(10, 16, 40, 0.8f));
    dim.raycastTarget = true;  // nothing behind the board is touched through it
    Rounded(root, "Card", At({0.5f, 0.5f}, {0, -10}, {760, 1500}), kCard);

    auto& glow = MakeImage(root, "Luminocanon", At({0.5f, 0.5f}, {0, 760}, {420, 420}),
                           Rgb(255, 230, 120, 0.55f));
    glow.sprite = "Particle";
    glow.raycastTarget = false;
    // Left, middle, right; the middle star is 40 higher and larger than the others.
    const glm::vec2 starAt[] = {{-130, 720}, {0, 760}, {130, 720}};
    eng::GameObject* starObjects[3] = {};
    for (int i = 0; i < 3; ++i) {
        auto& s = MakeImage(
            root, "Stars" + std::to_string(i + 1),
            At({0.5f, 0.5f}, starAt[i], i == 1 ? glm::vec2{150, 150} : glm::vec2{110, 110}), kGold);
        s.sprite = "Star";
        s.raycastTarget = false;
        starObjects[i] = &s.gameObject();
    }
    board.stars1 = starObjects[0];
    board.stars2 = starObjects[1];
    board.stars3 = starObjects[2];
    board.luminocanon = &glow.gameObject();

    Label(root, "Title", At({0.5f, 0.5f}, {0, 640}, {700, 90}), "WEEKLY LEADERBOARD", 60, kGold);
    // The caption ends and the time left begins a little either side of the middle.
    Label(root, "EndsIn", At({0.5f, 0.5f}, {-142, 565}, {260, 60}), "ENDS IN", 40).alignment =
        eng::ui::TextAlign::Right;
    // Centred at 142 and 260 wide, this starts 12 right of the middle, as the caption ends 12 left
    // of it.
    auto& left = Label(root, "TimeLeft", At({0.5f, 0.5f}, {142, 565}, {260, 60}), "", 44);
    left.alignment = eng::ui::TextAlign::Left;
    board.timeLeft = &left;

    // The rolling list: one row from the scene, the rest spawned when the board starts.
    // The list rolls to height 0 inside its viewport, which puts it under the title.
    auto& viewport = MakePanel(root, "Rows", At({0.5f, 0.5f}, {0, kListTop}, {700, 0}));
    auto& list = MakePanel(viewport, "HeadRow", At({0.5f, 0.5f}, {0, 0}, {700, 0}));
    auto& first = list.AddChild("LeaderRow");
    // The scene's own row goes through the same function as the prefab, so it and the spawned rows
    // share one layout.
    BuildRow(first);
    board.headRow = &list.transform();

    // The player's row, over the list where the player's place lands.
    auto& mine = viewport.AddChild("MyRow");
    // A child of the viewport, not of the list, so it stays put while the list rolls, and is drawn
    // over it because it is added later.
    BuildRow(mine);
    // -120 * (10 / 2 - 1) = -480 from the viewport, which is 470 - 480 = -10 on the board, level
    // with the fifth row of a list at rest.
    if (auto* rt = mine.GetComponent<eng::ui::RectTransform>())
        rt->anchoredPosition.y = -kRowSpacing * static_cast<float>(kRows / 2 - 1);
    if (auto* back = mine.transform().Child(0)->gameObject().GetComponent<eng::ui::Image>())
        back->color = Rgb(255, 170, 30);
    board.myRow = &mine.transform();

    auto& cont =
        MakeButton(root, "BtnLeaderContinue", At({0.5f, 0.5f}, {0, -650}, {520, 130}), "", kBlue);
    if (auto* face = cont.gameObject().GetComponent<eng::ui::Image>()) {
        face->sprite = "RoundedRect";
        face->type = eng::ui::ImageType::Sliced;
    }
    Label(cont.gameObject(), "Label", Stretch(), "CONTINUE", 60);
    // The manager is looked up at the click, not when the board is built; without one the button
    // does nothing.
    cont.onClick.AddListener(cont, [] {
        if (GameManager::CollectablesScr) GameManager::CollectablesScr->NoThanksEndGame();
    });

    // Keep this last: a child added to the root afterwards would start out visible. The root
    // itself stays active, and with it the LeaderBoard component.
    for (int i = 0; i < root.transform().ChildCount(); ++i)
        root.transform().Child(i)->gameObject().SetActive(false);
}

// The keys that type a name where the window has no keyboard of its own.
void BuildNameKeyboard(GameSceneUi& ui) {
    // The button must have been built before this runs. If it or its Keyboard component is absent,
    // no key panel is made. The search includes inactive objects, so a hidden button is found as
    // well.
    eng::GameObject* opener = ui.engine.FindIncludingInactive("BtnKeyboard");
    Keyboard* keyboard = opener ? opener->GetComponent<Keyboard>() : nullptr;
    if (!keyboard) return;

    // Stretched over the full width, 700 tall and centred 510 above the bottom edge, so it covers
    // heights 160 to 860.
    auto& panel = MakePanel(ui.topCanvas, "NameKeyboard", {{0, 0}, {1, 0}, {0, 510}, {0, 700}});
    auto& back = MakeImage(panel, "Back", Stretch(), Rgb(24, 34, 70, 0.97f));
    back.raycastTarget = true;  // taps on the keyboard do not reach the race
    auto& lineBack = Rounded(panel, "LineBack", At({0.5f, 1}, {0, -70}, {640, 96}), kWhite);
    auto& line = Label(lineBack.gameObject(), "Line", Stretch(), "", 48, kInk);
    // The text is already in the outline's ink colour, on white, so an outline would only thicken
    // the letters.
    line.outlineWidth = 0.0f;
    keyboard->panel = &panel;
    keyboard->line = &line;
    // The handlers outlive this function, so they hold a Ref and test it before each use.
    eng::Ref<Keyboard> k(keyboard);

    // Makes one key, placed from the panel's top middle. This helper captures by reference because
    // it is used only during the build; the fn passed in is kept by the button, so it must capture
    // by value.
    auto key = [&](const std::string& name, glm::vec2 at, glm::vec2 size, const std::string& text,
                   glm::vec4 color, std::function<void()> fn) {
        auto& b = MakeButton(panel, name, At({0.5f, 1}, at, size), "", color);
        if (auto* face = b.gameObject().GetComponent<eng::ui::Image>()) {
            face->sprite = "RoundedRect";
            face->type = eng::ui::ImageType::Sliced;
        }
        Label(b.gameObject(), "Label", Stretch(), text, 44);
        b.onClick.AddListener(b, std::move(fn));
    };
    const char* rows[] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    for (int r = 0; r < 4; ++r) {
        const std::string keys = rows[r];
        const float y = -190.0f - 104.0f * static_cast<float>(r);
        // Centres a row at 80 a key: ten keys run from -360 to 360, nine from -320 to 320, seven
        // from -240 to 240. Keys are 74 wide, leaving gaps of 6.
        const float x0 = -40.0f * static_cast<float>(keys.size() - 1);
        for (std::size_t c = 0; c < keys.size(); ++c) {
            const char ch = keys[c];
            key(std::string("Key") + ch, {x0 + 80.0f * static_cast<float>(c), y}, {74, 94},
                std::string(1, ch), kBlue, [k, ch] {
                    if (!k) return;
                    // Capitals start words; the rest is lower case.
                    const std::string& typed = k->Typed();
                    const bool capital = typed.empty() || typed.back() == ' ';
                    // Digits sort before 'A' and pass unchanged. Pressing A, N, N types "Ann", and
                    // the first letter after a space is a capital again.
                    const char out = capital || ch < 'A' ? ch : static_cast<char>(ch - 'A' + 'a');
                    k->Type(std::string(1, out));
                });
        }
    }
    // Shares the last letter row, y -502. That row's final key ends at 277 and this one starts at
    // 300.
    key("KeyErase", {352, -502}, {104, 94}, "DEL", kRed, [k] {
        if (k) k->Erase();
    });
    key("KeySpace", {0, -606}, {300, 94}, "SPACE", kBlue, [k] {
        if (k) k->Type(" ");
    });
    key("KeyClose", {-260, -606}, {180, 94}, "CLOSE", kRed, [k] {
        if (k) k->Close();
    });
    key("KeyDone", {260, -606}, {180, 94}, "DONE", kGreen, [k] {
        if (k) k->Done();
    });
    panel.SetActive(false);
}

}  // namespace

// Both parts go on the top canvas, the keyboard second so that it draws over the board. The board
// is always built, the keyboard only if its opening button exists by now.
void BuildLeaderboardUi(GameSceneUi& ui) {
    BuildBoard(ui);
    BuildNameKeyboard(ui);
}

}  // namespace content
