#pragma once
// A slide off a platform. A racer runs into its entrance (tagged "Jump", two levels below this
// object), jumps onto the start of its spline over the ramp, slides along the spline and is
// thrown to the landing point `dest` on the next platform. The racer reads these fields when
// it jumps on; the slide itself places its ramp for its variant at creation and remembers the
// racer that took it.
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class MeshRenderer;
class Spline;
}  // namespace eng
class SlidingManager;

class SlidingScript : public eng::Component {
    ENG_COMPONENT(SlidingScript)
public:
    // The ramp's place for a variant, in the local space of the ramp's parent, and its tilt
    // about x in degrees.
    struct RampPlacement {
        glm::vec3 position{0.0f};
        float tilt = 0.0f;
    };
    static constexpr RampPlacement kSkyRamp{{0.0f, 4.25f, -5.73f}, -90.0f};
    static constexpr RampPlacement kUpRamp{{0.0f, 2.19f, -3.0f}, -17.5f};
    static constexpr RampPlacement kPlainRamp{{0.0f, 0.072f, -0.265f}, 11.0f};
    static constexpr RampPlacement kFrontRamp{{0.0f, 1.0f, 0.265f}, 0.0f};
    static constexpr float kDoorLift = 1.1f;
    static constexpr float kDoorSeconds = 0.5f;
    // The placement the flags give (front over up over sky); none for a last ramp, which keeps
    // its authored place.
    static std::optional<RampPlacement> RampFor(bool up, bool sky, bool front, bool lastRamp);

    // Scene values.
    eng::Ref<eng::Transform> ramp;
    eng::Ref<eng::GameObject> jumper;  // the entrance: slide -> holder -> entrance
    eng::Ref<eng::Spline> spline;
    eng::Ref<eng::Transform> dest;     // landing point; its renderer is hidden at creation
    eng::Ref<eng::Transform> destobo;  // a toboggan's landing point; likewise
    eng::Ref<eng::Transform> blockDoor;
    eng::Ref<eng::Transform> barUp, barFront;  // may be empty; hidden at creation
    eng::Ref<eng::GameObject> trampoGo, elevatorGo, toboGo;
    bool up = false, sky = false, front = false, lastRamp = false;
    bool trampo = false, elevator = false, tobo = false, podium = false;
    eng::Ref<eng::MeshRenderer> plat, mesh;

    bool used = false;  // a racer has taken this slide
    eng::Ref<eng::GameObject> _player;
    std::string chosenBy;  // the tag of the racer that took it
    eng::Ref<SlidingManager> _sm;

    // Creation: the variant flags and the scene values are read here, once the slide is built.
    void Awake() override;

    void ChosenOne(const std::string& name, eng::GameObject& go, bool fast);
    void ChosenOneEnd(const std::string& name, eng::GameObject& go, bool fast);
    void DoorElevate(bool elevate);

    eng::Json Describe() const override;

private:
    void PlaceRamp();
};
