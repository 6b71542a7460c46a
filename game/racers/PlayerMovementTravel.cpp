// The racer's travel between platforms: landing on a floor, falling into the void and back to
// the respawn point, trampolines, elevators, slides (rails) and toboggans.
#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/anim/spline.h"
#include "engine/anim/spline_follower.h"
#include "engine/anim/spline_mesh_generator.h"
#include "engine/anim/tween_system.h"
#include "engine/core/engine.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "game/GameTags.h"
#include "game/bots/BotScript.h"
#include "game/camera/CamFollow.h"
#include "game/camera/FaceCam.h"
#include "game/flow/GameManager.h"
#include "game/outcome/EndGame.h"
#include "game/outcome/WinOrDead.h"
#include "game/racers/PlayerJoystickController.h"
#include "game/racers/PlayerMovement.h"
#include "game/rings/TorusScript.h"
#include "game/rings/VertexPainter.h"
#include "game/track/BoostScript.h"
#include "game/track/Elevator.h"
#include "game/track/PlatScript.h"
#include "game/track/SlidingManager.h"
#include "game/track/SlidingScript.h"
#include "game/track/Toboggan.h"

namespace {

// Platforms of one row share their world z: a bot that lands on the row of the course's last
// platform takes that platform as its way back.
bool SamePlatformRow(const eng::Transform& a, const eng::Transform& b) {
    // The comparison is exact, so platforms of a row must have been given the very same z: 10.0
    // and 10.001 count as two rows.
    return a.Position().z == b.Position().z;
}

// A fall ends on the respawn point only when the racer is off both of its axes: one standing in
// line with it (same x or same z) stays where it is.
bool InLineWithSpawn(const glm::vec3& racer, const glm::vec3& spawn) {
    // Exact equality on one axis is enough. A racer at (2, -5, 8) with a spawn at (2, 0, 20)
    // shares x and is left where it is.
    return racer.x == spawn.x || racer.z == spawn.z;
}

}  // namespace

// Landing ends whatever travel was under way and hands control back. The order matters: the travel
// flags are read to decide which tweens to kill before they are cleared, and platform data is read
// before the bot joins the pad's list.
void PlayerMovement::OnPlat(eng::Transform& isPlat) {
    if (_endgame && _endgame->podium) {
        // After the finish the racer is put straight onto its destination. Clearing the three
        // flags first means the two tween checks below do not fire for them.
        _endrail = _trampo = _surfing = false;
        if (dest) transform().SetPosition(dest->Position());
        SetBrain(false);
    }
    if (_endrail) KillRootTweens();
    constrain = nullptr;
    _exitelevator = false;
    if (IsRoutineRunning(DeadFall)) {
        if (_isPlayer && _cm) _cm->RestartAll();
        // The fall timer must be stopped here. On a platform without a PlatScript platScr stays
        // empty, and CheckDead would still hide a bot's child when its wait ended.
        StopRoutine(DeadFall);
        DeadFall = {};
    }
    if (IsBot()) _boSc->RandomWhenRail();
    if (_trampo || _surfing) KillRootTweens();
    lastPlat.Reset(&isPlat);
    _trampo = false;
    // A platform's first child serves as the respawn point. One without children leaves the
    // earlier point in force.
    if (isPlat.ChildCount() > 0) _spawn.Reset(isPlat.Child(0));
    // A racer that is still knocked back gets neither steering nor, below, its brain from a
    // landing; Safe has to clear touched first.
    if (!touched) SetSteering(true);
    if (splineFollower) splineFollower->ClearSpline();
    SetLayerOnRootAndBody(_myLayer);
    if (!touched) SetBrain(true);
    _stopslide = _onlyBack = false;
    // platScr is emptied by LeaveFloor, HitBack and JumpOntoSlide, so a repeated landing without
    // one of these keeps the data already read.
    if (!platScr) {
        if (auto* plat = isPlat.gameObject().GetComponent<PlatScript>()) {
            platScr.Reset(plat);
            _torusDaron = plat->torus;
            // The pad of this platform, none when it has none: a bot must not stay on the
            // list of a pad it has left behind, or that pad would freeze it from afar.
            boostScr = plat->boostScr;
            // The two slide managers keep their earlier value when this platform has none.
            // lostPlat keeps the first value it was given and is not replaced by later platforms.
            if (plat->slidMan) currentSlide = plat->slidMan;
            if (plat->lastSlidMan) lastSlideManager = plat->lastSlidMan;
            if (!lostPlat && plat->lastPlat) lostPlat = plat->lastPlat;
        }
    }
    if (IsBot() && boostScr) boostScr->AddBot(_boSc.get());
    if (IsBot() && GameManager::Start && lostPlat && SamePlatformRow(*lostPlat, isPlat)) {
        _boSc->plat = lostPlat;
        lastPlat = nullptr;
    }
    // Clearing reset closes the floor rule until LeaveFloor opens it again. Clearing passed makes
    // the racer open to being knocked back by a larger one.
    reset = passed = false;
    if (fc) fc->ShowName();
    jump = _endrail = _surfing = up = sky = zone = backSlide = resize = sliding = false;
    SetAnimBool("Slide", false);
    if (_pjs) _pjs->StopMoving(false);
    if (_jumper) _jumper->SetActive(true);
}

