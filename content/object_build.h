#pragma once
// Small steps every builder of pieces takes: a named child at a local position, a box
// collider on an object, and a mesh dressed in a material.
#include <string>
#include <utility>

#include <glm/glm.hpp>

#include "engine/core/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"

namespace content {

inline eng::GameObject& Child(eng::GameObject& parent, const std::string& name, glm::vec3 at) {
    auto& o = parent.AddChild(name);
    o.transform().SetLocalPosition(at);
    return o;
}

inline eng::BoxCollider& Box(eng::GameObject& o, glm::vec3 center, glm::vec3 size, bool trigger) {
    auto& box = o.AddComponent<eng::BoxCollider>();
    box.center = center;
    box.size = size;
    box.isTrigger = trigger;
    return box;
}

inline eng::MeshRenderer& Dress(eng::GameObject& o, eng::SharedMesh mesh,
                                eng::SharedMaterial material) {
    o.AddComponent<eng::MeshFilter>(std::move(mesh));
    return o.AddComponent<eng::MeshRenderer>(std::move(material));
}

}  // namespace content
