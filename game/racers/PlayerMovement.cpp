#include "game/racers/PlayerMovement.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/anim/spline.h"
#include "engine/anim/spline_follower.h"
#include "engine/anim/spline_mesh_generator.h"
#include "engine/anim/tween_system.h"
#include "engine/core/engine.h"
#include "engine/core/object_pool.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/haptics.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "game/ads/GorskAds.h"
#include "game/battle/Battle.h"
#include "game/bots/BotScript.h"
#include "game/economy/Collectables.h"
#include "game/flow/GameManager.h"
#include "game/outcome/EndGame.h"
#include "game/outcome/WinOrDead.h"
#include "game/racers/CamFollow.h"
#include "game/racers/FaceCam.h"
#include "game/racers/PlayerJoystickController.h"
#include "game/rings/ColorManager.h"
#include "game/rings/PlayerColor.h"
#include "game/rings/TorusScript.h"
#include "game/rings/VertexPainter.h"
#include "game/track/BoostScript.h"
#include "game/track/Elevator.h"
#include "game/track/PlatScript.h"
#include "game/track/SlidingManager.h"
#include "game/track/SlidingScript.h"

namespace {

bool IsRacerTag(const std::string& tag) {
    return tag == "Player" || tag == "Ennemy" || tag == "Ennemy1" || tag == "Ennemy2";
}

}  // namespace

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
    _colorManager = GameManager::ColorManager;
    _collectables = GameManager::CollectablesScr;
    _junk = GameManager::Junk;
    _wod = GameManager::Wod;
    _myLayer = gameObject().layer();
    _tagus = gameObject().tag();
    _maxSize = GameManager::FullSizeMate;
    _baseSize = transform().LocalScale().x;
    sliding = backSlide = resize = passed = jump = once = false;
    reset = true;
    _isPlayer = _tagus == "Player";
    if (!_isPlayer) {
        _boSc.Reset(GetComponent<BotScript>());
        _agent.Reset(GetComponent<eng::NavMeshAgent>());
    } else if (eng::GameObject* cam = engine().FindWithTag("MainCamera")) {
        _cm.Reset(cam->GetComponent<CamFollow>());
    }
}

void PlayerMovement::Start() {
    if (!_isPlayer) return;
    _addSize = _collectables ? _collectables->sizeios : 0.0f;
    transform().SetPosition(transform().Position() + glm::vec3(0.0f, _addSize, 0.0f));
    SetScale(_baseSize + _addSize);
}

float PlayerMovement::Scale() const { return transform().LocalScale().x; }
void PlayerMovement::SetScale(float s) { transform().SetLocalScale(glm::vec3(s)); }

void PlayerMovement::Update() {
    eng::Transform* body = child.get();
    if (fin) {
        if (body) {
            body->SetLocalScale(glm::vec3(1.1f));
            body->SetPosition({podiumpos.x, podiumpos.y - 1.39f, podiumpos.z});
        }
        return;
    }
    if (constrain && !moveElevator) ConstrainThis();
    if (GameManager::Start && !_start) {
        _start = true;
        AssignColorDirectly(_tagus);
    }
    if (_trampo && dest) FaceTarget(dest->Position());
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
            body->SetLocalPosition({0.0f, -body->LocalScale().x / 10.0f - 1.259f, sky ? 0.14f : 0.0f});
        }
        if (splineFollower) {
            splineFollower->followSpeed = resize ? (_endgame ? 26.0f : 14.0f) : 18.0f;
            splineFollower->direction = eng::SplineDirection::Forward;
        }
        SetTrail(resize);
    } else if (!_surfing && body) {
        body->SetLocalPosition({0.0f, -1.319f, 0.0f});
    }
    const float dt = time().DeltaTime();
    if (moveElevator) {
        SetAnimBool("start", true);
        transform().Translate(transform().Forward() * 4.75f * dt);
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
        if (++_countVibrate > 3) {
            _countVibrate = 0;
            eng::Haptics::Light();
        }
    }
    if (sliding) {
        once = false;
        if (resize) {
            const float d = _endgame ? _downscale / 1.65f : _downscale;
            if (Scale() >= _baseSize) transform().SetLocalScale(transform().LocalScale() - glm::vec3(d));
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
        const float t = std::clamp(10.0f * time().DeltaTime(), 0.0f, 1.0f);
        transform().SetRotation(glm::normalize(glm::lerp(transform().Rotation(), _ramp->Rotation(), t)));
    }
}