// _backIt keeps LeaveFloor from starting a second fall, and touched holds control back on landing.
// The routine handle is kept so that OnPlat or Safe can cancel the wait.
void PlayerMovement::YouVoid() {
    _backIt = true;
    touched = true;
    if (IsBot()) {
        SetAgent(false);
        SetBrain(false);
    }
    DeadFall = StartRoutine(CheckDead(3.0f));
}

eng::Routine PlayerMovement::CheckDead(float seconds) {
    co_await eng::WaitSeconds{seconds};
    // The state is read after the wait, not before it: a platScr set in the meantime means the
    // racer has landed. The player's child is left visible in any case.
    if (!_isPlayer && !platScr && child) child->gameObject().SetActive(false);
}

// The flight lasts 1.3 seconds plus a share for the distance, so 24 units take 24 / 120 + 1.3 =
// 1.5 seconds. _trampo tells OnPlat to kill this jump when the racer lands.
void PlayerMovement::TrampoToi(eng::Transform& destination) {
    if (IsBot()) _boSc->jumper = nullptr;
    dest.Reset(&destination);
    _trampo = true;
    const float distance = glm::distance(transform().Position(), destination.Position());
    eng::Tweens(engine())
        .Jump(transform(), destination.Position(), 8.5f, 1, distance / 120.0f + 1.3f)
        .SetEase(eng::Ease::Linear);
}

void PlayerMovement::FaceTarget(const glm::vec3& whereToGo) {
    glm::vec3 d = whereToGo - transform().Position();
    // Normalizing a zero vector would give invalid numbers, so a target at the racer's own
    // position is skipped. The second test does the same for a target straight above or below,
    // which has no heading once y is dropped.
    if (glm::dot(d, d) < 1e-12f) return;
    d = glm::normalize(d);
    const glm::vec3 flat(d.x, 0.0f, d.z);
    if (glm::dot(flat, flat) < 1e-12f) return;
    const glm::quat look = eng::LookRotation(flat);
    // Each call turns the racer by a part of the angle that is left: a frame of 0.02 seconds
    // covers 8 percent of it. The clamp matters for frames longer than 0.25 seconds, where the
    // turn would overshoot.
    const float t = std::clamp(4.0f * time().DeltaTime(), 0.0f, 1.0f);
    transform().SetRotation(glm::slerp(transform().Rotation(), look, t));
}

// Running tweens are killed before moveElevator is set, so that an earlier jump does not go on
// moving the racer during the ride.
void PlayerMovement::GotoElevator(float maxZ) {
    if (fc) fc->ShowName();
    KillRootTweens();
    SetSteering(false);
    moveElevator = true;
    _maxZdest = maxZ;
}

// A null cage means the ride is over. The old cage then stays in force, but _exitelevator makes
// ConstrainThis drop the fourth wall so the racer can walk out. OnPlat clears both.
void PlayerMovement::ElevatorOver(eng::Transform* cons, Elevator* ele) {
    _elevator.Reset(ele);
    if (!cons) {
        _exitelevator = true;
    } else {
        constrain.Reset(cons);
    }
}

