// The racer's contacts. Every tagged object of the course reaches the racer through one table
// of rules per side (entering, leaving), applied in order. The order is part of the game: an
// object on the stop-tween layer stops the racer's tweens before its tag is acted on, nothing
// after the finish is looked at, and a reaction that removes the object ends the contact.
#include <algorithm>
#include <string_view>

#include "engine/anim/animator.h"
#include "engine/anim/spline_follower.h"
#include "engine/anim/tween_system.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/object_pool.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/haptics.h"
#include "game/GameTags.h"
#include "game/battle/Battle.h"
#include "game/bots/BotScript.h"
#include "game/camera/CamFollow.h"
#include "game/camera/FaceCam.h"
#include "game/economy/Collectables.h"
#include "game/outcome/EndGame.h"
#include "game/outcome/WinOrDead.h"
#include "game/racers/PlayerMovement.h"
#include "game/racers/RacerId.h"
#include "game/rings/VertexPainter.h"
#include "game/track/BoostScript.h"

namespace {

// What a rule answers to: one exact tag, the racer's own rings ("Circle" + its tag), any of the
// four racers of a race, or any object on the stop-tween layer.
enum class Match { Tag, OwnRing, Racer, StopTweenLayer };

using Reaction = void (*)(PlayerMovement& racer, eng::GameObject& other, bool isCollision);

// React is a plain function pointer, so the lambdas in the tables below cannot capture. Whatever a
// reaction needs has to come in through the racer, the object or the collision flag. The tag is a
// view and must point at text that outlives the table.
struct ContactRule {
    Match match;
    std::string_view tag;  // for Match::Tag
    Reaction react;
    bool last = false;  // no rule after this one looks at the contact
};

// The length test makes this an exact match without building a joined string. For a racer tagged
// "Red", "CircleRed" has 6 + 3 characters and passes, while "Circle2Red" has the right start and
// end but is one character too long.
bool IsOwnRing(std::string_view tag, std::string_view racerTag) {
    return tag.size() == tags::kRingPrefix.size() + racerTag.size() &&
           tag.starts_with(tags::kRingPrefix) && tag.ends_with(racerTag);
}

// The tag is passed in apart from the object because a reaction may already have changed the
// object's own tag. The layer is read live from the object.
bool Matches(const ContactRule& rule, const PlayerMovement& racer, const eng::GameObject& other,
             std::string_view tag) {
    switch (rule.match) {
        case Match::Tag: return tag == rule.tag;
        case Match::OwnRing: return IsOwnRing(tag, racer._tagus);
        case Match::Racer: return racers::IsRacerTag(tag);
        case Match::StopTweenLayer: return other.layer() == PlayerMovement::kStopTweenLayer;
    }
    return false;
}

}  // namespace

// Contacts are compared by object address, so two objects with the same tag count as two contacts.
bool PlayerMovement::InContact(const eng::GameObject& other) const {
    return std::any_of(allEntered.begin(), allEntered.end(),
                       [&](const eng::Ref<eng::GameObject>& r) { return r.get() == &other; });
}

// Entries whose object no longer exists are swept out at the same time, so destroyed objects that
// sent no exit event do not pile up in the list.
void PlayerMovement::Forget(const eng::GameObject& other) {
    std::erase_if(allEntered,
                  [&](const eng::Ref<eng::GameObject>& r) { return !r || r.get() == &other; });
}

// An object that is already listed is ignored, so one that reports both a collision and a trigger
// is acted on once until it is forgotten. The entry is added before the reactions run because
// MeetRacer removes it again; added afterwards, it would undo that removal.
void PlayerMovement::Enter(eng::GameObject& other, bool isCollision) {
    if (InContact(other)) return;
    allEntered.emplace_back(&other);
    ProcessCollision(other, true, isCollision);
}

// There is no check that the object was listed, so the exit rules run even for a contact that
// MeetRacer has already forgotten.
void PlayerMovement::Leave(eng::GameObject& other, bool isCollision) {
    Forget(other);
    ProcessCollision(other, false, isCollision);
}

