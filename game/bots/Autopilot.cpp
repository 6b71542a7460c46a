#include "game/bots/Autopilot.h"

#include <limits>

#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/GameTags.h"
#include "game/battle/LeaderBoard.h"
#include "game/economy/TreasureHuntGameController.h"
#include "game/flow/GameManager.h"
#include "game/outcome/WinOrDead.h"
#include "game/racers/PlayerJoystickController.h"
#include "game/racers/PlayerMovement.h"
#include "game/track/PlatScript.h"
#include "game/track/SlidingManager.h"
#include "game/track/SlidingScript.h"

namespace {

// The entrance farthest along the manager's children: with three or more slides the bots take
// the first three, so the last one is the player's when there are four; otherwise any.
eng::Transform* FreeEntrance(const SlidingManager& manager) {
    // Each match overwrites the one before, so the last slide with an active jumper wins; null
    // means there is none.
    eng::Transform* best = nullptr;
    for (eng::Transform* slide : manager.transform().Children()) {
        auto* script = slide->gameObject().GetComponent<SlidingScript>();
        if (script && script->jumper && script->jumper->ActiveInHierarchy())
            best = &script->jumper->transform();
    }
    return best;
}

// A button a finger can tap now: shown, interactable, with a rectangle.
eng::ui::RectTransform* Tappable(eng::Engine& engine, const char* name) {
    eng::GameObject* o = engine.Find(name);
    if (!o || !o->ActiveInHierarchy()) return nullptr;
    auto* button = o->GetComponent<eng::ui::Button>();
    if (!button || !button->interactable || !button->enabled()) return nullptr;
    return o->GetComponent<eng::ui::RectTransform>();
}

// What the room answers while a box is still opening: no tap now, and no claim either.
constexpr const char* kHold = "(hold)";
constexpr float kOfferWait = 3.0f;  // seconds
constexpr float kBoardWait = 10.0f;

}  // namespace

// The weekly board lies over the win screen once it has rolled in.
const char* const Autopilot::kCarryOnButtons[] = {"BtnLeaderContinue", "BtnContinue", "BtnNoThanks",
                                                  "BtnTreasureClaim", "BtnGiveUp"};

void Autopilot::Update() {
    eng::Input& input = engine().input();
    if (fingerDown_) {  // the second half of a tap
        input.InjectTouch(0, eng::TouchPhase::Ended, finger_);
        fingerDown_ = false;
        return;
    }
    if (!GameManager::Start) {
        // Centres the stick so that the last steering value does not linger on the start screen.
        input.SetJoystick({0.0f, 0.0f});
        if (startsTheLevel && TapToStart()) return;
        // Counted after the check: with frames of 0.25 s and a delay of 1 s, the fifth Update is
        // the first that can tap.
        waited_ += engine().time().UnscaledDeltaTime();
        return;
    }
    waited_ = 0.0f;
    if (carriesOn) CarryOn();
    // A tap begun by CarryOn has just centred the stick, and steering now would push it again.
    if (!fingerDown_) Steer();
}

bool Autopilot::TapToStart() {
    if (waited_ < startDelay) return false;
    waited_ = 0.0f;  // should the tap not start the level, the next comes a second later
    const eng::Screen& screen = engine().screen();
    Tap({screen.Width() / 2.0f, screen.Height() / 2.0f});
    return true;
}

// In the lootbox room a player opens boxes while keys last, asks once a visit for the three
// keys of the ad, and only then claims.
std::string Autopilot::RoomButton() {
    auto* room = engine().FindObjectOfType<TreasureHunt::GameController>();
    if (!room || !room->gameObject().ActiveInHierarchy() || room->Claimed()) {
        moreKeysAsked_ = false;
        outOfKeys_ = 0.0f;
        return {};
    }
    if (room->keyCount > 0) {
        // Each box's slot holds its tap, then the blocker an opened box shows, then the box.
        bool opening = false;
        for (const auto& container : room->lootboxContainers) {
            eng::Transform* slot = container ? container->transform().Parent() : nullptr;
            eng::GameObject* tap = slot ? slot->gameObject().Child(0) : nullptr;
            if (!tap) continue;
            if (Tappable(engine(), tap->name().c_str())) return tap->name();
            opening = opening || tap->ActiveSelf();
        }
        if (!opening) return {};
        outOfKeys_ = 0.0f;
        return kHold;  // a box is opening: the others take taps again when it has
    } else if (!moreKeysAsked_) {
        if (Tappable(engine(), "BtnMoreKeys")) return "BtnMoreKeys";
        // The offer comes a moment after the last key: wait for it before claiming.
        outOfKeys_ += engine().time().UnscaledDeltaTime();
        if (outOfKeys_ < kOfferWait) return kHold;
    }
    return {};
}

