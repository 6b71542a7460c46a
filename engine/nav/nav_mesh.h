#pragma once
// A built navigation mesh: Detour's tiles, a query object over them, and the islands, the sets
// of polygons joined to each other (one per separate walkable region). Made by NavMeshBuilder,
// owned by a NavMeshSurface.
#include <memory>
#include <optional>
#include <vector>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <glm/glm.hpp>

#include "engine/nav/recast_handles.h"

namespace eng {

// A point on the mesh and the polygon it lies on.
struct NavLocation {
    dtPolyRef poly = 0;
    glm::vec3 point{0.0f};
};

class NavMesh {
public:
    // Null when Detour cannot set up a query over `mesh`.
    static std::unique_ptr<NavMesh> Create(nav_detail::DtNavMeshPtr mesh);

    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // The mesh point nearest to `p` among the polygons that meet the box of `halfExtents`
    // around it.
    std::optional<NavLocation> Nearest(const glm::vec3& p, const glm::vec3& halfExtents) const;
    // The mesh point nearest to `p`, when it is no farther than `maxDistance` in a straight line.
    std::optional<NavLocation> Closest(const glm::vec3& p, float maxDistance) const;

    int IslandCount() const { return island_count_; }
    int IslandOf(dtPolyRef poly) const;  // -1 for a polygon not of this mesh

    // Detour's own objects, for path queries. The query keeps scratch state between calls.
    dtNavMeshQuery& query() { return *query_; }
    const dtNavMesh& mesh() const { return *mesh_; }
    const dtQueryFilter& filter() const { return filter_; }

    // Maximum number of search nodes the query may use for one path.
    static constexpr int kMaxNodes = 4096;

private:
    NavMesh(nav_detail::DtNavMeshPtr mesh, nav_detail::DtQueryPtr query);
    void FindIslands();

    nav_detail::DtNavMeshPtr mesh_;
    nav_detail::DtQueryPtr query_;
    dtQueryFilter filter_;
    // Island of every polygon, by tile index and polygon index within the tile.
    std::vector<std::vector<int>> islands_;
    int island_count_ = 0;
};

}  // namespace eng
