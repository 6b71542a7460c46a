#pragma once
// The bot brain: a few times a second it decides whether to go for one of its own rings or
// for its slide, keeping a target size that grows with the level and the battle rank. It also
// turns the bot towards its goal, stops and freezes it on request, walks it to the finish and
// makes it only chase rings while the player is down.
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "game/GameTags.h"

namespace eng {
class Animator;
class NavMeshAgent;
}  // namespace eng
class PlatScript;
class PlayerMovement;
class SlidingManager;

class BotScript : public eng::Component {
    ENG_COMPONENT(BotScript)
public:
    eng::Ref<PlatScript> platSc;
    eng::Ref<SlidingManager> slidingSearch;
    eng::Ref<eng::Transform> torusSearch;
    eng::Ref<eng::Transform> torusBackup;
    eng::Ref<eng::Transform> jumper;
    eng::Ref<eng::Transform> plat;
    bool goSlide = false;
    bool start = false;
    bool stop = false;
    float maxSpeed = 0.0f;
    float randomSize = 1.0f;
    // Set while the player is down after a fall, so the bots keep racing without it.
    bool fakeMovement = false;
    bool finish = false;
    eng::Ref<eng::Transform> whereToFinish;
    int rankDiffi = 0;

    eng::Ref<eng::NavMeshAgent> _agent;
    eng::Ref<eng::Transform> _circleFound;
    eng::Ref<eng::Transform> _rampFound;
    eng::Ref<eng::Transform> _whereToGo;
    eng::Ref<eng::Transform> _closestTorus;
    float _dist = 0.0f;
    int _diffi = 0;
    bool _youAreTooBad = false;
    bool _frozen = false;
    int _interval = 15;
    eng::Ref<eng::Transform> _junk;
    eng::Ref<eng::Animator> _mAnimator;
    float _prevSpeed = 1.0f;
    int _myNumber = 0;
    int _hisNumber = 0;
    eng::Ref<PlayerMovement> _pm;
    std::string _tagus;

    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnCollisionEnter(eng::Collision& collision) override;
    void OnCollisionStay(eng::Collision& collision) override;
    void OnCollisionExit(eng::Collision& collision) override;
    void OnTriggerEnter(eng::Collider& other) override;

    void WhatToDo();
    eng::Transform* SearchCircle();
    eng::Transform* FindRandom();
    eng::Transform* FindClosest();
    void SearchRamp();
    void SetDestination(const glm::vec3& target);
    void RandomWhenRail();
    void StopMovingBot(bool state, bool freeze);
    void ChangeMyTorus(const std::string& who);
    void ChangeBotLevel(bool god) { rankDiffi = god ? 5 : 0; }
    void AssignBot(eng::GameObject& floor);

    eng::Json Describe() const override;

private:
    void TurnTowards(const glm::vec3& point);
    void GoFor(eng::Transform& ring, bool enableAgent);
    void SetAgentOn(bool on);
    std::string RingTag() const { return std::string(tags::kRingPrefix) + _tagus; }
};
