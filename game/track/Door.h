#pragma once
// A pair of swing doors across the course: the player running through swings both leaves
// open for good (bots leave them shut). The finish sequence paints the finish door.
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class MeshRenderer;
}

class Door : public eng::Component {
    ENG_COMPONENT(Door)
public:
    static constexpr float kSwingSeconds = 0.3f;

    // Scene values.
    eng::Ref<eng::Transform> doorL, doorR;
    eng::Ref<eng::MeshRenderer> paintL, paintR;
    bool _once = true;  // not opened yet

    void OnTriggerEnter(eng::Collider& other) override;
    void PaintIt(eng::Color32 colorus);

    eng::Json Describe() const override { return {{"_once", _once}}; }
};
