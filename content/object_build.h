#pragma once
// Two small steps every builder of course pieces takes: a named child at a local position,
// and a box collider on an object.
#include <string>

#include <glm/glm.hpp>

#include "engine/core/game_object.h"
#include "engine/physics/box_collider.h"

namespace content {

inline eng::GameObject& Child(eng::GameObject& parent, const std::string& name, glm::vec3 at) {
    auto& o = parent.AddChild(name);
    o.transform().SetLocalPosition(at);
    return o;
}

inline void Box(eng::GameObject& o, glm::vec3 center, glm::vec3 size, bool trigger) {
    auto& box = o.AddComponent<eng::BoxCollider>();
    box.center = center;
    box.size = size;
    box.isTrigger = trigger;
}

}  // namespace content