// After a won race a person watches the weekly board roll into view (it comes a moment after
// the win screen) before carrying on; a board that never rolls holds no longer than a while.
bool Autopilot::WatchingTheBoard() {
    const WinOrDead* wod = GameManager::Wod ? GameManager::Wod.get() : nullptr;
    const bool winShown = wod && wod->win && wod->win->ActiveInHierarchy();
    const bool coming = wod && wod->leaderBoard &&
                        ((winShown && wod->leaderBoard->rolls == 0) || wod->leaderBoard->Rolling());
    if (!coming) {
        boardWatched_ = 0.0f;
        return false;
    }
    boardWatched_ += engine().time().UnscaledDeltaTime();
    return boardWatched_ < kBoardWait;
}

void Autopilot::CarryOn() {
    eng::ui::RectTransform* rect = nullptr;
    std::string name = WatchingTheBoard() ? kHold : RoomButton();
    if (name == kHold) {
        button_.clear();
        buttonShown_ = 0.0f;
        return;
    }
    if (!name.empty()) rect = Tappable(engine(), name.c_str());
    for (const char* each : kCarryOnButtons) {
        if (rect) break;
        if ((rect = Tappable(engine(), each))) name = each;
    }
    if (!rect) {
        button_.clear();
        buttonShown_ = 0.0f;
        return;
    }
    if (button_ != name) {
        button_ = name;
        buttonShown_ = 0.0f;
    }
    buttonShown_ += engine().time().UnscaledDeltaTime();
    if (buttonShown_ < buttonDelay) return;
    buttonShown_ = 0.0f;
    if (name == "BtnMoreKeys") moreKeysAsked_ = true;
    engine().input().SetJoystick({0.0f, 0.0f});
    Tap(rect->ScreenCenter());
}

void Autopilot::Tap(glm::vec2 position) {
    finger_ = position;
    engine().input().InjectTouch(0, eng::TouchPhase::Began, finger_);
    fingerDown_ = true;
    ++taps_;
}

void Autopilot::Steer() {
    eng::Input& input = engine().input();
    eng::GameObject* player = GameManager::Player ? GameManager::Player.get() : nullptr;
    auto* pm = player ? player->GetComponent<PlayerMovement>() : nullptr;
    if (!pm || !player->ActiveInHierarchy()) return;
    // In the air, on a slide or knocked over (steering off) the joystick does nothing useful.
    auto* steering = player->GetComponent<PlayerJoystickController>();
    if (pm->jump || pm->sliding || pm->backSlide || pm->_endrail || pm->_trampo || pm->_surfing ||
        pm->moveElevator || !steering || !steering->enabled() || !pm->platScr) {
        input.SetJoystick({0.0f, 0.0f});
        return;
    }
    const glm::vec3 here = player->transform().Position();
    eng::Transform* goal = nullptr;
    // Below the target size the nearest ring of the player's tag is the goal. Rings scaled under
    // 0.5 are passed over.
    if (player->transform().LocalScale().x < targetSize && pm->platScr->torus) {
        float nearest = std::numeric_limits<float>::max();
        for (eng::Transform* ring : pm->platScr->torus->Children()) {
            if (!ring->gameObject().CompareTag(tags::kCirclePlayer) || ring->LocalScale().x < 0.5f)
                continue;
            const float d = glm::distance(ring->Position(), here);
            if (d < nearest) {
                nearest = d;
                goal = ring;
            }
        }
    }
    // Reached when the racer is big enough, or when the platform has no suitable ring left.
    if (!goal && pm->platScr->slidMan) goal = FreeEntrance(*pm->platScr->slidMan);
    if (!goal) {
        input.SetJoystick({0.0f, 1.0f});  // nothing known yet: forward along the course
        return;
    }
    // The ground plane maps straight onto the stick, world x to x and z to y. A goal 3 across and
    // 4 ahead has length 5 and gives (0.6, 0.8), a full push at any distance.
    glm::vec2 d(goal->Position().x - here.x, goal->Position().z - here.z);
    const float length = glm::length(d);
    // On top of the goal the length is near zero and dividing by it would give no usable
    // direction, so the stick points forward.
    input.SetJoystick(length > 1e-3f ? d / length : glm::vec2(0.0f, 1.0f));
}

eng::Json Autopilot::Describe() const {
    return {{"targetSize", targetSize},
            {"startsTheLevel", startsTheLevel},
            {"carriesOn", carriesOn},
            {"waiting", button_.empty() ? eng::Json(nullptr) : eng::Json(button_)},
            {"taps", taps_}};
}
