// The home screen: what a player sees before the level starts. The course and the racers stay
// in view behind a translucent backdrop; the level banner sits at the top, the start hint in
// the middle of the play band. Under "MenuUI" (hidden by the level start) the other screens
// add their parts: the name input under the banner, the upgrade panel in the bottom third.
// The diagnostics live in "DebugPanel", hidden unless asked for (the game's --debug and F3).
#include "content/game_ui.h"
#include "content/ui_builder.h"
#include "engine/anim/tween_system.h"
#include "engine/core/engine.h"
#include "engine/ui/safe_area.h"
#include "game/flow/FPSCounter.h"
#include "game/flow/GameManager.h"
#include "game/flow/Level.h"
#include "game/flow/LevelPattern.h"

namespace content {
namespace {

constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kInk{0.08f, 0.12f, 0.28f, 1.0f};

eng::ui::Text& Outlined(eng::ui::Text& text, float width = 0.35f) {
    text.color = kWhite;
    text.outlineColor = kInk;
    text.outlineWidth = width;
    return text;
}

// "TAP TO PLAY" with a finger that presses on a ripple, in the middle of the play band.
eng::GameObject& BuildStartHint(GameSceneUi& ui) {
    auto& startUI = MakePanel(ui.menuCanvas, "StartUI", Stretch());
    startUI.AddComponent<eng::ui::SafeArea>();
    // Below the racers waiting at the start, above the offers of the bottom third: measured
    // from the bottom like them, so a shorter safe area never lays one over the other.
    auto& hint = MakePanel(startUI, "Hint", {{0.5f, 0.0f}, {0.5f, 0.0f}, {0, 750}, {700, 360}});
    auto& ripple = MakeImage(hint, "Ripple", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {130, 130}},
                             {1.0f, 1.0f, 1.0f, 0.55f});
    ripple.sprite = "Ring";
    ripple.raycastTarget = false;
    auto& hand = MakePanel(hint, "Hand", {{0.5f, 0.5f}, {0.5f, 0.5f}, {12, -6}, {80, 160}});
    auto& finger =
        MakeImage(hand, "Finger", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, -8}, {56, 130}}, kWhite);
    finger.sprite = "RoundedRect";
    finger.raycastTarget = false;
    auto& tip = MakeImage(hand, "Tip", {{0.5f, 1.0f}, {0.5f, 1.0f}, {0, -28}, {56, 56}}, kWhite);
    tip.sprite = "Circle";
    tip.raycastTarget = false;
    auto& label = Outlined(MakeText(
        hint, "TapToPlay", {{0.5f, 0.0f}, {0.5f, 0.0f}, {0, 80}, {700, 100}}, "TAP TO PLAY", 76));
    label.raycastTarget = false;
    // The finger presses and lifts, the ripple breathes with it.
    auto& tweens = eng::Tweens(ui.engine);
    tweens.Scale(hand.transform(), 0.86f, 0.55f)
        .SetEase(eng::Ease::InOutSine)
        .SetLoops(-1, eng::LoopType::Yoyo);
    tweens.Scale(ripple.transform(), 1.2f, 0.55f)
        .SetEase(eng::Ease::InOutSine)
        .SetLoops(-1, eng::LoopType::Yoyo);
    return startUI;
}

// Diagnostic texts, one a line, left-aligned on a dark card.
eng::ui::Text& DebugLine(eng::GameObject& panel, const char* name, int line) {
    auto& t = MakeText(
        panel, name, {{0, 1}, {0, 1}, {170, -28.0f - 40.0f * static_cast<float>(line)}, {310, 40}},
        "", 26);
    t.alignment = eng::ui::TextAlign::Left;
    t.color = {0.85f, 1.0f, 0.85f, 1.0f};
    return t;
}

}  // namespace

void BuildHomeScreen(GameSceneUi& ui) {
    auto& hub = *ui.hub.GetComponent<GameManager>();

    // The course and the racers waiting show through.
    auto& background =
        MakeImage(ui.menuCanvas, "BackgroundUI", Stretch(), {0.04f, 0.10f, 0.26f, 0.32f});
    background.raycastTarget = false;
    auto& startUI = BuildStartHint(ui);

    auto& menuUi = MakePanel(ui.menuCanvas, "MenuUI", Stretch());
    menuUi.AddComponent<eng::ui::SafeArea>();
    // The level banner at the top; the name input goes below it, the upgrade panel into the
    // bottom third.
    auto& banner =
        MakeImage(menuUi, "LevelBanner", {{0.5f, 1.0f}, {0.5f, 1.0f}, {0, -190}, {380, 104}},
                  {0.13f, 0.55f, 0.95f, 0.92f});
    banner.sprite = "RoundedRect";
    banner.raycastTarget = false;
    auto& levelText =
        Outlined(MakeText(banner.gameObject(), "LevelText", Stretch(), "Level  1", 62), 0.3f);
    if (auto* level = ui.hub.GetComponent<Level>()) level->tmPro2 = &levelText;

    // The battle button; battle mode wires its click and hides it on the first level.
    // On the right of the play band, clear of the upgrade panel and the offers.
    auto& battle =
        MakeButton(menuUi, "BtnBattle", {{0.8f, 0.56f}, {0.8f, 0.56f}, {0, 0}, {280, 110}},
                   "BATTLE", {1.0f, 0.55f, 0.1f, 1.0f});
    battle.GetComponent<eng::ui::Image>()->sprite = "RoundedRect";
    auto& notif = MakeImage(battle.gameObject(), "Notif", {{1, 1}, {1, 1}, {-10, -10}, {50, 50}},
                            {1, 0.2f, 0.2f, 1});
    notif.sprite = "Circle";
    notif.raycastTarget = false;

    // Diagnostics: the scenario runner reports them whether shown or not.
    auto& debug =
        MakeImage(ui.menuCanvas, "DebugPanel", {{0, 0.6f}, {0, 0.6f}, {175, 0}, {330, 228}},
                  {0.0f, 0.0f, 0.0f, 0.55f});
    debug.sprite = "RoundedRect";
    debug.raycastTarget = false;
    auto& txt = DebugLine(debug.gameObject(), "Txt", 0);
    auto& loseTxt = DebugLine(debug.gameObject(), "LoseStrikeTxt", 1);
    auto& platTxt = DebugLine(debug.gameObject(), "PlatTxt", 2);
    auto& endLevelTxt = DebugLine(debug.gameObject(), "EndLevelTxt", 3);
    auto& fpsText = DebugLine(debug.gameObject(), "FpsText", 4);
    debug.gameObject().SetActive(false);

    auto& fps = ui.engine.CreateObject("Fps");
    auto& counter = fps.AddComponent<FPSCounter>();
    counter.refresh = 0.5f;
    counter.mText = &fpsText;

    if (auto* pattern = ui.hub.GetComponent<LevelPattern>()) {
        pattern->textLevelPattern = &platTxt;
        pattern->EndLevelTxt = &endLevelTxt;
    }
    hub.fps = &fps;
    hub.notif = &notif.gameObject();
    hub.btnBattle = &battle;
    hub.menuUi = &menuUi;
    hub.startUI = &startUI;
    hub.backgroundUI = &background.gameObject();
    hub.txt = &txt;
    hub.losestriketxt = &loseTxt;

    BuildSettingsUi(ui);
}

}  // namespace content
