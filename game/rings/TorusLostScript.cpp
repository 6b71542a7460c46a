/*
 * Runs one pooled life of a dropped ring, from launch to burst. The object's tag is the gate:
 * OnEnable clears it, contact with a floor sets it to _tagus, and OnTriggerEnter refuses takers
 * until then. Burst returns the object to the pool, and gone_ blocks a second burst until the next
 * OnEnable.
 */
#include "game/rings/TorusLostScript.h"

#include "engine/core/engine.h"
#include "engine/core/object_pool.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/haptics.h"
#include "engine/render/mesh_renderer.h"
#include "game/GameTags.h"
#include "game/flow/GameManager.h"
#include "game/racers/RacerId.h"

void TorusLostScript::Awake() {
    _mesh.Reset(GetComponent<eng::MeshRenderer>());
    _rb.Reset(GetComponent<eng::Rigidbody>());
    _maxsizus = GameManager::FullSizeMate;
    _junk = GameManager::Junk;
    _myLayer = gameObject().layer();
}

// A reused object still carries the state of its last life, so flag, mesh, layer and tag are put
// back before the launch.
void TorusLostScript::OnEnable() {
    gone_ = false;
    if (_mesh) _mesh->SetEnabled(true);
    gameObject().SetLayer(_myLayer);
    gameObject().SetTag(std::string(tags::kUntagged));
    auto side = [this] {
        // Each side push is 0.2 to 0.3 in either direction, never near zero, so the ring drifts
        // off its spot; the torque below scales it to 10 to 15.
        return random().Range(0, 2) == 1 ? random().Range(0.2f, 0.3f)
                                         : random().Range(-0.3f, -0.2f);
    };
    const float sb = side();
    const float sa = side();
    if (_rb) {
        _rb->AddForce({sb, 5.0f, sa}, eng::ForceMode::VelocityChange);
        _rb->AddTorque({50.0f * sb, 7.0f, 50.0f * sa}, eng::ForceMode::VelocityChange);
    }
}

void TorusLostScript::OnCollisionEnter(eng::Collision& collision) {
    if (collision.gameObject().CompareTag(tags::kSol)) gameObject().SetTag(_tagus);
}

void TorusLostScript::OnTriggerEnter(eng::Collider& other) {
    if (gone_) return;
    const std::string& tag = other.gameObject().tag();
    const bool taker = racers::IsRacerTag(tag) || tag == tags::kZone;
    if (!taker || !gameObject().CompareTag(_tagus)) return;
    // A taker at exactly full size is refused too.
    if (!(other.gameObject().transform().LocalScale().x < _maxsizus)) return;
    if (tag == tags::kPlayer) eng::Haptics::Medium();
    Burst();
}

// A zone bursts the ring here even before it has touched a floor, and whatever the zone's scale.
void TorusLostScript::OnTriggerStay(eng::Collider& other) {
    if (!gone_ && other.gameObject().CompareTag(tags::kZone)) Burst();
}

void TorusLostScript::Burst() {
    gone_ = true;
    if (_mesh) _mesh->SetEnabled(false);
    if (splashy) {
        eng::ObjectPool::Of(engine()).Spawn(*splashy,
                                            transform().Position() + glm::vec3(0.0f, 0.15f, 0.0f),
                                            glm::quat(1, 0, 0, 0), _junk.get());
    }
    eng::ObjectPool::Of(engine()).Despawn(gameObject());
}

eng::Json TorusLostScript::Describe() const {
    return {
        {"tag", gameObject().tag()}, {"meshOn", _mesh && _mesh->enabled()}, {"_myLayer", _myLayer}};
}