void PlayerMovement::OnCollisionEnter(eng::Collision& c) { Enter(c.gameObject(), true); }
void PlayerMovement::OnCollisionExit(eng::Collision& c) { Leave(c.gameObject(), true); }
void PlayerMovement::OnTriggerEnter(eng::Collider& other) { Enter(other.gameObject(), false); }
void PlayerMovement::OnTriggerExit(eng::Collider& other) { Leave(other.gameObject(), false); }

// This takes the bot off the pad's list but keeps boostScr. Callers clear platScr right after,
// which makes the next OnPlat read the new platform's script and replace the pad.
void PlayerMovement::LeaveBoostPad() {
    if (IsBot() && boostScr) boostScr->RemoveBot(_boSc.get());
}

void PlayerMovement::ProcessCollision(eng::GameObject& other, bool isEnter, bool isCollision) {
    using R = PlayerMovement;
    // Tags are compared whole, so a contact mostly triggers several rules by way of its layer: a
    // floor on the stop-tween layer first has the racer's tweens killed and then runs OnPlat.
    // Moving a row changes which effects come first.
    static constexpr ContactRule kOnEnter[] = {
        {Match::Tag, tags::kOnlyBack, [](R& r, eng::GameObject&, bool) { r._onlyBack = true; }},
        {Match::StopTweenLayer, {}, [](R& r, eng::GameObject&, bool) { r.KillRootTweens(); }},
        {Match::Tag, tags::kMult,
         [](R& r, eng::GameObject& o, bool) { r._myMult.Reset(&o.transform()); }},
        {Match::Tag, tags::kZone, [](R& r, eng::GameObject&, bool) { r.zone = true; }},
        {Match::Tag, tags::kSol,
         [](R& r, eng::GameObject& o, bool) {
             // LeaveFloor sets reset and OnPlat clears it, so touching further floor pieces while
             // already standing does not repeat the landing.
             if (r.reset) r.OnPlat(o.transform());
         }},
        {Match::Tag, tags::kDoor,
         [](R& r, eng::GameObject&, bool) {
             if (r._isPlayer && r._cm) r._cm->gate = true;
         }},
        {Match::Tag, tags::kActivatePlat2,
         [](R& r, eng::GameObject&, bool) { r.SetSteering(true); }},
        {Match::OwnRing,
         {},
         [](R& r, eng::GameObject& o, bool) {
             // Neither ring rule grows a racer that is inside a zone or already at its maximum
             // size. A lost ring, in the next rule, is worth half the growth of an own one.
             if (r.Scale() < r._maxSize && !r.zone) r.GrowByRing(o, r._upscale);
         }},
        {Match::Tag, tags::kCircleLost,
         [](R& r, eng::GameObject& o, bool) {
             if (r.Scale() < r._maxSize && !r.zone) r.GrowByRing(o, r._upscale / 2.0f);
         }},
        {Match::Tag, tags::kSol2,
         [](R& r, eng::GameObject& o, bool) {
             // This floor lands the player alone, and it stops the tweens first whatever layer the
             // object is on.
             if (!r.reset || !r._isPlayer) return;
             r.KillRootTweens();
             r.OnPlat(o.transform());
         }},
        {Match::Racer, {}, [](R& r, eng::GameObject& o, bool) { r.MeetRacer(o); }},
        {Match::Tag, tags::kCircleRainbow,
         [](R& r, eng::GameObject&, bool) {
             if (r._isPlayer && r.Scale() < r._maxSize) r.TakeRainbow();
         }},
        {Match::Tag, tags::kDead,
         [](R& r, eng::GameObject&, bool) {
             // YouFall switches off a bot's brain but not its agent, so the agent is switched off
             // here before the position is changed.
             if (r.IsBot()) r.SetAgent(false);
             r.YouFall();
         }},
        {Match::Tag, tags::kTrampo, [](R& r, eng::GameObject&, bool) { r.LandOnTrampoline(); }},
        {Match::Tag, tags::kJump, [](R& r, eng::GameObject& o, bool) { r.JumpOntoSlide(o); }},
        {Match::Tag, tags::kRamp,
         [](R& r, eng::GameObject&, bool) {
             // JumpOntoSlide sets jump and EnterRamp clears it, so a ramp answers once for each
             // jump and ignores a racer that simply touches it.
             if (r.jump) r.EnterRamp();
         }},
        {Match::Tag, tags::kToboggan,
         [](R& r, eng::GameObject& o, bool collided) {
             // RideToboggan sets _surfing, which keeps further toboggan contacts from restarting
             // the ride. A trigger contact starts a ride, a solid one walks the racer off.
             if (r._surfing) return;
             if (collided) {
                 r.WalkOffToboggan(o);
             } else {
                 r.RideToboggan(o);
             }
         }},
        {Match::Tag, tags::kFinish,
         [](R& r, eng::GameObject& o, bool) {
             // Finish stores _endgame, so a second finish contact does nothing. If no EndGame was
             // found the field stays empty and a later contact tries again.
             if (!r._endgame) r.Finish(o);
         },
         true},
        {Match::Tag, tags::kElevator, [](R& r, eng::GameObject&, bool) { r.EnterElevator(); }},
        {Match::Tag, tags::kKey,
         [](R& r, eng::GameObject& o, bool) {
             if (r._isPlayer) r.TakeKey(o);
         }},
    };
    static constexpr ContactRule kOnExit[] = {
        {Match::Tag, tags::kSol, [](R& r, eng::GameObject&, bool) { r.LeaveFloor(); }},
        {Match::Tag, tags::kStartBar, [](R& r, eng::GameObject&, bool) { r.passed = true; }},
        {Match::Tag, tags::kOnlyBack, [](R& r, eng::GameObject&, bool) { r._onlyBack = false; }},
        {Match::Tag, tags::kZone,
         [](R& r, eng::GameObject&, bool) {
             // While a jump onto a slide is under way the zone flag is kept, and so LeaveFloor
             // does not start the void fall.
             if (!r.jump) r.zone = false;
         }},
    };

    eng::Ref<eng::GameObject> keep(other);  // reactions may destroy it
    const std::string tag = other.tag();    // the rules match the tag the contact began with
    if (isEnter) {
        for (const ContactRule& rule : kOnEnter) {
            if (!Matches(rule, *this, other, tag)) continue;
            rule.react(*this, other, isCollision);
            // The reference turns empty once a reaction has destroyed the object, and the rules
            // after it would then read a dead object.
            if (rule.last || !keep) return;
        }
        return;
    }
    // Unlike on entering, no rule here can end the pass early, so an exit reaction must leave the
    // object alive for the rows below it.
    for (const ContactRule& rule : kOnExit) {
        if (Matches(rule, *this, other, tag)) rule.react(*this, other, isCollision);
    }
    Forget(other);
}

