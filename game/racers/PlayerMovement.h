#pragma once
// The racer: its size (the rings it carries), its scripted movements (slides, toboggans,
// elevators, trampolines, knock-backs, respawns) and the one table of contact rules through
// which every tagged object of the course reaches it. The class is split by concern:
// PlayerMovement.cpp (the frame, the finish and revive), PlayerMovementSize.cpp,
// PlayerMovementContacts.cpp and PlayerMovementTravel.cpp (floors, falls, slides, elevators).
// Steering itself is PlayerJoystickController's (player) or the navigation agent's (bots).
#include <string>
#include <vector>

#include "engine/anim/ease.h"
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/prefab.h"
#include "engine/core/ref.h"
#include "game/GameTags.h"

namespace eng {
class Animator;
class CapsuleCollider;
class NavMeshAgent;
class ParticleSystem;
class Rigidbody;
class SplineFollower;
}  // namespace eng
class BoostScript;
class BotScript;
class CamFollow;
class Collectables;
class ColorManager;
class Elevator;
class EndGame;
class FaceCam;
class PlatScript;
class PlayerColor;
class PlayerJoystickController;
class SlidingManager;
class SlidingScript;
class VertexPainter;
class WinOrDead;

class PlayerMovement : public eng::Component {
    ENG_COMPONENT(PlayerMovement)
public:
    // Layers the racer is tested against by number: contact with an object on the stop-tween
    // layer stops the racer's tweens, a bot knocked back (on the hit-back layer) that leaves a
    // floor starts the void-fall check.
    static constexpr int kStopTweenLayer = layers::kStopTween;
    static constexpr int kVoidCheckLayer = layers::kHitBack;
    // How far above its floor a slide's spline runs: the root rides the spline.
    static constexpr float kRailHang = 1.2f;

    // Size model.
    float _baseSize = 0.6f;
    float _maxSize = 2.15f;
    float _upscale = 0.075f;
    float _downscale = 0.021f;
    float _addSize = 0.0f;

    // State flags.
    bool _isPlayer = false, _start = false, reset = true, passed = false, zone = false;
    bool touched = false, jump = false, sliding = false, resize = false, backSlide = false;
    bool once = false, _stopslide = false, up = false, sky = false, _surfing = false;
    bool moveTobo = false, moveElevator = false, _exitelevator = false, _trampo = false;
    bool _endrail = false, _backIt = false, _onlyBack = false, fin = false, win = false;

    // Scene values.
    eng::Ref<eng::CapsuleCollider> capsuleHit;
    eng::Ref<eng::ParticleSystem> ps;
    eng::Ref<FaceCam> fc;
    const eng::Prefab* torusLost = nullptr;
    eng::Ease easeman = eng::Ease::OutBack;

