/*
 * Runs a racer's frame and physics step from state flags, and handles its colour, finish, podium
 * and revive. Contacts and travel code set flags such as sliding, _surfing or moveElevator. Update
 * turns them into spline speed, body offset and animation, while FixedUpdate shrinks a sliding
 * racer and turns it back at its base size. Awake caches the components and the game-wide objects,
 * and the helpers at the end skip whatever reference is empty. At the end of a race the racer is
 * ranked and its body is detached onto a podium step, after which fin makes Update do nothing but
 * hold that pose.
 */
#include "game/racers/PlayerMovement.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/anim/spline_follower.h"
#include "engine/anim/tween_system.h"
#include "engine/core/engine.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/haptics.h"
#include "engine/render/particle_system.h"
#include "game/ads/GorskAds.h"
#include "game/bots/BotScript.h"
#include "game/camera/CamFollow.h"
#include "game/camera/FaceCam.h"
#include "game/economy/Collectables.h"
#include "game/flow/GameManager.h"
#include "game/outcome/EndGame.h"
#include "game/outcome/WinOrDead.h"
#include "game/racers/PlayerJoystickController.h"
#include "game/rings/ColorManager.h"
#include "game/rings/PlayerColor.h"
#include "game/rings/VertexPainter.h"
#include "game/track/Elevator.h"
#include "game/track/PlatScript.h"
#include "game/track/SlidingManager.h"

// ---------------------------------------------------------------------------------------------
// Creation and the frame

void PlayerMovement::Awake() {
    child.Reset(transform().Child(0));
    _vp.Reset(GetComponent<VertexPainter>());
    splineFollower.Reset(GetComponent<eng::SplineFollower>());
    _capsule.Reset(GetComponent<eng::CapsuleCollider>());
    _rb.Reset(GetComponent<eng::Rigidbody>());
    _pjs.Reset(GetComponent<PlayerJoystickController>());
    eng::GameObject* body = gameObject().Child(0);
    _playercolor.Reset(body ? body->GetComponent<PlayerColor>() : nullptr);
    _mAnimator.Reset(body ? body->GetComponent<eng::Animator>() : nullptr);
    // The GameManager statics are copied once here, so they must be filled before a racer wakes; a
    // later change to them does not reach it.
    _colorManager = GameManager::ColorManager;
    _collectables = GameManager::CollectablesScr;
    _junk = GameManager::Junk;
    _wod = GameManager::Wod;
    _myLayer = gameObject().layer();
    _tagus = gameObject().tag();
    _maxSize = GameManager::FullSizeMate;
    // Read before Start adds the player's bonus size, so a slide shrinks the racer down to the
    // size without the bonus.
    _baseSize = transform().LocalScale().x;
    sliding = backSlide = resize = passed = jump = once = false;
    reset = true;
    _isPlayer = _tagus == tags::kPlayer;
    // Bots get a brain and a navigation agent, the player gets the follow camera. The refs of the
    // other kind stay empty, which is what IsBot() and SetAgent() rely on.
    if (!_isPlayer) {
        _boSc.Reset(GetComponent<BotScript>());
        _agent.Reset(GetComponent<eng::NavMeshAgent>());
    } else if (eng::GameObject* cam = engine().FindWithTag(tags::kMainCamera)) {
        _cm.Reset(cam->GetComponent<CamFollow>());
    }
}

void PlayerMovement::Start() {
    if (!_isPlayer) return;
    _addSize = _collectables ? _collectables->sizeios : 0.0f;
    // The root is raised by the same amount the scale grows: with a base of 0.6 and a bonus of 0.2
    // it moves up 0.2 and ends at scale 0.8. Without a Collectables object the bonus is 0 and
    // nothing changes.
    transform().SetPosition(transform().Position() + glm::vec3(0.0f, _addSize, 0.0f));
    SetScale(_baseSize + _addSize);
}