// Clearing platScr and setting reset prepares the next landing: the first lets OnPlat read the new
// platform, the second opens the floor rule. The void fall is skipped in a zone, during a jump and
// while _backIt shows that a fall has already begun, so a second floor exit does not start a
// second timer.
void PlayerMovement::LeaveFloor() {
    LeaveBoostPad();
    platScr = nullptr;
    if (_rb) _rb->SetFreezeRotation(true);
    reset = true;
    if (zone || jump || _backIt) return;
    // A bot starts the void-fall check only when it leaves the floor knocked back.
    if (_isPlayer || gameObject().layer() == kVoidCheckLayer) YouVoid();
}

void PlayerMovement::MeetRacer(eng::GameObject& racer) {
    // The smaller racer is the one knocked back, and with equal scales neither is. Comparing with
    // _myLayer spares a racer that HitBack has moved to the hit-back layer, until Safe or OnPlat
    // restores it.
    if (!passed && gameObject().layer() == _myLayer && !zone &&
        racer.transform().LocalScale().x > Scale()) {
        HitBack(racer.tag());
    }
    // Dropping the entry that Enter has just made lets the next enter event with the same racer
    // count again, even without an exit in between.
    Forget(racer);
}

void PlayerMovement::LandOnTrampoline() {
    if (_isPlayer) eng::Haptics::Medium();
    if (_mAnimator) {
        _mAnimator->SetBool("Slide", false);
        _mAnimator->SetTrigger("Salto");
    }
    // With _stopslide set, EnterRamp still attaches the racer to the spline but skips the speed,
    // the sliding state and the sound. OnPlat clears it and gives steering back.
    _stopslide = true;
    SetSteering(false);
    if (_rb) _rb->SetFreezeRotation(true);
}

