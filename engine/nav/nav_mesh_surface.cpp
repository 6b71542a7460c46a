#include "engine/nav/nav_mesh_surface.h"

#include <optional>
#include <typeinfo>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/mesh_collider.h"

namespace eng {

NavMeshSurface::NavMeshSurface() = default;
NavMeshSurface::~NavMeshSurface() = default;

NavGeometry NavMeshSurface::Gather() const {
    NavGeometry geometry;
    // One walk over the objects finds both kinds: a course holds hundreds of objects, few of
    // them floors, and the walk (not the triangles) is what gathering costs. Both collider types
    // are final, so comparing the exact type is enough.
    std::vector<const MeshCollider*> meshes;
    for (const GameObject* object : engine().AllObjects()) {
        if (!object->ActiveInHierarchy()) continue;
        std::optional<bool> included;  // asked of the rule at most once per object
        for (const auto& component : object->Components()) {
            const std::type_info& type = typeid(*component);
            const bool box = type == typeid(BoxCollider);
            if (!box && type != typeid(MeshCollider)) continue;
            const auto& collider = static_cast<const Collider&>(*component);
            if (collider.IsDestroyed() || collider.isTrigger || !collider.enabled()) continue;
            if (!included) included = !include || include(*object);
            if (!*included) break;
            if (box) {
                const auto& b = static_cast<const BoxCollider&>(collider);
                geometry.AddBox(b.transform().LocalToWorld(), b.center, b.size);
            } else {
                meshes.push_back(&static_cast<const MeshCollider&>(collider));
            }
        }
    }
    // Boxes first, then meshes, each in creation order, so that equal scenes give equal input.
    for (const MeshCollider* mesh : meshes) {
        geometry.AddMesh(mesh->transform().LocalToWorld(), mesh->vertices, mesh->indices);
    }
    return geometry;
}

NavBuildSettings NavMeshSurface::Settings() const {
    NavBuildSettings s;
    s.agentRadius = agentRadius;
    s.agentHeight = agentHeight;
    s.maxClimb = maxClimb;
    s.maxSlope = maxSlope;
    s.cellSize = cellSize;
    s.minRegionArea = minRegionArea;
    return s;
}

void NavMeshSurface::BuildNavMesh() {
    NavGeometry geometry = Gather();
    const NavBuildSettings settings = Settings();
    if (built_ && geometry == input_ && settings == settings_) return;

    NavMeshBuilder::Result result = NavMeshBuilder::Build(geometry, settings);
    if (!result.error.empty()) {
        Log::Error("NavMeshSurface on '" + gameObject().name() + "': " + result.error);
    } else if (!result.mesh) {
        Log::Warning("NavMeshSurface on '" + gameObject().name() + "': nothing is walkable");
    }
    mesh_ = std::move(result.mesh);
    input_ = std::move(geometry);
    settings_ = settings;
    // A failed build is not remembered as done, so that the next request tries again.
    built_ = result.error.empty();
    Publish();
}

void NavMeshSurface::RemoveData() {
    if (!mesh_ && !built_) return;
    mesh_.reset();
    built_ = false;
    input_ = {};
    Publish();
}

void NavMeshSurface::Publish() {
    ++revision_;
    if (NavMeshWorld* world = NavMeshWorld::Find(engine())) world->Changed(*this);
}

int NavMeshSurface::IslandCount() const { return mesh_ ? mesh_->IslandCount() : 0; }

bool NavMeshSurface::IsOnNavMesh(glm::vec3 p, float maxDistance) const {
    return ClosestPoint(p, maxDistance).has_value();
}

std::optional<glm::vec3> NavMeshSurface::ClosestPoint(glm::vec3 p, float maxDistance) const {
    if (!mesh_) return std::nullopt;
    auto found = mesh_->Closest(p, maxDistance);
    if (!found) return std::nullopt;
    return found->point;
}

int NavMeshSurface::IslandOf(glm::vec3 p, float maxDistance) const {
    if (!mesh_) return -1;
    auto found = mesh_->Closest(p, maxDistance);
    return found ? mesh_->IslandOf(found->poly) : -1;
}

void NavMeshSurface::OnEnable() { NavMeshWorld::Of(engine()).Add(*this); }

void NavMeshSurface::OnDisable() {
    if (NavMeshWorld* world = NavMeshWorld::Find(engine())) world->Remove(*this);
}

Json NavMeshSurface::Describe() const {
    Json j = Json::object();
    j["hasData"] = HasData();
    j["islands"] = IslandCount();
    j["agentRadius"] = agentRadius;
    j["agentHeight"] = agentHeight;
    j["cellSize"] = cellSize;
    return j;
}

}  // namespace eng