void PlayerMovement::Update() {
    eng::Transform* body = child.get();
    // A placed racer leaves here, so no flag below can move its body off the podium.
    if (fin) {
        if (body) {
            body->SetLocalScale(glm::vec3(1.1f));
            body->SetPosition({podiumpos.x, podiumpos.y - 1.39f, podiumpos.z});
        }
        return;
    }
    if (constrain && !moveElevator) ConstrainThis();
    // _start latches, so the colour is assigned once, on the first frame that sees the level
    // started.
    if (GameManager::Start && !_start) {
        _start = true;
        AssignColorDirectly(_tagus);
    }
    if (_trampo && dest) FaceTarget(dest->Position());
    // One-shot entry into the way back: once blocks repeats until FixedUpdate clears it during the
    // next slide. SetScale also removes the overshoot of the last shrink step, which can end
    // slightly under _baseSize.
    if (backSlide && !once) {
        once = true;
        SetScale(_baseSize);
        resize = sliding = false;
        if (splineFollower) {
            splineFollower->followSpeed = 20.0f;
            splineFollower->direction = eng::SplineDirection::Backward;
        }
        SetTrail(false);
        if (_vp) _vp->SetEnabled(false);
    }
    if (sliding) {
        if (body) {
            // The body hangs under the root, which rides the spline kRailHang above the
            // slide's floor: a big racer's would reach through the floor, so it hangs no lower
            // than the floor (measured along the root's tilt on the slope).
            const float hang = -body->LocalScale().x / 10.0f - 1.259f;
            // Dividing by the root's scale turns the world distance into the body's local units.
            // With body scale 1 on level ground, hang is -1.359. At root scale 0.6 the floor is at
            // -2.0 and hang wins; at root scale 2 the floor is at -0.6, so the body is lifted to
            // -0.6.
            const float floor = -kRailHang * transform().Up().y / Scale();
            body->SetLocalPosition({0.0f, std::max(hang, floor), sky ? 0.14f : 0.0f});
        }
        if (splineFollower) {
            // 18 on a plain slide, 14 while the racer is shrinking, 26 while it shrinks with
            // _endgame set.
            splineFollower->followSpeed = resize ? (_endgame ? 26.0f : 14.0f) : 18.0f;
            splineFollower->direction = eng::SplineDirection::Forward;
        }
        SetTrail(resize);
    } else if (!_surfing && body) {
        // Puts the body back at its standing offset after a slide. Surfing is excluded because it
        // lowers the body itself further down.
        body->SetLocalPosition({0.0f, -1.319f, 0.0f});
    }
    const float dt = time().DeltaTime();
    if (moveElevator) {
        SetAnimBool("start", true);
        transform().Translate(transform().Forward() * 4.75f * dt);
        // The walk ends on the world z coordinate, so it relies on _maxZdest lying ahead of the
        // racer. Steering comes back for the player only.
        if (transform().Position().z >= _maxZdest && _elevator) {
            _elevator->Startele();
            moveElevator = false;
            SetAnimBool("start", false);
            if (_isPlayer && _pjs) {
                _pjs->StopMoving(false);
                _pjs->SetEnabled(true);
            }
        }
    }
    // The flag is not cleared here, so a bot keeps walking on each frame for as long as it is set.
    if (_exitelevator && !_isPlayer) {
        SetAnimBool("start", true);
        transform().Translate(transform().Forward() * 4.75f * dt);
    }
    if (moveTobo) {
        SetAnimBool("Slide", false);
        SetAnimBool("start", true);
        transform().Translate(transform().Forward() * 4.0f * dt);
    }
    if (_surfing) {
        if (splineFollower) {
            // _minHauteur is 0 until ChangeHauteur() sets it to -0.83, which raises the speed from
            // 6 to 14 and lets the body sink below. From a local height of 0, at 0.03 a frame, it
            // stops after 28 frames at about -0.84.
            splineFollower->followSpeed = _minHauteur == 0.0f ? 6.0f : 14.0f;
            splineFollower->direction = eng::SplineDirection::Forward;
        }
        if (body && body->LocalPosition().y > _minHauteur) {
            body->SetLocalPosition({0.0f, body->LocalPosition().y - 0.03f, 0.0f});
        }
    }
}

void PlayerMovement::FixedUpdate() {
    if (_isPlayer && (sliding || backSlide)) {
        // Gives one light pulse on every fourth physics step spent sliding, forward or back.
        if (++_countVibrate > 3) {
            _countVibrate = 0;
            eng::Haptics::Light();
        }
    }
    if (sliding) {
        // Rearms the one-shot in Update, so that each slide gets its own way back.
        once = false;
        if (resize) {
            // With _endgame set each step is smaller, so the rings last longer: going from 1.0 to
            // 0.6 at 0.021 a step takes 20 steps, and at 0.021 / 1.65, about 0.0127, it takes 32.
            const float d = _endgame ? _downscale / 1.65f : _downscale;
            if (Scale() >= _baseSize)
                transform().SetLocalScale(transform().LocalScale() - glm::vec3(d));
            // Tested after the shrink in the same step, so a racer already at base size turns back
            // on its first shrinking step. resize stays set until Update handles backSlide.
            if (Scale() <= _baseSize) {
                sliding = false;
                backSlide = true;
                if (_vp) _vp->SetEnabled(false);
                if (splineFollower) {
                    splineFollower->followSpeed = 20.0f;
                    splineFollower->direction = eng::SplineDirection::Backward;
                }
            }
        }
    }
    if (jump && _ramp) {
        // Covers a share of the remaining turn each step: a delta time of 0.02 gives 0.2, a fifth.
        // The clamp matters because glm::lerp on quaternions accepts only 0 to 1, and the blend is
        // normalized since a linear mix is not of unit length.
        const float t = std::clamp(10.0f * time().DeltaTime(), 0.0f, 1.0f);
        transform().SetRotation(
            glm::normalize(glm::lerp(transform().Rotation(), _ramp->Rotation(), t)));
    }
}

