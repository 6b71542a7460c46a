/*
 * Drives a bot by giving its navigation agent one destination at a time. Touching a floor supplies
 * the platform, its rings and its slide manager through AssignBot; Update then calls WhatToDo at
 * intervals, which weighs the body's scale against randomSize and picks a ring or a ramp.
 * _circleFound, _rampFound and _whereToGo carry that choice from frame to frame, and contacts with
 * triggers clear the first two. SetDestination is the gate all targets pass through, and it
 * switches the agent off when the bot is stopped or has no platform.
 */
#include "game/bots/BotScript.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "game/battle/Battle.h"
#include "game/flow/GameManager.h"
#include "game/flow/Level.h"
#include "game/racers/PlayerMovement.h"
#include "game/racers/RacerId.h"
#include "game/rings/TorusScript.h"
#include "game/track/PlatScript.h"
#include "game/track/SlidingManager.h"
#include "game/track/SlidingScript.h"

namespace {

// The slide a bot heads for when it searches ramps by position, by racer number: the third
// bot takes the manager's fourth slide.
constexpr int kRampSlide[] = {-1, 0, 1, 3};

// The racer number of one of the four racers of a race, or `otherwise`.
int RacerNumber(const std::string& tag, int otherwise) {
    return racers::IsRacerTag(tag) ? racers::NumberOf(tag, otherwise) : otherwise;
}

}  // namespace

void BotScript::Start() {
    fakeMovement = finish = start = stop = false;
    _pm.Reset(GetComponent<PlayerMovement>());
    eng::GameObject* body = gameObject().Child(0);
    _mAnimator.Reset(body ? body->GetComponent<eng::Animator>() : nullptr);
    if (_mAnimator) _prevSpeed = _mAnimator->speed;
    _agent.Reset(GetComponent<eng::NavMeshAgent>());
    _tagus = gameObject().tag();
    // "From _interval - 3 to _interval + 2", both ends included: 12 to 17 by default.
    _interval = random().Range(_interval - 3, _interval + 3);
    // Update takes the frame count modulo this value, so zero must not get through.
    if (_interval < 1) _interval = 1;
    _diffi = GameManager::Difficulty;
    const int level = GameManager::Lvl ? GameManager::Lvl->level : 1;
    // The scale to reach before leaving for a slide: below normal size on level 1, which is also
    // assumed when no level is set, and above it later.
    randomSize = level <= 1 ? random().Range(0.85f, 0.95f) : random().Range(1.05f, 1.35f);
    if (_agent) _agent->speed = 4.7f;
    _youAreTooBad = true;
    maxSpeed = 6.0f;
    _myNumber = RacerNumber(_tagus, 0);
    _junk = GameManager::Junk;
}

void BotScript::Update() {
    if (!start) {
        // Read again every frame until the race starts, so a rank list filled late still counts.
        // The size check covers lists with no entry for this racer.
        const auto& ranks = Battle::BattleRank;
        if (!ranks.empty() && _myNumber < static_cast<int>(ranks.size())) {
            rankDiffi = ranks[static_cast<std::size_t>(_myNumber)];
        }
        start = GameManager::Start;
    }
    if (stop || !start) {
        // A frozen bot keeps its animator parameter, so the held pose does not change to the idle
        // one.
        if (!_frozen && _mAnimator) _mAnimator->SetBool("start", false);
        return;
    }
    // An interval of 15 at 60 frames a second gives four decisions a second. Bots that drew the
    // same interval decide on the same frames.
    if (engine().time().FrameCount() % _interval == 0 && !fakeMovement && !finish) WhatToDo();
    if (fakeMovement) {
        // A ring whose tag has changed is no longer this bot's, so it is dropped and another is
        // sought.
        if (_circleFound && _circleFound->gameObject().tag() != RingTag()) _circleFound = nullptr;
        if (!_circleFound) _circleFound.Reset(SearchCircle());
        if (_circleFound) GoFor(*_circleFound, true);
    }
    if (finish && whereToFinish) {
        SetAgentOn(true);
        const glm::vec3 f = whereToFinish->Position();
        // Keeps the bot's own x, so it runs straight down the course instead of converging on the
        // finish point.
        SetDestination({transform().Position().x, f.y, f.z});
        TurnTowards(f);
    }
    // Done every frame, not just on decisions, so the turn stays smooth between them.
    if (_whereToGo && !finish) TurnTowards(_whereToGo->Position());
    if (_mAnimator) _mAnimator->SetBool("start", true);
}

void BotScript::GoFor(eng::Transform& ring, bool enableAgent) {
    _dist = 0.0f;
    if (enableAgent) SetAgentOn(true);
    // Set before the destination is accepted, so the bot turns to face the ring even if
    // SetDestination refuses the target.
    _whereToGo.Reset(&ring);
    SetDestination(ring.Position());
}

