#pragma once
// A dropped ring: flung up when spawned, takeable by any racer once it has touched a floor,
// burst by a no-go zone.
#include <string>

#include "engine/core/component.h"
#include "engine/core/prefab.h"
#include "engine/core/ref.h"
#include "game/GameTags.h"

namespace eng {
class MeshRenderer;
class Rigidbody;
}  // namespace eng

class TorusLostScript : public eng::Component {
    ENG_COMPONENT(TorusLostScript)
public:
    const eng::Prefab* splashy = nullptr;
    eng::Ref<eng::MeshRenderer> _mesh;
    eng::Ref<eng::Rigidbody> _rb;
    float _maxsizus = 0.0f;
    eng::Ref<eng::Transform> _junk;
    int _myLayer = 0;
    std::string _tagus{tags::kCircleLost};

    void Awake() override;
    void OnEnable() override;
    void OnCollisionEnter(eng::Collision& collision) override;
    void OnTriggerEnter(eng::Collider& other) override;
    void OnTriggerStay(eng::Collider& other) override;

    eng::Json Describe() const override;

private:
    void Burst();
    bool gone_ = false;  // burst this life: later contacts of the same step are ignored
};