// ConstrainThis returns at once without a cage, so this releases the racer.
void PlayerMovement::Stopele() { constrain = nullptr; }

void PlayerMovement::Still() {
    SetAnimBool("Slide", false);
    SetAnimBool("start", false);
}

// The children of the cage are walls in a fixed order: upper x, lower x, lower z, upper z. With
// the first two at x = 4 and x = -4, a racer at x = 5 is put back to 4. The fourth is ignored
// while the racer is leaving the elevator.
void PlayerMovement::ConstrainThis() {
    eng::Transform* cage = constrain.get();
    if (!cage || cage->ChildCount() < 3) return;
    _mur1.Reset(cage->Child(0));
    _mur2.Reset(cage->Child(1));
    _mur3.Reset(cage->Child(2));
    _mur4.Reset(_exitelevator ? nullptr : cage->Child(3));
    if (child) {
        // The body takes the height of the cage, while its x and z are left alone.
        glm::vec3 b = child->Position();
        b.y = cage->Position().y;
        child->SetPosition(b);
    }
    glm::vec3 p = transform().Position();
    p.x = std::max(std::min(p.x, _mur1->Position().x), _mur2->Position().x);
    p.z = std::max(p.z, _mur3->Position().z);
    if (_mur4) p.z = std::min(p.z, _mur4->Position().z);
    transform().SetPosition(p);
}

// This ends the sliding state and stops the body dead, so EndRail calls it before giving the racer
// its push.
void PlayerMovement::BarLimit() {
    SetTrail(false);
    sliding = backSlide = resize = passed = jump = false;
    if (_rb) {
        _rb->SetVelocity(glm::vec3(0.0f));
        _rb->SetAngularVelocity(glm::vec3(0.0f));
    }
}

void PlayerMovement::StayFly() {
    // EndRail clears lastPlat and a landing sets it, so the pose is applied while the racer has no
    // platform of its own.
    if (_mAnimator && !lastPlat) _mAnimator->SetBool("Slide", true);
}

// This leads the racer to the slide's entrance; the ride itself begins in EnterRamp, which the
// ramp rule calls once jump is set. A trigger without a slide returns before that, with the
// platform and pad already given up.
void PlayerMovement::JumpOntoSlide(eng::GameObject& trigger) {
    LeaveBoostPad();
    platScr = nullptr;
    SetBrain(false);
    _jumper.Reset(&trigger);
    if (IsBot()) _boSc->jumper.Reset(&trigger.transform());
    // The slide builder puts the entrance inside its slide.
    _ss.Reset(trigger.GetComponentInParent<SlidingScript>());
    if (!_ss) return;  // a jump trigger outside a slide: nothing to ride
    // The test has to come before _ramp is overwritten below. StartRail and EndRail empty it, so
    // the colour is assigned again for the first slide after a ride.
    if (!_ramp) AssignColorDirectly(_tagus);
    _ramp = _ss->ramp;
    up = _ss->up;
    sky = _ss->sky;
    dest = _ss->dest;
    eng::Spline* spline = _ss->spline.get();
    if (splineFollower) splineFollower->SetSpline(spline);
    if (_vp && spline) {
        // The painter is pointed at this slide's mesh now but stays as it is until EnterRamp
        // enables it; EndRail switches it off.
        if (auto* gen = spline->gameObject().GetComponent<eng::SplineMeshGenerator>()) {
            _vp->meshGenerator.Reset(gen);
            _vp->mesh = gen->mesh();
        }
    }
    _ss->ChosenOne(_tagus, gameObject(), false);
    if (_pjs) _pjs->StopMoving(true);
    glm::vec3 p = transform().Position();
    // The racer is moved to the trigger's centre in x and z and keeps its height, so the jump
    // starts from the same spot wherever the trigger was touched.
    p.x = trigger.transform().Position().x;
    p.z = trigger.transform().Position().z;
    transform().SetPosition(p);
    if (spline) {
        const glm::vec3 to = spline->transform().Position();
        // An upward slide gets a low, short hop to the spline's origin. Otherwise the jump is
        // higher and longer and ends half the racer's scale lower, 0.5 below the origin at scale
        // 1.
        if (up) {
            eng::Tweens(engine()).Jump(transform(), to, 1.0f, 1, 0.7f).SetEase(eng::Ease::Linear);
        } else {
            eng::Tweens(engine())
                .Jump(transform(), to - glm::vec3(0.0f, Scale() / 2.0f, 0.0f), 3.0f, 1, 1.1f)
                .SetEase(eng::Ease::Linear);
        }
    }
    if (fc) fc->HideName();
    jump = true;
    SetAnimBool("Slide", true);
}