// ---------------------------------------------------------------------------------------------
// Colour

void PlayerMovement::AssignColorDirectly(const std::string& who) {
    // An unknown tag leaves playerColor as it was. If there is none at all, myOut keeps its white
    // default.
    if (_colorManager) {
        if (const racers::RacerInfo* racer = racers::FindByTag(who))
            playerColor = _colorManager->Of(racer->id);
    }
    if (!playerColor) return;
    // myOut is kept because the podium step is painted with it later, after the painter may have
    // been destroyed.
    myOut = PlayerColor::TrailColor(playerColor->color, playerColor->newcolors);
    if (_vp) _vp->color = myOut;
}

void PlayerMovement::Freeze(bool freeze) {
    if (_playercolor) _playercolor->Freeze(freeze);
}

// ---------------------------------------------------------------------------------------------
// The finish and revive

void PlayerMovement::EndGameBehav() {
    // The standings are measured from this racer, so they are taken before it is moved to dest
    // below.
    if (_wod) _wod->RankePod(transform());
    if (lastSlideManager) lastSlideManager->gameObject().SetActive(false);
    SetAnimBool("Slide", false);
    SetAnimBool("start", false);
    SetAnimTrigger("Dance");
    transform().SetEulerAngles({0.0f, 180.0f, 0.0f});
    SetSteering(false);
    if (dest) transform().SetPosition(dest->Position());
    if (_endgame) {
        _endgame->ColorPodium(myOut, 1);
        _endgame->PlaceRank();
    }
    if (fc) fc->gameObject().SetActive(false);
    // Comes last and stops this component's updates, so the racer stays where it was just put.
    SetEnabled(false);
}

void PlayerMovement::ReviveReward() {
    // The reward arrives later, when the racer may be gone, so the callback holds a Ref and tests
    // it before reviving. Without an ad service nothing happens.
    if (GameManager::GorskAds)
        GameManager::GorskAds->LaunchRewarded(
            "Revive",
            [self = eng::Ref<PlayerMovement>(this)] {
                if (self) self->Revive();
            },
            "Revive", 0);
}

void PlayerMovement::Revive() {
    // The podium placement hides the last racer: the revived racer comes back and runs on from
    // its respawn point; the next racer across the line decides the race again.
    gameObject().SetActive(true);
    if (_wod) _wod->Revived();
    GameManager::Revived();
    SetScale(0.6f);
    if (_spawn) transform().SetPosition(_spawn->Position());
    StopAllRoutines();
    if (fc) fc->gameObject().SetActive(true);
    eng::GameObject* body = gameObject().Child(0);
    _mAnimator.Reset(body ? body->GetComponent<eng::Animator>() : nullptr);
    if (_mAnimator) _mAnimator->speed = 1.0f;
    GorskAds::StopInterTimer = false;
    if (_rb) {
        // Clears the motion left from before the loss, so that it does not carry the racer away
        // from its respawn point.
        _rb->SetVelocity(glm::vec3(0.0f));
        _rb->SetAngularVelocity(glm::vec3(0.0f));
        _rb->SetUseGravity(true);
    }
    // The routine was stopped above; the handle is emptied too, so that it no longer reads as a
    // running fall check.
    DeadFall = {};
    if (_isPlayer && _cm) {
        _cm->RestartAllcam();
        _cm->target = child;  // the loss pointed the camera at the winner
    }
    // The finish counts this racer's own arrival again.
    if (_isPlayer) {
        if (auto* end = engine().FindObjectOfType<EndGame>()) end->lose = false;
    }
    Safe(false);
}

void PlayerMovement::GetOnTop(const glm::vec3& podPos) {
    // The root is parked at the origin and the body is detached before being placed, so the root's
    // position no longer affects it.
    transform().SetPosition(glm::vec3(0.0f));
    podiumpos = podPos;
    if (child) {
        // The body stands on the step, 1.39 below the spot, where the frozen racer's update
        // keeps it: the winner, whose movement stays off, would otherwise float above its step.
        constexpr float kSpotAboveStep = 1.39f;
        child->SetLocalScale(glm::vec3(1.1f));
        child->SetParent(nullptr, true);
        child->SetPosition(podPos - glm::vec3(0.0f, kSpotAboveStep, 0.0f));
    }
    // Must come before ps is dropped. Afterwards SetTrail() finds no particle system and cannot
    // turn the trail on again.
    SetTrail(false);
    ps = nullptr;
    fin = true;
}

