/*
 * Runs a one-rider lift as a cycle driven by contacts and tweens. A collision records the rider,
 * Update sends it in once the cabin is down, and CabinEnter hands it the cabin walls. Startele
 * then raises the cabin, and CabinExit frees the elevator and brings it back. _checkWho holds the
 * rider's tag from first contact until it walks out, and _wait tells Update that someone still
 * needs attention.
 */
#include "game/track/Elevator.h"

#include "engine/anim/tween_system.h"
#include "engine/core/engine.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collision.h"
#include "engine/render/mesh_renderer.h"
#include "game/flow/GameManager.h"
#include "game/racers/PlayerMovement.h"
#include "game/racers/RacerId.h"
#include "game/rings/ColorManager.h"
#include "game/rings/PlayerColor.h"

void Elevator::Start() {
    _colorManager = GameManager::ColorManager;
    _checkWho.clear();
    _wait = false;
    _sent = false;
    eng::GameObject* first = gameObject().Child(0);
    _box.Reset(first ? first->GetComponent<eng::BoxCollider>() : nullptr);
    if (block) block->SetActive(true);
    if (destination) destination->SetActive(false);
    // The entry starts open and the exit closed, matching a cabin that waits at the bottom.
    SetDoor(doorFront.get(), 0.0f, false);
    if (doorBack && doorFront) {
        const glm::vec3 front = doorFront->LocalScale();
        // Only height and depth come from the front door, whose x-scale has just been set to 0.
        doorBack->SetLocalScale({kDoorClosed, front.y, front.z});
    }
}

// The exact comparison works because the descent tween ends on 0; at any height in between nobody
// boards. Without a cabin this stays false, so no rider is sent.
bool Elevator::CabinDown() const { return elevate && elevate->LocalPosition().y == 0.0f; }

void Elevator::SetDoor(eng::Transform* door, float xScale, bool animate) {
    if (!door) return;
    if (animate) {
        eng::Tweens(engine())
            .Scale(*door, eng::Axis::X, xScale, kDoorSeconds)
            .SetEase(eng::Ease::Linear);
    } else {
        glm::vec3 s = door->LocalScale();
        s.x = xScale;
        door->SetLocalScale(s);
    }
}

void Elevator::OnCollisionEnter(eng::Collision& collision) {
    eng::GameObject& racer = collision.gameObject();
    const std::string tag = racer.tag();
    if (!racers::IsRacerTag(tag)) return;
    auto* pm = racer.GetComponent<PlayerMovement>();
    if (!pm) return;
    // An empty tag means the elevator is free. Further contacts by the current rider match neither
    // branch and change nothing.
    if (_checkWho.empty()) {
        _checkWho = tag;
        _pm.Reset(pm);
        _sent = false;
        pm->Still();
        _wait = true;
    } else if (tag != _checkWho) {
        // Only one racer is remembered for the next trip; a later one takes its place.
        _nextman.Reset(&racer.transform());
        _pmnext.Reset(pm);
        pm->Still();
        _wait = true;
    }
}

void Elevator::Update() {
    // The flag stays set while the cabin is away, so a request made during a trip is picked up
    // when the cabin lands.
    if (!_wait || !CabinDown()) return;
    // The waiting racer boards once the elevator is free again. Taking it on while the rider
    // is still boarding would leave one of the two standing at the bottom for good.
    if (_checkWho.empty() && _nextman && _pmnext) {
        _checkWho = _nextman->gameObject().tag();
        _pm = _pmnext;
        _nextman = nullptr;
        _pmnext = nullptr;
        _sent = false;
    }
    if (!_checkWho.empty() && !_sent) {
        // Set first so that the rider is sent and the cabin painted once per trip, even if Update
        // keeps running for a waiting racer.
        _sent = true;
        if (_pm && stop) _pm->GotoElevator(stop->Position().z);
        AssignColorDirectly(_checkWho);
    }
    // With the rider sent, only a waiting racer gives Update more to do.
    _wait = static_cast<bool>(_nextman);
}

