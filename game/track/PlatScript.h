#pragma once
// A platform of the course (the object tagged "Sol"): tells the racers and bots that land on
// it what belongs to it — its ring group, its slides, its pad — and where the stretch ends.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class MeshRenderer;
}
class BoostScript;
class SlidingManager;

class PlatScript : public eng::Component {
    ENG_COMPONENT(PlatScript)
public:
    // Scene values.
    eng::Ref<eng::Transform> torus;  // the platform's ring group
    eng::Ref<SlidingManager> slidMan;
    eng::Ref<SlidingManager> lastSlidMan;  // the manager of the stretch's last slides
    eng::Ref<eng::Transform> lastPlat;     // the stretch's last platform
    eng::Ref<BoostScript> boostScr;        // may be empty
    std::vector<eng::Ref<eng::MeshRenderer>> activateSomething;  // hidden at creation

    void Start() override;

    eng::Json Describe() const override;
};
