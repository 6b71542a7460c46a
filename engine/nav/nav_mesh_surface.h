#pragma once
// A navigation surface: builds a navigation mesh from the world geometry of the scene's
// colliders, on request. Which colliders are floors is the `include` rule's choice (the engine
// knows nothing of the game's tags); by default every box and mesh collider is. Triggers,
// colliders that are off and colliders on inactive objects never count, nor do spheres and
// capsules. Of what counts, the tops that face up no steeper than `maxSlope` and leave the
// agent room become walkable, shrunk by the agent's radius; everything else is an obstacle.
// Walkable regions that no step joins are separate islands.
//
// While it is on, its mesh is offered to the agents (NavMeshAgent); rebuilding, switching it
// off or destroying it makes every agent find its place again.
//
// With `buildOnWorker`, a build that no agent is waiting for runs on a worker thread: the
// colliders are gathered at once, and whatever asks for the mesh next (an agent, a query, the
// next build) waits for it, so every answer is the one the same build made at once would give.
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/nav/nav_geometry.h"
#include "engine/nav/nav_mesh_builder.h"

namespace eng {

class NavMesh;

class NavMeshSurface : public Component {
    ENG_COMPONENT(NavMeshSurface)
public:
    NavMeshSurface();
    ~NavMeshSurface() override;

    // Whether a collider's object is a floor; empty: every object is.
    std::function<bool(const GameObject&)> include;
    // Sizes in world units, the slope in degrees.
    float agentRadius = 0.4f;
    float agentHeight = 1.3f;
    float maxClimb = 0.4f;
    float maxSlope = 45.0f;
    float cellSize = 0.2f;       // cells are half as tall as they are wide
    float minRegionArea = 2.0f;  // square units: separate patches smaller than this are dropped
    // Whether a build no agent is waiting for may run on a worker thread (see above).
    bool buildOnWorker = false;

    // Builds the mesh now from the colliders as they are. When neither they nor the settings
    // changed since the last build, nothing is redone and the agents keep their paths.
    void BuildNavMesh();
    // Forgets the mesh.
    void RemoveData();

    bool HasData() const;
    int IslandCount() const;
    // Whether a mesh point lies within `maxDistance` (straight line) of `p`.
    bool IsOnNavMesh(glm::vec3 p, float maxDistance = 1.0f) const;
    std::optional<glm::vec3> ClosestPoint(glm::vec3 p, float maxDistance) const;
    // The island of the mesh point nearest to `p` within `maxDistance`; -1 when there is none.
    int IslandOf(glm::vec3 p, float maxDistance = 1.0f) const;

    // What a build would start from now: the counted colliders' faces in world space, and the
    // fields above.
    NavGeometry Gather() const;
    NavBuildSettings Settings() const;

    // Counts the builds that changed the mesh.
    std::uint64_t revision() const { return revision_; }
    NavMesh* navMesh();
    const NavMesh* navMesh() const;

    Json Describe() const override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Publish();
    // Takes over the worker's build once it is asked for, waiting for it if need be.
    void Settle() const;
    void Install(NavMeshBuilder::Result result) const;

    // Mutable: a query settles a pending build first, which changes nothing it can observe.
    mutable std::unique_ptr<NavMesh> mesh_;
    mutable std::future<NavMeshBuilder::Result> pending_;
    mutable bool built_ = false;  // input_ and settings_ describe the mesh (or its absence)
    NavGeometry input_;
    NavBuildSettings settings_;
    std::uint64_t revision_ = 0;
};

}  // namespace eng
