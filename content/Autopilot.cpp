#include "content/Autopilot.h"

#include <limits>

#include "engine/core/engine.h"
#include "game/flow/GameManager.h"
#include "game/racers/PlayerJoystickController.h"
#include "game/racers/PlayerMovement.h"
#include "game/track/PlatScript.h"
#include "game/track/SlidingManager.h"
#include "game/track/SlidingScript.h"

namespace content {
namespace {

// The entrance farthest along the manager's children: with three or more slides the bots take
// the first three, so the last one is the player's when there are four; otherwise any.
eng::Transform* FreeEntrance(const SlidingManager& manager) {
    eng::Transform* best = nullptr;
    for (eng::Transform* slide : manager.transform().Children()) {
        auto* script = slide->gameObject().GetComponent<SlidingScript>();
        if (script && script->jumper && script->jumper->ActiveInHierarchy()) best = &script->jumper->transform();
    }
    return best;
}

}  // namespace

void Autopilot::Update() {
    eng::Input& input = engine().input();
    auto* pm = GetComponent<PlayerMovement>();
    if (!GameManager::Start || !pm) return;
    // In the air, on a slide or knocked over (steering off) the joystick does nothing useful.
    auto* steering = GetComponent<PlayerJoystickController>();
    if (pm->jump || pm->sliding || pm->backSlide || pm->_endrail || pm->_trampo || pm->_surfing ||
        pm->moveElevator || !steering || !steering->enabled() || !pm->platScr) {
        input.SetJoystick({0.0f, 0.0f});
        return;
    }
    const glm::vec3 here = transform().Position();
    eng::Transform* goal = nullptr;
    if (transform().LocalScale().x < targetSize && pm->platScr->torus) {
        float nearest = std::numeric_limits<float>::max();
        for (eng::Transform* ring : pm->platScr->torus->Children()) {
            if (!ring->gameObject().CompareTag("CirclePlayer") || ring->LocalScale().x < 0.5f) continue;
            const float d = glm::distance(ring->Position(), here);
            if (d < nearest) {
                nearest = d;
                goal = ring;
            }
        }
    }
    if (!goal && pm->platScr->slidMan) goal = FreeEntrance(*pm->platScr->slidMan);
    if (!goal) {
        input.SetJoystick({0.0f, 1.0f});  // nothing known yet: forward along the course
        return;
    }
    glm::vec2 d(goal->Position().x - here.x, goal->Position().z - here.z);
    const float length = glm::length(d);
    input.SetJoystick(length > 1e-3f ? d / length : glm::vec2(0.0f, 1.0f));
}

}  // namespace content
