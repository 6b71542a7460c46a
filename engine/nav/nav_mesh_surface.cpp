#include "engine/nav/nav_mesh_surface.h"

#include <algorithm>
#include <optional>
#include <typeinfo>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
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
    // The same input as the mesh made, or in the making on the worker: nothing to redo (and
    // nothing to wait for).
    if ((built_ || pending_.valid()) && geometry == input_ && settings == settings_) return;
    Settle();

    input_ = geometry;
    settings_ = settings;
    // An agent on the world would be told of the new mesh at once: it must have it at once.
    const NavMeshWorld* world = NavMeshWorld::Find(engine());
    const bool agentsWait =
        world && std::any_of(world->agents_.begin(), world->agents_.end(),
                             [](const Ref<NavMeshAgent>& agent) { return agent.get() != nullptr; });
    if (buildOnWorker && !agentsWait) {
        // The old mesh goes now, as it would with the build made at once: until the worker's
        // mesh is taken over, asking for it waits.
        mesh_.reset();
        built_ = false;
        pending_ = std::async(std::launch::async, [geometry = std::move(geometry), settings] {
            return NavMeshBuilder::Build(geometry, settings);
        });
        Publish();
        return;
    }
    Install(NavMeshBuilder::Build(geometry, settings));
    Publish();
}

void NavMeshSurface::Settle() const {
    if (pending_.valid()) Install(pending_.get());
}

void NavMeshSurface::Install(NavMeshBuilder::Result result) const {
    if (!result.error.empty()) {
        Log::Error("NavMeshSurface on '" + gameObject().name() + "': " + result.error);
    } else if (!result.mesh) {
        Log::Warning("NavMeshSurface on '" + gameObject().name() + "': nothing is walkable");
    }
    mesh_ = std::move(result.mesh);
    // A failed build is not remembered as done, so that the next request tries again.
    built_ = result.error.empty();
}

void NavMeshSurface::RemoveData() {
    Settle();
    if (!mesh_ && !built_) return;
    mesh_.reset();
    built_ = false;
    input_ = {};
    Publish();
}

void NavMeshSurface::Publish() {
    ++revision_;
    // Find does not create a world: without one there are no agents to tell. A surface that is off
    // is not listed there, so its changes stay silent until OnEnable adds it.
    if (NavMeshWorld* world = NavMeshWorld::Find(engine())) world->Changed(*this);
}

bool NavMeshSurface::HasData() const { return navMesh() != nullptr; }

NavMesh* NavMeshSurface::navMesh() {
    Settle();
    return mesh_.get();
}

const NavMesh* NavMeshSurface::navMesh() const {
    Settle();
    return mesh_.get();
}

int NavMeshSurface::IslandCount() const {
    const NavMesh* mesh = navMesh();
    return mesh ? mesh->IslandCount() : 0;
}

bool NavMeshSurface::IsOnNavMesh(glm::vec3 p, float maxDistance) const {
    return ClosestPoint(p, maxDistance).has_value();
}

std::optional<glm::vec3> NavMeshSurface::ClosestPoint(glm::vec3 p, float maxDistance) const {
    const NavMesh* mesh = navMesh();
    if (!mesh) return std::nullopt;
    auto found = mesh->Closest(p, maxDistance);
    if (!found) return std::nullopt;
    return found->point;
}

int NavMeshSurface::IslandOf(glm::vec3 p, float maxDistance) const {
    const NavMesh* mesh = navMesh();
    if (!mesh) return -1;
    auto found = mesh->Closest(p, maxDistance);
    return found ? mesh->IslandOf(found->poly) : -1;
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