void BotScript::WhatToDo() {
    if (stop) {
        _circleFound = nullptr;
        _rampFound = nullptr;
        goSlide = false;
        return;
    }
    // Handled once for each plat assigned, because plat is cleared here. The lower _diffi, and for
    // ranks up to 2 the smaller target size, make the bot leave sooner and choose rings less
    // carefully.
    if (plat && _youAreTooBad) {
        if (rankDiffi <= 2) randomSize = random().Range(0.85f, 0.95f);
        _diffi = 0;
        plat = nullptr;
    }
    const float size = transform().LocalScale().x;
    // The three blocks are meant to fall through. At scale 0.8 with a target of 0.9 and no ring
    // left, this one sets goSlide, the second searches once more in vain, and the third sends the
    // bot to a ramp in the same call.
    if (size < randomSize && !goSlide) {
        if (_circleFound && _circleFound->gameObject().tag() != RingTag()) _circleFound = nullptr;
        if (!_circleFound) _circleFound.Reset(SearchCircle());
        if (_circleFound) {
            GoFor(*_circleFound, false);
        } else {
            goSlide = true;
        }
    }
    // A ring that turns up while a small bot is heading for the slide calls the trip off.
    if (size < randomSize && goSlide) {
        if (!_circleFound) _circleFound.Reset(SearchCircle());
        if (_circleFound) {
            goSlide = false;
            GoFor(*_circleFound, true);
        }
    }
    if (size >= randomSize || goSlide) {
        SearchRamp();
        if (_rampFound) {
            SetAgentOn(true);
            _whereToGo = _rampFound;
            SetDestination(_rampFound->Position());
        }
    }
}

eng::Transform* BotScript::SearchCircle() {
    // Higher difficulty or rank picks the nearest ring; otherwise the first in child order is
    // taken, however far away it is.
    return (_diffi > 3 || rankDiffi > 1) ? FindClosest() : FindRandom();
}

eng::Transform* BotScript::FindRandom() {
    if (!torusSearch) return nullptr;
    for (eng::Transform* child : torusSearch->Children()) {
        if (child->gameObject().tag() == RingTag()) return child;
    }
    return nullptr;
}

eng::Transform* BotScript::FindClosest() {
    _closestTorus = nullptr;
    _dist = 0.0f;
    if (!torusSearch) return nullptr;
    const glm::vec3 here = transform().Position();
    for (eng::Transform* child : torusSearch->Children()) {
        if (child->gameObject().tag() != RingTag()) continue;
        const float d = glm::distance(child->Position(), here);
        // The first match is taken whatever its distance, so the starting _dist of 0 is never
        // compared with a real one.
        if (!_closestTorus || d < _dist) {
            _closestTorus.Reset(child);
            _dist = d;
        }
    }
    return _closestTorus.get();
}

void BotScript::SearchRamp() {
    // On a platform the slide manager chooses. Without one the racer number picks a fixed slide; a
    // tag that is no racer's gives number 0, whose entry of -1 means no ramp.
    if (slidingSearch && !jumper) {
        if (torusSearch) {
            _rampFound.Reset(slidingSearch->WhichSlide2(_tagus));
        } else {
            const int number = RacerNumber(_tagus, 0);
            const int index = kRampSlide[number];
            eng::GameObject* slide =
                index >= 0 ? slidingSearch->gameObject().Child(index) : nullptr;
            // A manager with fewer slides than the bot's index gives no ramp.
            auto* script = slide ? slide->GetComponent<SlidingScript>() : nullptr;
            _rampFound.Reset(script && script->jumper ? &script->jumper->transform() : nullptr);
        }
    }
    // A jumper that has been set overrides both ways of searching.
    if (jumper) _rampFound = jumper;
}

void BotScript::SetDestination(const glm::vec3& target) {
    // Leaving a floor clears torusSearch, so a bot in the air has its agent switched off at the
    // next call.
    if (stop || !torusSearch) {
        SetAgentOn(false);
        return;
    }
    if (!_circleFound && !_rampFound) return;
    SetAgentOn(true);
    if (!_agent) return;
    // Off the mesh the agent is switched off again and the target dropped; a later decision tries
    // anew.
    if (!_agent->isOnNavMesh()) {
        SetAgentOn(false);
        return;
    }
    _agent->SetDestination(target);
}

void BotScript::RandomWhenRail() {
    // Later lines overwrite earlier ones, so the highest rank reached decides. Rank 0 redraws
    // within its present band, rank 2 ends with 1.3 to 2.0, and rank 5 with 1.9 to 2.0.
    randomSize = randomSize > 1.0f ? random().Range(1.05f, 1.35f) : random().Range(0.85f, 0.95f);
    if (rankDiffi >= 1) randomSize = random().Range(1.2f, 1.5f);
    if (rankDiffi >= 2) randomSize = random().Range(1.3f, 2.0f);
    if (rankDiffi >= 5) randomSize = random().Range(1.9f, 2.0f);
}

