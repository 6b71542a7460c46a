/*
 * Sets a slide up from its variant flags and remembers who took it. Awake hides the landing
 * markers, places the ramp and looks for the manager on the parent object. ChosenOne later stores
 * the racer, and DoorElevate reads that racer to decide whether the door moves at all.
 */
#include "game/track/SlidingScript.h"

#include "engine/anim/tween_system.h"
#include "engine/core/engine.h"
#include "engine/render/mesh_renderer.h"
#include "game/GameTags.h"
#include "game/track/SlidingManager.h"

namespace {

void HideRenderer(eng::Transform* t) {
    if (!t) return;
    if (auto* r = t->gameObject().GetComponent<eng::MeshRenderer>()) r->SetEnabled(false);
}

}  // namespace

std::optional<SlidingScript::RampPlacement> SlidingScript::RampFor(bool up, bool sky, bool front,
                                                                   bool lastRamp) {
    // The same order as the placement itself: a later rule overrides an earlier one.
    std::optional<RampPlacement> p;
    if (sky) p = kSkyRamp;
    if (up) p = kUpRamp;
    // lastRamp blocks only this rule: alone it yields no placement, but together with up it still
    // yields kUpRamp.
    if (!up && !front && !sky && !lastRamp) p = kPlainRamp;
    if (front) p = kFrontRamp;
    return p;
}

void SlidingScript::Awake() {
    HideRenderer(dest.get());
    HideRenderer(destobo.get());
    PlaceRamp();
    eng::GameObject* parent = gameObject().Parent();
    _sm.Reset(parent ? parent->GetComponent<SlidingManager>() : nullptr);
    used = false;
}

void SlidingScript::PlaceRamp() {
    if (barUp) barUp->gameObject().SetActive(false);
    if (barFront) barFront->gameObject().SetActive(false);
    if (ramp) {
        if (const auto p = RampFor(up, sky, front, lastRamp)) {
            ramp->SetLocalPosition(p->position);
            // The angles are read first because only the tilt about x changes; y and z keep their
            // authored values.
            glm::vec3 angles = ramp->LocalEulerAngles();
            angles.x = p->tilt;
            ramp->SetLocalEulerAngles(angles);
        }
    }
    if (trampoGo) trampoGo->SetActive(trampo);
    // Unlike trampoGo, which follows its flag both ways, these two are only switched on: a false
    // flag leaves the object as authored.
    if (elevator && elevatorGo) elevatorGo->SetActive(true);
    if (tobo && toboGo) toboGo->SetActive(true);
}

void SlidingScript::ChosenOne(const std::string& name, eng::GameObject& go, bool /*fast*/) {
    _player.Reset(&go);
    chosenBy = name;
    used = true;
}

void SlidingScript::ChosenOneEnd(const std::string& /*name*/, eng::GameObject& go, bool /*fast*/) {
    // Only the racer is replaced; used and chosenBy stay as ChosenOne left them.
    _player.Reset(&go);
}

void SlidingScript::DoorElevate(bool elevate) {
    // Only a slide a bot has taken is shut; no racer yet, or the player, leaves it open.
    if (!blockDoor || !_player || _player->CompareTag(tags::kPlayer)) return;
    // The vector is an offset, not a target height: a raise by 1.1 is undone by a lowering by 1.1,
    // so calls belong in pairs.
    eng::Tweens(engine()).MoveBy(*blockDoor, {0.0f, elevate ? kDoorLift : -kDoorLift, 0.0f},
                                 kDoorSeconds);
}

eng::Json SlidingScript::Describe() const {
    return {
        {"used", used},     {"chosenBy", chosenBy},
        {"up", up},         {"sky", sky},
        {"front", front},   {"lastRamp", lastRamp},
        {"trampo", trampo}, {"elevator", elevator},
        {"tobo", tobo},     {"_player", _player ? eng::Json(_player->name()) : eng::Json(nullptr)}};
}