// The follower is stopped and rewound before it gets the new spline, and follow is switched on
// after the speed is set, so the ride starts from the beginning at its own pace.
void PlayerMovement::RideToboggan(eng::GameObject& toboggan) {
    const auto* ride = toboggan.GetComponent<Toboggan>();
    // Without a landing point dest is empty, and EndRail then pushes the racer off instead of
    // making it jump to a target.
    dest = ride ? ride->landing : nullptr;
    StopFollowing();
    if (splineFollower) splineFollower->SetPercent(0.0);
    moveTobo = false;
    if (splineFollower)
        splineFollower->SetSpline(toboggan.GetComponentInChildren<eng::Spline>(true));
    // With zone set, leaving the floor for the toboggan does not count as a fall into the void.
    zone = true;
    if (_rb) _rb->SetUseGravity(false);
    if (splineFollower) splineFollower->followSpeed = 1.0f;
    SetAnimBool("Slide", false);
    SetAnimBool("start", false);
    SetAnimTrigger("Surf");
    if (child) child->SetLocalPosition({0.0f, _minHauteur, 0.0f});
    if (splineFollower) splineFollower->follow = true;
    SetBrain(false);
    SetSteering(false);
    jump = false;
    up = true;
    _surfing = true;
}

void PlayerMovement::WalkOffToboggan(eng::GameObject& toboggan) {
    KillRootTweens();
    dest = nullptr;
    moveTobo = true;
    const auto* ride = toboggan.GetComponent<Toboggan>();
    if (!ride) return;
    auto tweenColour = [this](eng::MeshRenderer* r, int index, float seconds) {
        // A renderer with too few materials is skipped, so the rim needs at least two materials
        // for its colour to change.
        if (!r || index >= r->MaterialCount()) return;
        eng::Material& m = r->material(index);
        eng::Tweens(engine()).TweenColor(
            eng::TweenTarget(*r), [&m] { return m.color(); },
            [&m](const glm::vec4& c) { m.SetColor(c); }, myOut.ToFloat(), seconds);
    };
    tweenColour(ride->rim.get(), 1, 1.0f);
    tweenColour(ride->body.get(), 0, 0.5f);
}

// This throws the racer back off a slide. It moves to the go-back layer, if the project has one,
// and _stopslide keeps a ramp from starting a new slide until OnPlat clears it.
void PlayerMovement::StartRail() {
    if (_isPlayer) _countVibrate = 0;
    const int back = engine().layers().IndexOf(layers::kGoBackToPlatName);
    if (back >= 0) SetLayerOnRootAndBody(back);
    StopFollowing();
    _stopslide = true;
    _ramp = nullptr;
    sliding = resize = false;
    SetTrail(false);
    if (_rb) {
        _rb->SetVelocity(glm::vec3(0.0f));
        _rb->SetAngularVelocity(glm::vec3(0.0f));
        _rb->SetUseGravity(true);
    }
    transform().SetRotation(glm::quat(1, 0, 0, 0));
    if (_rb) {
        _rb->AddRelativeForce(up ? glm::vec3(0.0f, 5.52f, -8.4f) : glm::vec3(0.0f, 8.4f, -12.0f),
                              eng::ForceMode::VelocityChange);
    }
    BarLimit();
}