void BotScript::TurnTowards(const glm::vec3& point) {
    glm::vec3 d = point - transform().Position();
    // Normalizing a zero vector would put NaN into the rotation.
    if (glm::dot(d, d) < 1e-12f) return;
    d = glm::normalize(d);
    // Dropping the height keeps the bot upright. A point straight above or below then leaves no
    // direction, hence the second check.
    d.y = 0.0f;
    if (glm::dot(d, d) < 1e-12f) return;
    // Closes about 7 percent of the turn per frame at 60 frames a second. The clamp stops a frame
    // longer than a quarter second from overshooting.
    const float t = std::clamp(time().DeltaTime() * 4.0f, 0.0f, 1.0f);
    transform().SetRotation(glm::slerp(transform().Rotation(), eng::LookRotation(d), t));
}

void BotScript::StopMovingBot(bool state, bool freeze) {
    // Clearing stop does not switch the agent back on; the next accepted destination does.
    stop = state;
    if (state) SetAgentOn(false);
    // A repeated freeze must not get past this line: it would save the speed of 0 as _prevSpeed,
    // and unfreezing would leave the animation standing.
    if (freeze == _frozen) return;
    _frozen = freeze;
    if (_pm) _pm->Freeze(freeze);
    if (!_mAnimator) return;
    if (freeze) {
        _prevSpeed = _mAnimator->speed;
        _mAnimator->speed = 0.0f;
    } else {
        _mAnimator->speed = _prevSpeed;
    }
}

void BotScript::ChangeMyTorus(const std::string& who) {
    // The backup is used because torusSearch is cleared when the bot leaves the floor, while this
    // keeps the last platform's rings.
    if (!torusBackup) return;
    // A tag that is no racer's leaves the previous number in place.
    _hisNumber = RacerNumber(who, _hisNumber);
    const std::string mine = RingTag();
    // The loop runs over its own list, so it holds even if the calls below move rings to another
    // parent.
    const std::vector<eng::Transform*> rings = torusBackup->Children();
    for (eng::Transform* t : rings) {
        auto* ring = t->gameObject().GetComponent<TorusScript>();
        if (!ring || t->gameObject().tag() != mine) continue;
        ring->ThisIsDead(_myNumber, _hisNumber);
        ring->WantMore(_hisNumber);
        ring->HereDirect();
    }
    // Rings in the junk are only told of the change; they get neither of the other two calls.
    if (_junk) {
        for (eng::Transform* t : _junk->Children()) {
            auto* ring = t->gameObject().GetComponent<TorusScript>();
            if (ring && t->gameObject().tag() == mine) ring->ThisIsDead(_myNumber, _hisNumber);
        }
    }
}

void BotScript::AssignBot(eng::GameObject& floor) {
    if (finish) return;
    auto* platform = floor.GetComponent<PlatScript>();
    if (!platform) return;  // a floor that is no platform: nothing to bind to
    platSc.Reset(platform);
    slidingSearch = platform->slidMan;
    torusSearch = platform->torus;
    torusBackup = platform->torus;
}

void BotScript::OnCollisionEnter(eng::Collision& collision) {
    // The first floor touched stays bound until an exit, so overlapping a second one does not
    // switch platforms.
    if (collision.gameObject().CompareTag(tags::kSol) && !platSc) AssignBot(collision.gameObject());
}

// Binds again when leaving one floor has cleared the platform while the bot still stands on
// another.
void BotScript::OnCollisionStay(eng::Collision& collision) { OnCollisionEnter(collision); }

void BotScript::OnCollisionExit(eng::Collision& collision) {
    if (!collision.gameObject().CompareTag(tags::kSol)) return;
    platSc = nullptr;
    slidingSearch = nullptr;
    torusSearch = nullptr;
}

void BotScript::OnTriggerEnter(eng::Collider& other) {
    const std::string& tag = other.gameObject().tag();
    // Touching any ring of its own ends the current chase, even if it was not the one aimed for.
    if (tag == RingTag()) _circleFound = nullptr;
    if (tag == tags::kActivatePlat2) {
        _circleFound = nullptr;
        _rampFound = nullptr;
    }
    // With the slide reached, the next decision goes by size again.
    if (tag == tags::kJump) goSlide = false;
}

void BotScript::OnDisable() { SetAgentOn(false); }

void BotScript::SetAgentOn(bool on) {
    if (_agent) _agent->SetEnabled(on);
}

eng::Json BotScript::Describe() const {
    auto name = [](const auto& ref) {
        return ref ? eng::Json(ref->gameObject().name()) : eng::Json(nullptr);
    };
    return {{"enabled", enabled()},
            {"fakeMovement", fakeMovement},
            {"stop", stop},
            {"_frozen", _frozen},
            {"goSlide", goSlide},
            {"finish", finish},
            {"start", start},
            {"randomSize", randomSize},
            {"rankDiffi", rankDiffi},
            {"_interval", _interval},
            {"_diffi", _diffi},
            {"_myNumber", _myNumber},
            {"platSc", name(platSc)},
            {"torusSearch", name(torusSearch)},
            {"_circleFound", name(_circleFound)},
            {"_rampFound", name(_rampFound)},
            {"_whereToGo", name(_whereToGo)},
            {"jumper", name(jumper)}};
}
