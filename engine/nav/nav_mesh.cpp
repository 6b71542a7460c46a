/*
 * Pairs a finished Detour mesh with a query over it and labels each polygon with an island number,
 * so callers can compare two polygons before paying for a path search. Create sets up the query,
 * then the constructor labels the islands at once. The labels are not refreshed later, so they
 * hold only while the mesh's tiles and links stay as they were.
 */
#include "engine/nav/nav_mesh.h"

#include <algorithm>
#include <cmath>

namespace eng {

std::unique_ptr<NavMesh> NavMesh::Create(nav_detail::DtNavMeshPtr mesh) {
    if (!mesh) return nullptr;
    nav_detail::DtQueryPtr query(dtAllocNavMeshQuery());
    if (!query || dtStatusFailed(query->init(mesh.get(), kMaxNodes))) return nullptr;
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<NavMesh>(new NavMesh(std::move(mesh), std::move(query)));
}

NavMesh::NavMesh(nav_detail::DtNavMeshPtr mesh, nav_detail::DtQueryPtr query)
    : mesh_(std::move(mesh)), query_(std::move(query)) {
    FindIslands();
}

void NavMesh::FindIslands() {
    const dtNavMesh& nav = *mesh_;
    // One entry per tile slot, used or not, so a tile index decoded from a reference can index it
    // directly.
    islands_.assign(static_cast<std::size_t>(nav.getMaxTiles()), {});
    for (int t = 0; t < nav.getMaxTiles(); ++t) {
        const dtMeshTile* tile = nav.getTile(t);
        if (tile && tile->header) {
            islands_[static_cast<std::size_t>(t)].assign(
                static_cast<std::size_t>(tile->header->polyCount), -1);
        }
    }
    // Flood each unvisited polygon's island over the links between polygons, across tiles.
    std::vector<dtPolyRef> open;
    island_count_ = 0;
    for (int t = 0; t < nav.getMaxTiles(); ++t) {
        const dtMeshTile* tile = nav.getTile(t);
        if (!tile || !tile->header) continue;
        const dtPolyRef base = nav.getPolyRefBase(tile);
        for (int p = 0; p < tile->header->polyCount; ++p) {
            if (islands_[static_cast<std::size_t>(t)][static_cast<std::size_t>(p)] >= 0) continue;
            // With polygons A and B linked and C apart, A starts island 0 and passes it to B, C
            // starts island 1, and the count ends at 2.
            const int island = island_count_++;
            islands_[static_cast<std::size_t>(t)][static_cast<std::size_t>(p)] = island;
            open.assign(1, base | static_cast<dtPolyRef>(p));
            while (!open.empty()) {
                const dtPolyRef ref = open.back();
                open.pop_back();
                const dtMeshTile* at = nullptr;
                const dtPoly* poly = nullptr;
                nav.getTileAndPolyByRefUnsafe(ref, &at, &poly);
                for (unsigned int k = poly->firstLink; k != DT_NULL_LINK; k = at->links[k].next) {
                    const dtPolyRef next = at->links[k].ref;
                    unsigned int salt = 0, it = 0, ip = 0;
                    nav.decodePolyId(next, salt, it, ip);
                    int& mark = islands_[it][ip];
                    if (mark >= 0) continue;
                    // Marked when pushed, not when popped, so a polygon reached over several links
                    // enters the stack once.
                    mark = island;
                    open.push_back(next);
                }
            }
        }
    }
}

int NavMesh::IslandOf(dtPolyRef poly) const {
    // Must come before the lookup: an invalid reference could decode to indices outside the table.
    if (!mesh_->isValidPolyRef(poly)) return -1;
    unsigned int salt = 0, it = 0, ip = 0;
    mesh_->decodePolyId(poly, salt, it, ip);
    return islands_[it][ip];
}

std::optional<NavLocation> NavMesh::Nearest(const glm::vec3& p,
                                            const glm::vec3& halfExtents) const {
    NavLocation found;
    float nearest[3] = {p.x, p.y, p.z};
    const float centre[3] = {p.x, p.y, p.z};
    const float extents[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
    // Detour reports success with polygon 0 when the box meets no polygon, so the status alone is
    // not enough.
    if (dtStatusFailed(query_->findNearestPoly(centre, extents, &filter_, &found.poly, nearest)) ||
        found.poly == 0) {
        return std::nullopt;
    }
    found.point = {nearest[0], nearest[1], nearest[2]};
    return found;
}

std::optional<NavLocation> NavMesh::Closest(const glm::vec3& p, float maxDistance) const {
    // Written as a negation so that NaN is turned away along with negative distances.
    if (!(maxDistance >= 0.0f)) return std::nullopt;
    // A box that just holds the sphere of the allowed distance; the corners are then cut off.
    const float reach = std::max(maxDistance, 1e-3f);
    // The minimum reach keeps the box from having no volume at distance 0. With a limit of 1, a
    // mesh point 1 away along both x and z fits the box but lies 1.41 away, so it is rejected.
    auto found = Nearest(p, glm::vec3(reach));
    if (!found || glm::distance(found->point, p) > maxDistance + 1e-4f) return std::nullopt;
    return found;
}

}  // namespace eng
