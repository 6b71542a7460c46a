/*
 * Settles a pad's kind once at creation, then carries the player's step through a rewarded ad to
 * an effect with a timed end. A freeze pad's look follows the bots listed on its platform until
 * the player steps on; after that `_over` holds the look still. The ad's callback applies the
 * effect and starts StopBoost, which ends it after a delay according to `power`. Listed bots may
 * disappear at any time, so empty references are dropped before the list decides the look or is
 * walked.
 */
#include "game/track/BoostScript.h"

#include <algorithm>

#include "engine/anim/tween_system.h"
#include "engine/core/engine.h"
#include "engine/core/object_pool.h"
#include "engine/core/prefab.h"
#include "engine/physics/box_collider.h"
#include "engine/platform/haptics.h"
#include "engine/render/text_mesh.h"
#include "game/GameTags.h"
#include "game/ads/GorskAds.h"
#include "game/bots/BotScript.h"
#include "game/camera/FaceCam.h"
#include "game/flow/GameManager.h"
#include "game/racers/PlayerJoystickController.h"
#include "game/racers/PlayerMovement.h"
#include "game/track/SlidingScript.h"

void BoostScript::Awake() {
    _box.Reset(GetComponent<eng::BoxCollider>());
    // Taken before the switch below, because CheckFreeze may at once start the top sinking, and
    // its heights are measured from this one.
    if (button) _startpos = button->Position();
    // The upper bound is left out, so the draw gives 1, 2 or 3: freeze, none or speed.
    if (power == kRandom) power = random().Range(1, 4);
    switch (power) {
        case kFreeze: CheckFreeze(); break;
        case kNone:
            // A dead pad: nothing shows and nothing reacts.
            SetTrigger(false);
            SetShown(button.get(), false);
            SetShown(border.get(), false);
            SetShown(panel.get(), false);
            break;
        case kSpeed:
            if (tmpro) tmpro->text = std::string(kSpeedSign);
            break;
        default: break;
    }
}

void BoostScript::OnTriggerEnter(eng::Collider& other) {
    // Bots never use pads. The player steps on with its body: its wider hit trigger would
    // offer the ad a second time.
    if (!other.gameObject().CompareTag(tags::kPlayer) || other.isTrigger) return;
    // Below, whatever is not a freeze pad is offered as a speed pad, so other kinds must leave
    // here.
    if (power != kFreeze && power != kSpeed) return;
    eng::GameObject& player = other.gameObject();
    if (auto* pm = player.GetComponent<PlayerMovement>()) _fc = pm->fc;
    _pjs.Reset(player.GetComponent<PlayerJoystickController>());
    // From here on CheckFreeze returns at once, so bots that land or leave while the ad runs no
    // longer move the top or change the sign.
    _over = true;
    if (!GameManager::GorskAds) return;
    // The ad may answer after a scene reload: the reward checks the pad is still there.
    eng::Ref<BoostScript> self(this);
    if (power == kFreeze) {
        GameManager::GorskAds->LaunchRewarded(
            "Freeze",
            [self] {
                if (self) self->FreezeTouched();
            },
            "Freeze", 1);
    } else {
        GameManager::GorskAds->LaunchRewarded(
            "Speed",
            [self] {
                if (self) self->SpeedUp();
            },
            "Speed", 1);
    }
}

void BoostScript::FreezeTouched() {
    // The loop below calls through each reference without testing it, so the empty ones have to go
    // first.
    PruneBots();
    for (const auto& bot : botScr) bot->StopMovingBot(true, true);
    StartRoutine(StopBoost(kFreezeSeconds));
    eng::Haptics::Medium();
    SinkAndClose();
}

void BoostScript::SpeedUp() {
    if (_fc) _fc->Speed();
    if (_pjs) _pjs->speedBoost = kSpeedBoost;
    StartRoutine(StopBoost(kSpeedSeconds));
    eng::Haptics::Medium();
    SinkAndClose();
}

