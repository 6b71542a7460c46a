#include "content/finish_prefab.h"

#include <algorithm>
#include <array>
#include <string>

#include "content/object_build.h"
#include "content/track_prefabs.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/box_collider.h"
#include "game/outcome/EndGame.h"

namespace content {
void BuildFinish(eng::GameObject& root, const CourseFinish& f) {
    auto& finish = Child(root, "Finish", f.at);
    auto& trigger = Child(finish, "FinishTrigger", {0.0f, 0.0f, f.trigger.z / 2.0f});
    trigger.SetTag("Finish");
    Box(trigger, {0.0f, f.trigger.y / 2.0f, 0.0f}, f.trigger, true);
    auto& floor = Child(finish, "FinishFloor", {0.0f, 0.0f, f.floor.z / 2.0f});
    floor.SetTag("Sol2");
    Box(floor, {0.0f, -f.floor.y / 2.0f, 0.0f}, f.floor, false);

    // The podium past the landing, facing the camera (-z): first place in the middle.
    const float podZ = std::min(f.trigger.z + 2.0f, f.floor.z - 2.0f);
    auto& pod = Child(finish, "pod", {0.0f, 0.0f, podZ});
    const std::array<std::pair<float, float>, 3> steps{{{0.0f, 1.2f}, {-2.2f, 0.8f}, {2.2f, 0.5f}}};
    for (std::size_t k = 0; k < steps.size(); ++k) {
        const auto [x, top] = steps[k];
        auto& step = Child(pod, "podMesh" + std::to_string(k), {x, top / 2.0f, 0.0f});
        Box(step, {0.0f, 0.0f, 0.0f}, {2.0f, top, 2.0f}, false);
        auto& spot = Child(pod, "rank" + std::to_string(k + 1), {x, top + 1.39f, 0.0f});
        spot.transform().SetLocalEulerAngles({0.0f, 180.0f, 0.0f});
    }

    auto& door = Child(finish, "door", {0.0f, 0.0f, f.doorZ});
    BuildFinishDoor(door, std::max(f.trigger.x, 4.0f) + 2.0f, 6.0f);

    // The end bar is only in force outside the podium layout: kept, hidden.
    auto& plat = Child(finish, "plat", {0.0f, 0.0f, f.floor.z + 2.0f});
    auto& group = Child(plat, "multGroup", {0.0f, 0.0f, 0.0f});
    BuildMultiplierBlocks(group, f.blocks);
    plat.SetActive(false);

    finish.AddComponent<EndGame>();
}

}  // namespace content
