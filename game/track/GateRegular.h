#pragma once
// A number gate: a floating panel labelled "+n", "-n" or "x2" that changes the size of the
// first racer to run through it, then sinks away (or is switched off at once).
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class MeshRenderer;
class TextMesh;
}  // namespace eng
class PlayerMovement;

class GateRegular : public eng::Component {
    ENG_COMPONENT(GateRegular)
public:
    static constexpr float kSinkDepth = 2.7f;
    static constexpr float kSinkSeconds = 1.2f;

    // Scene values.
    int randomize =
        0;  // 0: the kind is drawn; 1 or lower subtracts; 2..10 adds; 11 or more multiplies
    eng::Ref<eng::TextMesh> number;  // the label
    std::string redFont;             // a subtract gate's label font (by name)
    std::vector<eng::Ref<eng::MeshRenderer>> changeColorOb;  // painted red on a subtract gate
    bool hide = false;             // switched off at once after use instead of sinking
    eng::Ref<eng::GameObject> ps;  // burst, switched on where the gate was used

    bool _add = false, _sub = false, _mult = false;  // a multiply gate has _add and _mult
    std::string _character;
    int _howMuch = 0;
    bool _once = true;  // not used yet
    float _posY = 0.0f;
    eng::Color32 _redc{248, 76, 69, 255};
    eng::Ref<PlayerMovement> _pm;

    // Kind, number and label are fixed at creation: before the first physics step, so a racer
    // already standing in a freshly spawned gate meets a finished gate.
    void Awake() override;
    void OnTriggerEnter(eng::Collider& other) override;

    std::string Label() const { return _character + std::to_string(_howMuch); }

    eng::Json Describe() const override;
};