// ---------------------------------------------------------------------------------------------
// Locomotion

void PlayerMovement::AssignColorDirectly(const std::string& who) {
    if (_colorManager) {
        if (who == "Player") playerColor = _colorManager->playerColor;
        else if (who == "Ennemy") playerColor = _colorManager->ennemyColor;
        else if (who == "Ennemy1") playerColor = _colorManager->ennemy1Color;
        else if (who == "Ennemy2" || who == "Ennemy3") playerColor = _colorManager->ennemy2Color;
    }
    if (!playerColor) return;
    myOut = PlayerColor::TrailColor(playerColor->color, playerColor->newcolors);
    if (_vp) _vp->color = myOut;
}

void PlayerMovement::Gate(float howmuchos, bool multos, bool sub) {
    eng::Haptics::Medium();
    zone = true;
    const float s = Scale();
    const float a = multos ? s : _upscale * howmuchos;
    glm::vec3 target;
    if (sub) {
        target = s - a <= 0.6f ? glm::vec3(0.6f) : transform().LocalScale() - glm::vec3(a);
    } else {
        target = s + a >= _maxSize ? glm::vec3(_maxSize) : transform().LocalScale() + glm::vec3(a);
    }
    eng::Tweens(engine()).Scale(transform(), target, 0.14f).SetEase(easeman).OnComplete([this] {
        zone = false;
    });
}

void PlayerMovement::AddSizeBonus() {
    _addSize = 15.0f * _upscale;
    SetScale(_baseSize + _addSize);
}

void PlayerMovement::OnPlat(eng::Transform& isPlat) {
    if (_endgame && _endgame->podium) {
        _endrail = _trampo = _surfing = false;
        if (dest) transform().SetPosition(dest->Position());
        SetBrain(false);
    }
    if (_endrail) KillRootTweens();
    constrain = nullptr;
    _exitelevator = false;
    if (IsRoutineRunning(DeadFall)) {
        if (_isPlayer && _cm) _cm->RestartAll();
        StopRoutine(DeadFall);
        DeadFall = {};
    }
    if (IsBot()) _boSc->RandomWhenRail();
    if (_trampo || _surfing) KillRootTweens();
    lastPlat.Reset(&isPlat);
    _trampo = false;
    if (isPlat.ChildCount() > 0) _spawn.Reset(isPlat.Child(0));
    if (!touched) SetSteering(true);
    if (splineFollower) splineFollower->ClearSpline();
    SetLayerOnRootAndBody(_myLayer);
    if (!touched) SetBrain(true);
    _stopslide = _onlyBack = false;
    if (!platScr) {
        if (auto* plat = isPlat.gameObject().GetComponent<PlatScript>()) {
            platScr.Reset(plat);
            _torusDaron = plat->torus;
            if (plat->boostScr) boostScr = plat->boostScr;
            if (plat->slidMan) currentSlide = plat->slidMan;
            if (plat->lastSlidMan) lastSlideManager = plat->lastSlidMan;
            if (!lostPlat && plat->lastPlat) lostPlat = plat->lastPlat;
        }
    }
    if (IsBot() && boostScr) boostScr->AddBot(_boSc.get());
    if (IsBot() && GameManager::Start && lostPlat && lostPlat->Position().z == isPlat.Position().z) {
        _boSc->plat = lostPlat;
        lastPlat = nullptr;
    }
    reset = passed = false;
    if (fc) fc->ShowName();
    jump = _endrail = _surfing = up = sky = zone = backSlide = resize = sliding = false;
    SetAnimBool("Slide", false);
    if (_pjs) _pjs->StopMoving(false);
    if (_jumper) _jumper->SetActive(true);
}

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
    if (!_isPlayer && !platScr && child) child->gameObject().SetActive(false);
}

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
    if (glm::dot(d, d) < 1e-12f) return;
    d = glm::normalize(d);
    const glm::vec3 flat(d.x, 0.0f, d.z);
    if (glm::dot(flat, flat) < 1e-12f) return;
    const glm::quat look = eng::LookRotation(flat);
    const float t = std::clamp(4.0f * time().DeltaTime(), 0.0f, 1.0f);
    transform().SetRotation(glm::slerp(transform().Rotation(), look, t));
}