// What ends is chosen by `power` after the wait, not by the caller: a freeze pad releases the bots
// listed at that moment, a speed pad takes the player's boost back to 0.
eng::Routine BoostScript::StopBoost(float time) {
    co_await eng::WaitSeconds{time};
    if (power == kFreeze) {
        PruneBots();
        // A copy: a released bot's racer may leave the list while it is walked.
        const std::vector<eng::Ref<BotScript>> bots = botScr;
        for (const auto& bot : bots) {
            if (bot) bot->StopMovingBot(false, false);
        }
        // A fresh number gate takes the pad's place, then the pad goes.
        if (gateRegularos) {
            eng::ObjectPool::Of(engine()).Spawn(
                *gateRegularos, transform().Position() + glm::vec3(0.0f, kGateRaise, 0.0f),
                glm::quat(1, 0, 0, 0), transform().Parent());
        }
        if (button && button->Parent()) button->Parent()->gameObject().SetActive(false);
    } else if (power == kSpeed) {
        if (_fc) _fc->Slow();
        if (_pjs) _pjs->speedBoost = 0.0f;
    }
}

void BoostScript::AddBot(BotScript* bot) {
    if (!bot) return;
    PruneBots();
    // One entry per bot: the list holds the bots on the platform, whatever their landings.
    const bool known = std::any_of(botScr.begin(), botScr.end(),
                                   [bot](const eng::Ref<BotScript>& r) { return r.get() == bot; });
    if (!known) botScr.emplace_back(bot);
    if (power == kFreeze) CheckFreeze();
}

void BoostScript::RemoveBot(BotScript* bot) {
    // Clears empty references in the same pass. A bot that is not listed changes nothing, so a
    // repeated call does no harm.
    std::erase_if(botScr, [bot](const eng::Ref<BotScript>& r) { return !r || r.get() == bot; });
    if (power == kFreeze) CheckFreeze();
}

// Unlike AddBot, this does not look for duplicates: a door added twice is also told twice.
void BoostScript::AddSlide(SlidingScript* ss) {
    if (ss) _slidingScr.emplace_back(ss);
}

void BoostScript::BlockDoors() {
    for (const auto& ss : _slidingScr) {
        if (ss) ss->DoorElevate(true);
    }
    StartRoutine(StopBoost(kDoorSeconds));
}

void BoostScript::UnBlockDoors() {
    for (const auto& ss : _slidingScr) {
        if (ss) ss->DoorElevate(false);
    }
}

void BoostScript::CheckFreeze() {
    if (_over) return;
    PruneBots();
    if (botScr.empty()) {
        SetShown(panel.get(), false);
        // Without bots there is nothing to freeze, so the player must not be able to set off the
        // offer.
        SetTrigger(false);
        // Measured from the stored start height, not the current one, so repeated calls do not
        // sink the top further: a start height of 1.0 gives 0.723 each time.
        MoveTop(_startpos.y - kSinkDepth);
        return;
    }
    SetTrigger(true);
    MoveTop(_startpos.y);
    SetShown(panel.get(), true);
    if (tmpro) tmpro->text = std::string(botScr.size() == 1 ? kFreezeOneSign : kFreezeManySign);
}

// `y` is a height to reach, not an offset, so a move cut short halfway still ends at the right
// level.
void BoostScript::MoveTop(float y) {
    if (!button) return;
    // The latest look wins: a bot arriving while the top sinks sends it back up.
    auto& tweens = eng::Tweens(engine());
    tweens.KillTweensOf(*button);
    tweens.Move(*button, eng::Axis::Y, y, kMoveSeconds);
}

// Closes the pad once its reward is given. The player's step has set `_over`, so CheckFreeze
// cannot switch the trigger back on for bots that arrive later.
void BoostScript::SinkAndClose() {
    MoveTop(transform().Position().y - kSinkDepth);
    SetShown(panel.get(), false);
    SetTrigger(false);
}

void BoostScript::SetTrigger(bool on) {
    if (_box) _box->SetEnabled(on);
}

void BoostScript::SetShown(eng::Transform* part, bool shown) {
    if (part) part->gameObject().SetActive(shown);
}

void BoostScript::PruneBots() {
    std::erase_if(botScr, [](const eng::Ref<BotScript>& r) { return !r; });
}

eng::Json BoostScript::Describe() const {
    return {{"power", power},
            {"_over", _over},
            {"bots", botScr.size()},
            {"sign", tmpro ? eng::Json(tmpro->text) : eng::Json(nullptr)},
            {"signShown", panel ? panel->gameObject().ActiveSelf() : false},
            {"trigger", _box ? _box->enabled() : false},
            {"top", button ? button->Position().y : 0.0f}};
}