// The spline follower takes over the movement here, so gravity is switched off and the entrance
// jump started by JumpOntoSlide is killed; either would pull against the follower. EndRail turns
// gravity on again.
void PlayerMovement::EnterRamp() {
    zone = true;
    if (_rb) _rb->SetUseGravity(false);
    if (splineFollower) splineFollower->follow = true;
    KillRootTweens();
    SetBrain(false);
    jump = false;
    if (!_stopslide) {
        if (splineFollower) {
            splineFollower->followSpeed = 18.0f;
            splineFollower->direction = eng::SplineDirection::Forward;
        }
        sliding = true;
        if (_vp) _vp->SetEnabled(true);
        if (_isPlayer) eng::Audio::Play("slide");
    }
}

void PlayerMovement::EnterElevator() {
    SetAnimBool("Slide", false);
    SetAnimBool("start", false);
    if (fc) fc->ShowName();
    // Clearing jump and zone also re-enables the void check in LeaveFloor, which both flags
    // suppress.
    jump = zone = backSlide = resize = sliding = false;
    if (_isPlayer) {
        SetSteering(false);
    } else if (IsBot()) {
        _boSc->StopMovingBot(true, false);
        SetBrain(false);
    }
}

void PlayerMovement::TakeKey(eng::GameObject& key) {
    // Without its tag the key no longer matches the key rule, so it cannot be taken twice while it
    // shrinks.
    key.SetTag(std::string(tags::kUntagged));
    if (eng::GameObject* first = key.Child(0)) {
        eng::Tweens(engine()).Scale(first->transform(), 0.0f, 0.2f).SetEase(eng::Ease::InBack);
    }
    if (_collectables) {
        _collectables->KeysAppear(true);
        if (_collectables->keyParent) _collectables->keyParent->SetActive(true);
    }
    eng::Haptics::Medium();
}

// The argument is the tag of the racer that did the hitting, which decides the vibration, the
// sound and the camera shake. The racer stays touched, and without its hit capsule, until Safe
// runs; OnPlat withholds steering and brain while touched is set.
void PlayerMovement::HitBack(const std::string& hitBackName) {
    if (_rb) {
        _rb->SetVelocity(glm::vec3(0.0f));
        _rb->SetAngularVelocity(glm::vec3(0.0f));
    }
    if (IsBot()) {
        Freeze(false);
        _boSc->StopMovingBot(false, false);
    }
    LeaveBoostPad();
    platScr = nullptr;

    // Single-precision scale against double-precision thresholds: 0.7f does not exceed 0.7.
    const double s = Scale();
    // The steps add up to 0, 1, 3, 5 or 6 lost rings. A scale of 1.0 passes the first two
    // thresholds and gives 1 + 2 = 3; a scale of 1.3 gives 5.
    const int drops =
        (s > 0.7 ? 1 : 0) + 2 * (s > 0.9 ? 1 : 0) + 2 * (s > 1.2 ? 1 : 0) + (s > 1.4 ? 1 : 0);
    if (torusLost) {
        for (int i = 0; i < drops; ++i) {
            // The same k is used for x and z, so the rings spread along a diagonal, half a unit
            // above the racer's position.
            const auto k = static_cast<float>(random().Range(0, 2));
            eng::ObjectPool::Of(engine()).Spawn(*torusLost,
                                                transform().Position() + glm::vec3(k, 0.5f, k),
                                                glm::quat(1, 0, 0, 0), _junk.get());
        }
    }
    const int hitBack = engine().layers().IndexOf(layers::kHitBackName);
    // A negative index means the project has no such layer, and the racer then keeps the one it
    // has.
    if (hitBack >= 0) SetLayerOnRootAndBody(hitBack);
    if (hitBackName == tags::kPlayer) eng::Haptics::Medium();
    if (_isPlayer || hitBackName == tags::kPlayer) eng::Audio::Play("knock");  // hit or hitting
    if (_isPlayer || hitBackName == tags::kPlayer) ShakeCamera(_isPlayer ? 1.0f : 0.6f);
    if (capsuleHit) capsuleHit->SetEnabled(false);
    touched = true;
    if (_isPlayer) {
        SetSteering(false);
    } else {
        SetBrain(false);
    }
    if (_rb) _rb->SetFreezeRotation(true);

    // A hit costs 0.3 of scale, with 0.6 as the floor: 1.2 becomes 0.9, while 0.8 would become 0.5
    // and is set to 0.6.
    const glm::vec3 shrunk = static_cast<float>(s) - 0.3f < 0.6f
                                 ? glm::vec3(0.6f)
                                 : transform().LocalScale() - glm::vec3(0.3f);
    eng::Tweens(engine())
        .Scale(transform(), shrunk, 0.4f)
        .SetDelay(0.1f)
        .SetEase(eng::Ease::Linear);

    const int a = random().Range(0, 2);
    const int b = random().Range(0, 2);
    // _onlyBack forces the throw backwards along z whatever a is. With a = 1, b = 1 and no such
    // limit the racer lands at +3 in x and +3 in z.
    const float dz = (a == 0 || _onlyBack) ? -4.0f : 3.0f;
    const float dx = b == 1 ? 3.0f : -4.0f;
    eng::Tweens(engine())
        .Jump(transform(), transform().Position() + glm::vec3(dx, 0.0f, dz), 3.4f, 1, 0.7f)
        .SetEase(eng::Ease::Linear);
    if (_mAnimator) _mAnimator->SetTrigger("Fall");
}