void Elevator::CabinEnter(eng::Collider& other) {
    if (!racers::IsRacerTag(other.gameObject().tag())) return;
    auto* pm = other.gameObject().GetComponent<PlayerMovement>();
    if (!pm) return;
    // The barrier opens for whichever racer enters, and closes again when the rider leaves.
    if (block) block->SetActive(false);
    pm->ElevatorOver(constrain.get(), this);
}

void Elevator::CabinExit(eng::Collider& other) {
    // Only the rider's own exit ends the trip; another racer leaving the trigger must not send the
    // cabin down.
    if (_checkWho.empty() || other.gameObject().tag() != _checkWho) return;
    _checkWho.clear();
    if (auto* pm = other.gameObject().GetComponent<PlayerMovement>()) pm->Stopele();
    if (block) block->SetActive(true);
    // The box stays off for the whole descent and comes back on landing, when the front door also
    // opens.
    if (_box) _box->SetEnabled(false);
    SetDoor(doorBack.get(), kDoorClosed, true);
    if (!elevate) return;
    eng::Tweens(engine())
        .LocalMove(*elevate, eng::Axis::Y, 0.0f, kTravelSeconds)
        .SetEase(eng::Ease::Linear)
        .OnComplete([self = eng::Ref<Elevator>(this)] {
            // The elevator may be destroyed during the three seconds of travel, so the callback
            // holds a reference and tests it.
            if (!self) return;
            self->SetDoor(self->doorFront.get(), 0.0f, true);
            if (self->_box) self->_box->SetEnabled(true);
        });
}

// Closes the entry and lifts the cabin from 0 to 8. The exit opens only on arrival, and the second
// ElevatorOver call passes no walls, unlike the one made on entering.
void Elevator::Startele() {
    SetDoor(doorFront.get(), kDoorClosed, true);
    if (!elevate) return;
    eng::Tweens(engine())
        .LocalMove(*elevate, eng::Axis::Y, kRise, kTravelSeconds)
        .SetEase(eng::Ease::Linear)
        .OnComplete([self = eng::Ref<Elevator>(this)] {
            if (!self) return;
            self->SetDoor(self->doorBack.get(), 0.0f, true);
            if (self->_pm) self->_pm->ElevatorOver(nullptr, self.get());
        });
}

void Elevator::AssignColorDirectly(const std::string& who) {
    // Looked up again here in case the manager was not yet available in Start.
    if (!_colorManager) _colorManager = GameManager::ColorManager;
    if (ColorManager* cm = _colorManager.get()) {
        // An unknown tag leaves playerColor as it was, so the cabin keeps the previous rider's
        // colour source.
        if (const racers::RacerInfo* racer = racers::FindByTag(who))
            playerColor = cm->Of(racer->id);
    }
    if (!playerColor) return;
    _outl = PlayerColor::TrailColor(playerColor->color, playerColor->newcolors);
    for (const auto& ref : colorize) {
        eng::MeshRenderer* r = ref.get();
        if (!r) continue;
        eng::Material& m = r->material();
        // The material is captured by reference and must outlive the tween, which is bound to its
        // renderer.
        eng::Tweens(engine()).TweenColor(
            eng::TweenTarget(*r), [&m] { return m.color(); },
            [&m](const glm::vec4& c) { m.SetColor(c); }, _outl.ToFloat(), kPaintSeconds);
    }
}

eng::Json Elevator::Describe() const {
    auto name = [](const auto& ref) {
        return ref ? eng::Json(ref->gameObject().name()) : eng::Json(nullptr);
    };
    return {{"_checkWho", _checkWho},
            {"_pm", name(_pm)},
            {"_nextman", name(_nextman)},
            {"_wait", _wait},
            {"cabinHeight", elevate ? elevate->LocalPosition().y : 0.0f},
            {"_outl", eng::ToJson(_outl)},
            {"blockShown", block && block->ActiveSelf()}};
}