void PlayerMovement::GetRankedPos(int i, EndGame& end, const glm::vec3& podPos) {
    if (fc) fc->gameObject().SetActive(false);
    if (child) child->gameObject().SetActive(true);
    // The body has to be looked up before GetOnTop() detaches it, as it is then no longer the
    // root's child.
    eng::GameObject* body = gameObject().Child(0);
    _mAnimator.Reset(body ? body->GetComponent<eng::Animator>() : nullptr);
    SetAnimBool("Slide", false);
    SetAnimBool("start", false);
    SetAnimTrigger("Couche");
    // Uses the follower, so it runs before the follower is destroyed below.
    StopFollowing();
    if (_vp) _vp->SetEnabled(false);
    if (_vp) engine().Destroy(*_vp);
    if (splineFollower) engine().Destroy(*splineFollower);
    if (_rb) engine().Destroy(*_rb);
    if (_capsule) _capsule->SetEnabled(false);
    _stopslide = true;
    _ramp = nullptr;
    // FixedUpdate does not test fin, so these flags must be cleared to end the shrinking, the
    // haptic pulses and the ramp turn.
    sliding = moveElevator = moveTobo = backSlide = resize = jump = _endrail = _surfing = false;
    transform().SetEulerAngles({0.0f, 180.0f, 0.0f});
    if (IsBot()) {
        SetBrain(false);
        SetAgent(false);
    }
    SetSteering(false);
    end.ColorPodium(myOut, i);
    // Tag lookups and tag-based contact rules no longer match this racer, while _tagus still holds
    // its original tag.
    gameObject().SetTag(std::string(tags::kUntagged));
    GetOnTop(podPos);
}

// ---------------------------------------------------------------------------------------------
// Helpers

void PlayerMovement::KillRootTweens() { eng::Tweens(engine()).KillTweensOf(transform(), false); }

void PlayerMovement::SetLayerOnRootAndBody(int layer) {
    gameObject().SetLayer(layer);
    if (child) child->gameObject().SetLayer(layer);
}

void PlayerMovement::SetSteering(bool on) {
    if (_pjs) _pjs->SetEnabled(on);
}

void PlayerMovement::SetBrain(bool on) {
    // IsBot() also checks that _boSc is set, so the dereference needs no test of its own.
    if (IsBot()) _boSc->SetEnabled(on);
}

void PlayerMovement::SetAgent(bool on) {
    if (_agent) _agent->SetEnabled(on);
}

void PlayerMovement::SetTrail(bool on) {
    if (ps) ps->emission.enabled = on;
}

void PlayerMovement::SetAnimBool(const char* name, bool value) {
    if (_mAnimator) _mAnimator->SetBool(name, value);
}

void PlayerMovement::SetAnimTrigger(const char* name) {
    if (_mAnimator) _mAnimator->SetTrigger(name);
}

void PlayerMovement::StopFollowing() {
    if (!splineFollower) return;
    splineFollower->follow = false;
    splineFollower->ClearSpline();
}

eng::Json PlayerMovement::Describe() const {
    auto name = [](const auto& ref) {
        return ref ? eng::Json(ref->gameObject().name()) : eng::Json(nullptr);
    };
    eng::Json entered = eng::Json::array();
    // Entries whose object is gone are left out, so the reported list can be shorter than
    // allEntered.
    for (const auto& e : allEntered) {
        if (e) entered.push_back(e->name());
    }
    return {{"_isPlayer", _isPlayer},
            {"_start", _start},
            {"reset", reset},
            {"passed", passed},
            {"zone", zone},
            {"touched", touched},
            {"jump", jump},
            {"sliding", sliding},
            {"resize", resize},
            {"backSlide", backSlide},
            {"_stopslide", _stopslide},
            {"up", up},
            {"sky", sky},
            {"_surfing", _surfing},
            {"moveTobo", moveTobo},
            {"moveElevator", moveElevator},
            {"_trampo", _trampo},
            {"_endrail", _endrail},
            {"_backIt", _backIt},
            {"_onlyBack", _onlyBack},
            {"fin", fin},
            {"win", win},
            {"_baseSize", _baseSize},
            {"_maxSize", _maxSize},
            {"_addSize", _addSize},
            {"myOut", eng::ToJson(myOut)},
            {"_myLayer", _myLayer},
            {"lastPlat", name(lastPlat)},
            {"_spawn", name(_spawn)},
            {"platScr", name(platScr)},
            {"dest", name(dest)},
            {"_endgame", name(_endgame)},
            {"allEntered", entered},
            {"deadFallRunning", static_cast<bool>(DeadFall)}};
}