// This sends the racer off the end of a slide or toboggan. The following stops and the speed is
// cleared before the jump or push, and _endrail tells OnPlat to kill the jump on landing.
void PlayerMovement::EndRail() {
    // The camera is told of the coming end when the player is in first place and the current slide
    // is the course's last one.
    if (currentSlide && currentSlide == lastSlideManager.get() && _isPlayer && _wod &&
        _wod->place == 1 && _cm) {
        _cm->beforeEnd = true;
    }
    _endrail = true;
    moveElevator = moveTobo = false;
    if (_surfing) up = true;
    if (_isPlayer) {
        _countVibrate = 0;
        const std::string own = std::string(tags::kRingPrefix) + _tagus;
        auto handOver = [&](eng::Transform* holder, bool passOn) {
            if (!holder) return;
            // The child list is copied, so changes to the holder during the loop do not disturb
            // the iteration.
            const std::vector<eng::Transform*> rings = holder->Children();
            for (eng::Transform* t : rings) {
                auto* ring = t->gameObject().GetComponent<TorusScript>();
                if (!ring) continue;
                const std::string& tag = t->gameObject().tag();
                if (tag == own) {
                    ring->DeleteIt();
                    // Own rings on the platform are renewed after being deleted; those in the junk
                    // holder are not.
                    if (passOn) {
                        ring->WantMore(random().Range(1, 4));
                        ring->HereDirect();
                    }
                }
                // The tag is read again because the calls above may have changed it. Rings of any
                // colour are then hidden, except the lost ones.
                const std::string& now = t->gameObject().tag();
                if (now.find(tags::kRingPrefix) != std::string::npos && now != tags::kCircleLost)
                    ring->HideIt();
            }
        };
        handOver(_torusDaron.get(), true);
        handOver(_junk.get(), false);
    } else if (IsBot()) {
        _boSc->jumper = nullptr;
    }
    if (_vp) _vp->SetEnabled(false);
    SetAnimBool("Slide", true);
    lastPlat = nullptr;
    _minHauteur = 0.0f;
    StopFollowing();
    _stopslide = true;
    _ramp = nullptr;
    BarLimit();
    if (_rb) {
        _rb->SetVelocity(glm::vec3(0.0f));
        _rb->SetAngularVelocity(glm::vec3(0.0f));
        _rb->SetUseGravity(true);
    }
    // Only the heading is kept. The push below is relative to the racer, so a leftover tilt from
    // the slide would send it up or down.
    transform().SetEulerAngles({0.0f, transform().EulerAngles().y, 0.0f});
    if (!dest) {
        if (_rb) _rb->AddRelativeForce({0.0f, 7.0f, 10.0f}, eng::ForceMode::VelocityChange);
    } else {
        // The flight time grows with distance: 60 units take 60 / 100 + 0.9 = 1.5 seconds. A slide
        // marked front gets the higher arc.
        const float distance = glm::distance(transform().Position(), dest->Position());
        const bool front = _ss && _ss->front;
        eng::Tweens(engine())
            .Jump(transform(), dest->Position(), front ? 7.5f : 4.5f, 1, distance / 100.0f + 0.9f)
            .SetEase(eng::Ease::Linear);
    }
}

// The scale drops to 0.6 only together with the move to the respawn point. Safe gets true so that
// a bot's brain stays off; with touched cleared, the next OnPlat can turn it on.
void PlayerMovement::YouFall() {
    // Without a respawn point known yet the racer stays where it is.
    if (_spawn) {
        const glm::vec3 p = transform().Position();
        const glm::vec3 s = _spawn->Position();
        if (!InLineWithSpawn(p, s)) {
            SetScale(0.6f);
            transform().SetPosition(s);
        }
    }
    SetBrain(false);
    Safe(true);
    StopAllRoutines();
}

// This undoes what HitBack and YouVoid took away: the layer, the capsules, steering and the
// touched mark. Cancelling the timer keeps CheckDead from hiding a bot that has already recovered.
void PlayerMovement::Safe(bool youfall) {
    _backIt = false;
    if (DeadFall) {
        StopRoutine(DeadFall);
        DeadFall = {};
    }
    SetLayerOnRootAndBody(_myLayer);
    SetSteering(true);
    if (_capsule) _capsule->SetEnabled(true);
    if (capsuleHit) capsuleHit->SetEnabled(true);
    if (IsBot() && !youfall) SetBrain(true);
    touched = false;
}

void PlayerMovement::GetUp() {
    // YouFall empties DeadFall through Safe, so the second test then holds as well and Safe runs
    // again with false. That second pass gives a bot its brain back after the respawn.
    if (IsRoutineRunning(DeadFall)) YouFall();
    if (!IsRoutineRunning(DeadFall)) Safe(false);
}
