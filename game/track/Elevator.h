#pragma once
// An elevator between two platforms 8 units apart. It lifts one racer at a time: a racer that
// touches it while it is free becomes its rider, walks to the stop point in the cabin and is
// lifted between closed doors; the cabin comes back down when the rider walks out at the
// top. A racer that touches it while it is busy waits at the bottom and rides next. The cabin
// takes on each rider's trail colour.
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class BoxCollider;
class MeshRenderer;
}  // namespace eng
class ColorManager;
class PlayerColor;
class PlayerMovement;

class Elevator : public eng::Component {
    ENG_COMPONENT(Elevator)
public:
    static constexpr float kDoorClosed = 2.2f;  // x-scale of a closed door (0 is open)
    static constexpr float kDoorSeconds = 0.4f;
    static constexpr float kRise = 8.0f;  // the cabin's local height at the top
    static constexpr float kTravelSeconds = 3.0f;
    static constexpr float kPaintSeconds = 1.0f;

    // Scene values.
    eng::Ref<eng::Transform> doorFront;  // entry
    eng::Ref<eng::Transform> doorBack;   // exit
    eng::Ref<eng::Transform> elevate;    // the cabin: local height 0 down, 8 up
    eng::Ref<eng::Transform> stop;       // where the rider walks to
    eng::Ref<eng::Transform> constrain;  // cabin walls: 0, 1 sides, 2 back, 3 front
    eng::Ref<eng::GameObject> block;     // barrier, open only while a racer is inside
    eng::Ref<eng::GameObject> destination;
    std::vector<eng::Ref<eng::MeshRenderer>> colorize;

    eng::Ref<PlayerColor> playerColor;  // the rider's
    eng::Ref<eng::BoxCollider> _box;    // child 0's box: off while the cabin goes down
    std::string _checkWho;              // the rider's tag, empty while free
    eng::Ref<PlayerMovement> _pm;
    eng::Ref<eng::Transform> _nextman;
    eng::Ref<PlayerMovement> _pmnext;
    bool _wait = false;
    eng::Color32 _outl{255, 255, 255, 255};
    eng::Ref<ColorManager> _colorManager;

    void Start() override;
    void Update() override;
    void OnCollisionEnter(eng::Collision& collision) override;

    // The cabin's trigger (its ElevatorTrigger hands the contacts over).
    void CabinEnter(eng::Collider& other);
    void CabinExit(eng::Collider& other);

    void Startele();
    void AssignColorDirectly(const std::string& who);
    bool CabinDown() const;

    eng::Json Describe() const override;

private:
    void SetDoor(eng::Transform* door, float xScale, bool animate);
    bool _sent = false;  // the rider has been sent to the stop point
};