void PlayerMovement::GotoElevator(float maxZ) {
    if (fc) fc->ShowName();
    KillRootTweens();
    SetSteering(false);
    moveElevator = true;
    _maxZdest = maxZ;
}

void PlayerMovement::ElevatorOver(eng::Transform* cons, Elevator* ele) {
    _elevator.Reset(ele);
    if (!cons) {
        _exitelevator = true;
    } else {
        constrain.Reset(cons);
    }
}

void PlayerMovement::Stopele() { constrain = nullptr; }

void PlayerMovement::Still() {
    SetAnimBool("Slide", false);
    SetAnimBool("start", false);
}

void PlayerMovement::ConstrainThis() {
    eng::Transform* cage = constrain.get();
    if (!cage || cage->ChildCount() < 3) return;
    _mur1.Reset(cage->Child(0));
    _mur2.Reset(cage->Child(1));
    _mur3.Reset(cage->Child(2));
    _mur4.Reset(_exitelevator ? nullptr : cage->Child(3));
    if (child) {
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

void PlayerMovement::Freeze(bool freeze) {
    if (_playercolor) _playercolor->Freeze(freeze);
}

void PlayerMovement::BarLimit() {
    SetTrail(false);
    sliding = backSlide = resize = passed = jump = false;
    if (_rb) {
        _rb->SetVelocity(glm::vec3(0.0f));
        _rb->SetAngularVelocity(glm::vec3(0.0f));
    }
}

void PlayerMovement::StayFly() {
    if (_mAnimator && !lastPlat) _mAnimator->SetBool("Slide", true);
}

// ---------------------------------------------------------------------------------------------
// Contacts

bool PlayerMovement::InContact(const eng::GameObject& other) const {
    return std::any_of(allEntered.begin(), allEntered.end(),
                       [&](const eng::Ref<eng::GameObject>& r) { return r.get() == &other; });
}

void PlayerMovement::Forget(const eng::GameObject& other) {
    std::erase_if(allEntered, [&](const eng::Ref<eng::GameObject>& r) { return !r || r.get() == &other; });
}

void PlayerMovement::Enter(eng::GameObject& other, bool isCollision) {
    if (InContact(other)) return;
    allEntered.emplace_back(&other);
    ProcessCollision(other, true, isCollision);
}

void PlayerMovement::Leave(eng::GameObject& other, bool isCollision) {
    Forget(other);
    ProcessCollision(other, false, isCollision);
}

void PlayerMovement::OnCollisionEnter(eng::Collision& c) { Enter(c.gameObject(), true); }
void PlayerMovement::OnCollisionExit(eng::Collision& c) { Leave(c.gameObject(), true); }
void PlayerMovement::OnTriggerEnter(eng::Collider& other) { Enter(other.gameObject(), false); }
void PlayerMovement::OnTriggerExit(eng::Collider& other) { Leave(other.gameObject(), false); }

void PlayerMovement::LeaveBoostPad() {
    if (IsBot() && boostScr) boostScr->RemoveBot(_boSc.get());
}

void PlayerMovement::ProcessCollision(eng::GameObject& other, bool isEnter, bool isCollision) {
    eng::Ref<eng::GameObject> keep(other);  // reactions may destroy it
    const std::string tag = other.tag();
    if (!isEnter) {
        if (tag == "Sol") {
            LeaveBoostPad();
            platScr = nullptr;
            if (_rb) _rb->SetFreezeRotation(true);
            reset = true;
            if (!zone && !jump) {
                if (_isPlayer) {
                    if (!_backIt) YouVoid();
                } else if (!_backIt && gameObject().layer() == kVoidCheckLayer) {
                    YouVoid();
                }
            }
        }
        if (tag == "StartBar") passed = true;
        if (tag == "OnlyBack") _onlyBack = false;
        if (tag == "Zone" && !jump) zone = false;
        Forget(other);
        return;
    }

    if (tag == "OnlyBack") _onlyBack = true;
    if (other.layer() == kStopTweenLayer) KillRootTweens();
    if (tag == "Mult") _myMult.Reset(&other.transform());
    if (tag == "Zone") zone = true;
    if (tag == "Sol" && reset) OnPlat(other.transform());
    if (!keep) return;
    if (tag == "Door" && _isPlayer && _cm) _cm->gate = true;
    if (tag == "ActivatePlat2") SetSteering(true);
    if (tag == "Circle" + _tagus && Scale() < _maxSize && !zone) {
        transform().SetLocalScale(transform().LocalScale() + glm::vec3(_upscale));
        Forget(other);
    }
    if (tag == "CircleLost" && Scale() < _maxSize && !zone) {
        transform().SetLocalScale(transform().LocalScale() + glm::vec3(_upscale / 2.0f));
        Forget(other);
    }
    if (tag == "Sol2" && reset && _isPlayer) {
        KillRootTweens();
        OnPlat(other.transform());
    }
    if (IsRacerTag(tag)) {
        if (!passed && gameObject().layer() == _myLayer && !zone &&
            other.transform().LocalScale().x > Scale()) {
            HitBack(tag);
        }
        Forget(other);
    }
    if (tag == "CircleRainbow" && _isPlayer && Scale() < _maxSize) {
        eng::Haptics::Medium();
        zone = true;
        const glm::vec3 target = Scale() + 5.0f * _upscale >= _maxSize
                                     ? glm::vec3(_maxSize)
                                     : transform().LocalScale() + glm::vec3(5.0f * _upscale);
        eng::Tweens(engine()).Scale(transform(), target, 0.14f).SetEase(easeman).OnComplete([this] {
            zone = false;
        });
    }
    if (tag == "Dead") {
        if (IsBot()) SetAgent(false);
        YouFall();
    }
    if (tag == "Trampo") {
        if (_isPlayer) eng::Haptics::Medium();
        if (_mAnimator) {
            _mAnimator->SetBool("Slide", false);
            _mAnimator->SetTrigger("Salto");
        }
        _stopslide = true;
        SetSteering(false);
        if (_rb) _rb->SetFreezeRotation(true);
    }
    if (tag == "Jump") JumpOntoSlide(other);
    if (tag == "Ramp" && jump) {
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
        }
    }
    if (tag == "toboggan" && !isCollision && !_surfing) RideToboggan(other);
    if (tag == "toboggan" && isCollision && !_surfing) WalkOffToboggan(other);
    if (tag == "Finish") {
        if (_endgame) return;
        Finish(other);
        return;
    }
    if (tag == "Elevator") {
        SetAnimBool("Slide", false);
        SetAnimBool("start", false);
        if (fc) fc->ShowName();
        jump = zone = backSlide = resize = sliding = false;
        if (_isPlayer) {
            SetSteering(false);
        } else if (IsBot()) {
            _boSc->StopMovingBot(true, false);
            SetBrain(false);
        }
    }
    if (tag == "Key" && _isPlayer) {
        other.SetTag("Untagged");
        if (eng::GameObject* first = other.Child(0)) {
            eng::Tweens(engine()).Scale(first->transform(), 0.0f, 0.2f).SetEase(eng::Ease::InBack);
        }
        if (_collectables) {
            _collectables->KeysAppear(true);
            if (_collectables->keyParent) _collectables->keyParent->SetActive(true);
        }
        eng::Haptics::Medium();
    }
}

void PlayerMovement::JumpOntoSlide(eng::GameObject& trigger) {
    LeaveBoostPad();
    platScr = nullptr;
    SetBrain(false);
    _jumper.Reset(&trigger);
    if (IsBot()) _boSc->jumper.Reset(&trigger.transform());
    eng::GameObject* parent = trigger.Parent();
    eng::GameObject* slideObject = parent ? parent->Parent() : nullptr;
    _ss.Reset(slideObject ? slideObject->GetComponent<SlidingScript>() : nullptr);
    if (!_ss) return;  // a jump trigger outside a slide: nothing to ride
    if (!_ramp) AssignColorDirectly(_tagus);
    _ramp = _ss->ramp;
    up = _ss->up;
    sky = _ss->sky;
    dest = _ss->dest;
    eng::Spline* spline = _ss->spline.get();
    if (splineFollower) splineFollower->SetSpline(spline);
    if (_vp && spline) {
        if (auto* gen = spline->gameObject().GetComponent<eng::SplineMeshGenerator>()) {
            _vp->meshGenerator.Reset(gen);
            _vp->mesh = gen->mesh();
        }
    }
    _ss->ChosenOne(_tagus, gameObject(), false);
    if (_pjs) _pjs->StopMoving(true);
    glm::vec3 p = transform().Position();
    p.x = trigger.transform().Position().x;
    p.z = trigger.transform().Position().z;
    transform().SetPosition(p);
    if (spline) {
        const glm::vec3 to = spline->transform().Position();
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

void PlayerMovement::RideToboggan(eng::GameObject& toboggan) {
    dest.Reset(toboggan.transform().Child(0));
    StopFollowing();
    if (splineFollower) splineFollower->SetPercent(0.0);
    moveTobo = false;
    if (splineFollower) splineFollower->SetSpline(toboggan.GetComponentInChildren<eng::Spline>(true));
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
    eng::GameObject* p = toboggan.Parent();
    if (!p) return;
    auto tweenColour = [this](eng::MeshRenderer* r, int index, float seconds) {
        if (!r || index >= r->MaterialCount()) return;
        eng::Material& m = r->material(index);
        eng::Tweens(engine()).TweenColor(
            eng::TweenTarget(*r), [&m] { return m.color(); }, [&m](const glm::vec4& c) { m.SetColor(c); },
            myOut.ToFloat(), seconds);
    };
    if (eng::GameObject* last = p->Child(p->transform().ChildCount() - 1)) {
        tweenColour(last->GetComponent<eng::MeshRenderer>(), 1, 1.0f);
    }
    if (eng::GameObject* first = p->Child(0)) {
        if (eng::GameObject* grand = first->Child(0)) tweenColour(grand->GetComponent<eng::MeshRenderer>(), 0, 0.5f);
    }
}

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
    const int drops = (s > 0.7 ? 1 : 0) + 2 * (s > 0.9 ? 1 : 0) + 2 * (s > 1.2 ? 1 : 0) + (s > 1.4 ? 1 : 0);
    if (torusLost) {
        for (int i = 0; i < drops; ++i) {
            const auto k = static_cast<float>(random().Range(0, 2));
            eng::ObjectPool::Of(engine()).Spawn(*torusLost, transform().Position() + glm::vec3(k, 0.5f, k),
                                                glm::quat(1, 0, 0, 0), _junk.get());
        }
    }
    const int hitBack = engine().layers().IndexOf("HitBack");
    if (hitBack >= 0) SetLayerOnRootAndBody(hitBack);
    if (hitBackName == "Player") eng::Haptics::Medium();
    if (capsuleHit) capsuleHit->SetEnabled(false);
    touched = true;
    if (_isPlayer) {
        SetSteering(false);
    } else {
        SetBrain(false);
    }
    if (_rb) _rb->SetFreezeRotation(true);

    const glm::vec3 shrunk = static_cast<float>(s) - 0.3f < 0.6f ? glm::vec3(0.6f)
                                                                  : transform().LocalScale() - glm::vec3(0.3f);
    eng::Tweens(engine()).Scale(transform(), shrunk, 0.4f).SetDelay(0.1f).SetEase(eng::Ease::Linear);

    const int a = random().Range(0, 2);
    const int b = random().Range(0, 2);
    const float dz = (a == 0 || _onlyBack) ? -4.0f : 3.0f;
    const float dx = b == 1 ? 3.0f : -4.0f;
    eng::Tweens(engine())
        .Jump(transform(), transform().Position() + glm::vec3(dx, 0.0f, dz), 3.4f, 1, 0.7f)
        .SetEase(eng::Ease::Linear);
    if (_mAnimator) _mAnimator->SetTrigger("Fall");
}

void PlayerMovement::Finish(eng::GameObject& finishTrigger) {
    eng::GameObject* parent = finishTrigger.Parent();
    _endgame.Reset(parent ? parent->GetComponent<EndGame>() : nullptr);
    if (!_endgame) return;
    if (_wod) _wod->RankePod(transform());
    if (_isPlayer) {
        _endgame->HeWins(_endgame->podium);
        if (_endgame->lose) return;
        win = true;
        if (fc) fc->HideName();
        if (_wod) _wod->YouWin(100, transform(), 0, false, true);
    } else {
        _endgame->HeLose();
        SetBrain(false);
        SetAgent(false);
        const bool playerLast = _wod && !_wod->players.empty() && _wod->players.back() &&
                                _wod->players.back()->CompareTag("Player");
        if (_wod) {
            if (!playerLast || Battle::BattleOn) {
                _wod->YouWin(100, transform(), 0, false, true);
            } else if (child) {
                _wod->YouLose(0, *child, false, _endgame->podium);
            }
        }
        if (eng::GameObject* cam = engine().FindWithTag("MainCamera")) _cm.Reset(cam->GetComponent<CamFollow>());
        if (_cm) _cm->target = child;
    }
    EndGameBehav();
    if (_isPlayer && child) {
        child->SetLocalScale(glm::vec3(1.1f));
        child->SetParent(nullptr, true);
        SetSteering(false);
    }
}

void PlayerMovement::EndGameBehav() {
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
    SetEnabled(false);
}

void PlayerMovement::StartRail() {
    if (_isPlayer) _countVibrate = 0;
    const int back = engine().layers().IndexOf("GoBackToPlat");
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

void PlayerMovement::EndRail() {
    if (currentSlide && currentSlide == lastSlideManager.get() && _isPlayer && _wod && _wod->place == 1 && _cm) {
        _cm->beforeEnd = true;
    }
    _endrail = true;
    moveElevator = moveTobo = false;
    if (_surfing) up = true;
    if (_isPlayer) {
        _countVibrate = 0;
        const std::string own = "Circle" + _tagus;
        auto handOver = [&](eng::Transform* holder, bool passOn) {
            if (!holder) return;
            const std::vector<eng::Transform*> rings = holder->Children();
            for (eng::Transform* t : rings) {
                auto* ring = t->gameObject().GetComponent<TorusScript>();
                if (!ring) continue;
                const std::string& tag = t->gameObject().tag();
                if (tag == own) {
                    ring->DeleteIt();
                    if (passOn) {
                        ring->WantMore(random().Range(1, 4));
                        ring->HereDirect();
                    }
                }
                const std::string& now = t->gameObject().tag();
                if (now.find("Circle") != std::string::npos && now != "CircleLost") ring->HideIt();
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
    transform().SetEulerAngles({0.0f, transform().EulerAngles().y, 0.0f});
    if (!dest) {
        if (_rb) _rb->AddRelativeForce({0.0f, 7.0f, 10.0f}, eng::ForceMode::VelocityChange);
    } else {
        const float distance = glm::distance(transform().Position(), dest->Position());
        const bool front = _ss && _ss->front;
        eng::Tweens(engine())
            .Jump(transform(), dest->Position(), front ? 7.5f : 4.5f, 1, distance / 100.0f + 0.9f)
            .SetEase(eng::Ease::Linear);
    }
}

void PlayerMovement::YouFall() {
    // Without a respawn point known yet the racer stays where it is.
    if (_spawn) {
        const glm::vec3 p = transform().Position();
        const glm::vec3 s = _spawn->Position();
        if (p.x != s.x && p.z != s.z) {
            SetScale(0.6f);
            transform().SetPosition(s);
        }
    }
    SetBrain(false);
    Safe(true);
    StopAllRoutines();
}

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
    if (IsRoutineRunning(DeadFall)) YouFall();
    if (!IsRoutineRunning(DeadFall)) Safe(false);
}

void PlayerMovement::ReviveReward() {
    if (GameManager::GorskAds) GameManager::GorskAds->LaunchRewarded("Revive", [self = eng::Ref<PlayerMovement>(this)] { if (self) self->Revive(); }, "Revive", 0);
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
        _rb->SetVelocity(glm::vec3(0.0f));
        _rb->SetAngularVelocity(glm::vec3(0.0f));
        _rb->SetUseGravity(true);
    }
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
    SetTrail(false);
    ps = nullptr;
    fin = true;
}

void PlayerMovement::GetRankedPos(int i, EndGame& end, const glm::vec3& podPos) {
    if (fc) fc->gameObject().SetActive(false);
    if (child) child->gameObject().SetActive(true);
    eng::GameObject* body = gameObject().Child(0);
    _mAnimator.Reset(body ? body->GetComponent<eng::Animator>() : nullptr);
    SetAnimBool("Slide", false);
    SetAnimBool("start", false);
    SetAnimTrigger("Couche");
    StopFollowing();
    if (_vp) _vp->SetEnabled(false);
    if (_vp) engine().Destroy(*_vp);
    if (splineFollower) engine().Destroy(*splineFollower);
    if (_rb) engine().Destroy(*_rb);
    if (_capsule) _capsule->SetEnabled(false);
    _stopslide = true;
    _ramp = nullptr;
    sliding = moveElevator = moveTobo = backSlide = resize = jump = _endrail = _surfing = false;
    transform().SetEulerAngles({0.0f, 180.0f, 0.0f});
    if (IsBot()) {
        SetBrain(false);
        SetAgent(false);
    }
    SetSteering(false);
    end.ColorPodium(myOut, i);
    gameObject().SetTag("Untagged");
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
    for (const auto& e : allEntered) {
        if (e) entered.push_back(e->name());
    }
    return {{"_isPlayer", _isPlayer}, {"_start", _start},     {"reset", reset},
            {"passed", passed},       {"zone", zone},         {"touched", touched},
            {"jump", jump},           {"sliding", sliding},   {"resize", resize},
            {"backSlide", backSlide}, {"_stopslide", _stopslide}, {"up", up},
            {"sky", sky},             {"_surfing", _surfing}, {"moveTobo", moveTobo},
            {"moveElevator", moveElevator}, {"_trampo", _trampo}, {"_endrail", _endrail},
            {"_backIt", _backIt},     {"_onlyBack", _onlyBack}, {"fin", fin},
            {"win", win},             {"_baseSize", _baseSize}, {"_maxSize", _maxSize},
            {"_addSize", _addSize},   {"myOut", eng::ToJson(myOut)}, {"_myLayer", _myLayer},
            {"lastPlat", name(lastPlat)}, {"_spawn", name(_spawn)}, {"platScr", name(platScr)},
            {"dest", name(dest)},     {"_endgame", name(_endgame)}, {"allEntered", entered},
            {"deadFallRunning", static_cast<bool>(DeadFall)}};
}