void PlayerMovement::ShakeCamera(float strength) {
    // When _cm is empty the camera is looked up by tag for this one shake, and the result is not
    // stored.
    CamFollow* cam = _cm.get();
    if (!cam) {
        if (eng::GameObject* o = engine().FindWithTag(tags::kMainCamera))
            cam = o->GetComponent<CamFollow>();
    }
    if (cam) cam->Shake(strength);
}

void PlayerMovement::Finish(eng::GameObject& finishTrigger) {
    eng::GameObject* parent = finishTrigger.Parent();
    // This is stored before anything else because the finish rule and OnPlat both test _endgame.
    _endgame.Reset(parent ? parent->GetComponent<EndGame>() : nullptr);
    if (!_endgame) return;
    if (_wod) _wod->RankePod(transform());
    if (_isPlayer) {
        eng::Audio::Play("finish");
        _endgame->HeWins(_endgame->podium);
        // HeWins runs first and lose is read after it. A player who has lost leaves here, without
        // the win flag and without EndGameBehav.
        if (_endgame->lose) return;
        win = true;
        if (fc) fc->HideName();
        if (_wod) _wod->YouWin(100, transform(), 0, false, true);
    } else {
        _endgame->HeLose();
        SetBrain(false);
        SetAgent(false);
        // An empty list or an empty last entry counts as the player not being last, so the bot
        // then gets the ordinary YouWin call.
        const bool playerLast = _wod && !_wod->players.empty() && _wod->players.back() &&
                                _wod->players.back()->CompareTag(tags::kPlayer);
        if (_wod) {
            if (!playerLast || Battle::BattleOn) {
                _wod->YouWin(100, transform(), 0, false, true);
            } else if (child) {
                // With the player last and no battle on, this bot's arrival settles the race, so
                // the loss is reported with the bot's child in place of a win.
                _wod->YouLose(0, *child, false, _endgame->podium);
            }
        }
        // A finishing bot fetches the main camera itself and makes its own child the target.
        if (eng::GameObject* cam = engine().FindWithTag(tags::kMainCamera))
            _cm.Reset(cam->GetComponent<CamFollow>());
        if (_cm) _cm->target = child;
    }
    EndGameBehav();
    if (_isPlayer && child) {
        child->SetLocalScale(glm::vec3(1.1f));
        // Once detached, the child is no longer carried along when the racer's root moves.
        child->SetParent(nullptr, true);
        SetSteering(false);
    }
}