    // Other fields.
    eng::Ref<eng::Transform> child;
    std::string _tagus;
    int _myLayer = 0;
    eng::Ref<eng::Rigidbody> _rb;
    eng::Ref<eng::CapsuleCollider> _capsule;
    eng::Ref<eng::SplineFollower> splineFollower;
    eng::Ref<VertexPainter> _vp;
    eng::Ref<eng::Animator> _mAnimator;
    eng::Ref<PlayerJoystickController> _pjs;
    eng::Ref<BotScript> _boSc;
    eng::Ref<eng::NavMeshAgent> _agent;
    eng::Ref<CamFollow> _cm;
    eng::Ref<PlayerColor> _playercolor;
    eng::Ref<PlayerColor> playerColor;
    eng::Color32 myOut{255, 255, 255, 255};
    eng::Ref<ColorManager> _colorManager;
    eng::Ref<Collectables> _collectables;
    eng::Ref<WinOrDead> _wod;
    eng::Ref<eng::Transform> _junk;
    eng::Ref<eng::Transform> lastPlat;
    eng::Ref<eng::Transform> _spawn;
    eng::Ref<PlatScript> platScr;
    eng::Ref<eng::Transform> _torusDaron;
    eng::Ref<BoostScript> boostScr;
    eng::Ref<SlidingManager> currentSlide;
    eng::Ref<SlidingManager> lastSlideManager;
    eng::Ref<eng::Transform> lostPlat;
    eng::Ref<eng::Transform> dest;
    eng::Ref<eng::Transform> constrain;
    eng::Ref<eng::Transform> _mur1, _mur2, _mur3, _mur4;
    eng::Ref<Elevator> _elevator;
    float _maxZdest = 0.0f;
    float _minHauteur = 0.0f;
    eng::Ref<eng::GameObject> _jumper;
    eng::Ref<eng::Transform> _ramp;
    eng::Ref<SlidingScript> _ss;
    eng::Ref<EndGame> _endgame;
    eng::Ref<eng::Transform> _myMult;
    glm::vec3 podiumpos{0.0f};
    eng::RoutineHandle DeadFall;
    std::vector<eng::Ref<eng::GameObject>> allEntered;
    int _countVibrate = 0;

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnCollisionEnter(eng::Collision& collision) override;
    void OnCollisionExit(eng::Collision& collision) override;
    void OnTriggerEnter(eng::Collider& other) override;
    void OnTriggerExit(eng::Collider& other) override;

    // Locomotion.
    void AssignColorDirectly(const std::string& who);
    void Gate(float howmuchos, bool multos, bool sub);
    void AddSizeBonus();
    void OnPlat(eng::Transform& isPlat);
    void YouVoid();
    eng::Routine CheckDead(float seconds);
    void TrampoToi(eng::Transform& destination);
    void FaceTarget(const glm::vec3& whereToGo);
    void GotoElevator(float maxZ);
    void ElevatorOver(eng::Transform* cons, Elevator* ele);
    void Stopele();
    void Still();
    void ConstrainThis();
    void Freeze(bool freeze);
    void BarLimit();
    void ChangeHauteur() { _minHauteur = -0.83f; }
    void StayFly();

    // Contacts.
    void ProcessCollision(eng::GameObject& other, bool isEnter, bool isCollision);
    void HitBack(const std::string& hitBackName);
    void StartRail();
    void EndRail();
    void YouFall();
    void Safe(bool youfall);
    void GetUp();
    void ReviveReward();
    void Revive();
    void EndGameBehav();
    void GetOnTop(const glm::vec3& podPos);
    void GetRankedPos(int i, EndGame& end, const glm::vec3& podPos);

    eng::Json Describe() const override;

private:
    void Enter(eng::GameObject& other, bool isCollision);
    void Leave(eng::GameObject& other, bool isCollision);
    void Forget(const eng::GameObject& other);
    bool InContact(const eng::GameObject& other) const;
    void JumpOntoSlide(eng::GameObject& trigger);
    void RideToboggan(eng::GameObject& toboggan);
    void WalkOffToboggan(eng::GameObject& toboggan);
    void Finish(eng::GameObject& finishTrigger);
    void LeaveBoostPad();
    // Contact reactions the rule table calls.
    void LeaveFloor();
    void MeetRacer(eng::GameObject& racer);
    void GrowByRing(eng::GameObject& ring, float step);
    void TakeRainbow();
    void LandOnTrampoline();
    void EnterRamp();
    void EnterElevator();
    void TakeKey(eng::GameObject& key);
    // A knock the player is in shakes the main camera's follow camera.
    void ShakeCamera(float strength);
    void KillRootTweens();
    void SetScale(float s);
    float Scale() const;
    void SetLayerOnRootAndBody(int layer);
    void SetSteering(bool on);
    void SetBrain(bool on);
    void SetAgent(bool on);
    void SetTrail(bool on);
    void SetAnimBool(const char* name, bool value);
    void SetAnimTrigger(const char* name);
    void StopFollowing();
    bool IsBot() const { return !_isPlayer && _boSc; }
};
