/*
 * Turns world-space triangles into a tiled Detour navigation mesh. The settings are checked and a
 * grid of tiles is laid over the geometry's bounds, then triangles are marked as floor or obstacle
 * and sorted into the tiles they reach. Recast turns each of those tiles into polygons, and Detour
 * joins the finished tiles into one mesh. Having nothing walkable is not an error: the result then
 * carries neither a mesh nor a message. The grid can also be asked for alone, and comes from the
 * same code as the build's.
 */
#include "engine/nav/nav_mesh_builder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

namespace eng {
namespace {

using namespace nav_detail;

// Walkable polygons carry this flag; Detour's default filter skips polygons with no flag.
constexpr unsigned short kWalkFlag = 1;

// Recast's own errors, kept for the build's message.
class Context final : public rcContext {
public:
    // Logging must be on for doLog() to be called at all; the timers are not needed.
    Context() : rcContext(true) { enableTimer(false); }
    std::string errors;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category != RC_LOG_ERROR) return;
        if (!errors.empty()) errors += "; ";
        errors.append(msg, static_cast<std::size_t>(len));
    }
};

// One finished tile waiting to join the mesh. It owns Detour's data block until addTile()
// succeeds.
struct Tile {
    int x = 0, y = 0;
    TileDataPtr data;
    int size = 0;
    int polys = 0;
};

// The smallest power of two not below `v`: 5 gives 8, 8 stays 8, and anything up to 1 gives 1.
int NextPow2(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

// Exact for powers of two, which is what NextPow2() returns: 8 gives 3, 1 gives 0.
int Log2(int pow2) {
    int bits = 0;
    while ((1 << bits) < pow2) ++bits;
    return bits;
}

const float* Ptr(const glm::vec3& v) { return &v.x; }

// A NaN fails the comparisons and an infinity fails isfinite(), so the float-to-int conversions in
// MakeTiling() get finite sizes and no division by zero. `minRegionArea` is not looked at here; a
// negative one counts as 0 later.
bool ValidSettings(const NavBuildSettings& s) {
    return s.cellSize > 0.0f && std::isfinite(s.cellSize) && s.agentHeight > 0.0f &&
           std::isfinite(s.agentHeight) && s.agentRadius >= 0.0f && std::isfinite(s.agentRadius) &&
           s.maxClimb >= 0.0f && std::isfinite(s.maxClimb) && std::isfinite(s.maxSlope);
}

// The grid over non-empty geometry with valid settings; nothing when it is too tall.
std::optional<NavTiling> MakeTiling(const NavGeometry& geometry, const NavBuildSettings& s) {
    NavTiling tiling;
    rcConfig& cfg = tiling.config;
    const float cs = s.cellSize;
    const float ch = cs * 0.5f;
    cfg.cs = cs;
    cfg.ch = ch;
    cfg.walkableSlopeAngle = s.maxSlope;
    // Recast needs room for at least three cells of head height.
    cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agentHeight / ch)));
    // Rounding goes against the agent: height and radius up, climb down. With cells of 0.5 (0.25
    // high), a height of 1.3 takes 6 cells, a climb of 0.4 only 1, and a radius of 0.4 takes 1.
    cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cs);
    cfg.maxSimplificationError = 1.3f;
    // World area to a number of cells: 2.0 square units at a cell size of 0.5 is 8 cells.
    cfg.minRegionArea = static_cast<int>(std::max(0.0f, s.minRegionArea) / (cs * cs));
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    // Tiles see their neighbours' edges, so that erosion and regions agree along the seams.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.detailSampleDist = cs * 6.0f;
    cfg.detailSampleMaxError = ch;

    // These start inside out and become real bounds with the first corner, which is why the
    // geometry must not be empty.
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const glm::vec3& c : geometry.corners()) {
        lo = glm::min(lo, c);
        hi = glm::max(hi, c);
    }
    // A tile is no wider than the geometry: a narrow course is one narrow column of tiles,
    // with no voxels spent on the empty space beside it.
    auto cells = [&](float extent) {
        // At least one cell, since a wall seen edge-on has an extent of 0 and would otherwise give
        // a tile of no width.
        const int need = std::max(1, static_cast<int>(std::ceil(extent / cs)));
        return std::min(need, NavMeshBuilder::kTileCells);
    };
    const int cellsX = cells(hi.x - lo.x), cellsZ = cells(hi.z - lo.z);
    cfg.tileSize = std::max(cellsX, cellsZ);
    // The voxel grid of a tile includes the border on both sides, while `tileSize` below is the
    // tile's own area without it. Tiles therefore overlap when voxelised but not in the mesh.
    cfg.width = cellsX + 2 * cfg.borderSize;
    cfg.height = cellsZ + 2 * cfg.borderSize;
    tiling.tileSize = {static_cast<float>(cellsX) * cs, static_cast<float>(cellsZ) * cs};
    // Recast rounds a floor's height up to the next cell boundary. Laying the boundaries on
    // whole multiples of the cell height (nudged a hair up, against rounding) keeps floors at
    // such heights exactly where they are, so bodies stand on the mesh without hovering.
    const float base = (std::floor(lo.y / ch) - 1.0f) * ch + ch * 1e-3f;
    // With `ch` 0.25 and the lowest point at 0.5, the base is 0.25025. That floor lies 0.999 cells
    // up, rounds to 1 and lands at 0.50025. Without the nudge, a rounding error just above 1 would
    // lift it a whole cell.
    tiling.origin = {lo.x, base, lo.z};
    tiling.top = hi.y + ch;
    // A span stores its heights in a limited number of bits, so a taller grid could not be
    // represented.
    if ((tiling.top - base) / ch >= static_cast<float>(RC_SPAN_MAX_HEIGHT)) return std::nullopt;

    const glm::vec3 extent = hi - tiling.origin;
    // `tileSize` is a 2D size: its y is the tile's extent along world z.
    tiling.tilesX = std::max(1, static_cast<int>(std::ceil(extent.x / tiling.tileSize.x)));
    tiling.tilesZ = std::max(1, static_cast<int>(std::ceil(extent.z / tiling.tileSize.y)));
    return tiling;
}

// Holds the state of one build. The geometry and settings are kept by reference, so they must
// outlive it.
class Builder {
public:
    Builder(const NavGeometry& geometry, const NavBuildSettings& s) : geometry_(geometry), s_(s) {}

    NavMeshBuilder::Result Run();

private:
    void MarkFloors();
    // The tile's polygons, nothing when it has none, or an error.
    std::optional<Tile> BuildTile(int tx, int ty, const std::vector<int>& triangles);
    // Adds whatever errors Recast has logged so far in brackets after the reason. The result has
    // no mesh.
    NavMeshBuilder::Result Fail(std::string why) {
        NavMeshBuilder::Result r;
        r.error = std::move(why);
        if (!ctx_.errors.empty()) r.error += " (" + ctx_.errors + ")";
        return r;
    }

    const NavGeometry& geometry_;
    const NavBuildSettings& s_;
    Context ctx_;
    NavTiling tiling_;
    std::vector<unsigned char> areas_;
    // Tells a failed tile from an empty one, as BuildTile() returns nothing for both.
    std::string tileError_;
};

// Leaves one area per triangle, in the order of the corners. A triangle without area has no normal
// and stays an obstacle, as does one facing down, whose n.y is negative. At a slope limit of 60
// degrees the threshold is 0.5, so a normal with a y share of 0.8 makes a floor.
void Builder::MarkFloors() {
    // Floors by slope, from each triangle's upper side.
    const float threshold = std::cos(glm::radians(s_.maxSlope));
    const auto& c = geometry_.corners();
    areas_.assign(geometry_.TriangleCount(), RC_NULL_AREA);
    for (std::size_t t = 0; t < areas_.size(); ++t) {
        const glm::vec3 n = glm::cross(c[3 * t + 1] - c[3 * t], c[3 * t + 2] - c[3 * t]);
        const float len = glm::length(n);
        if (len > 0.0f && n.y / len > threshold) areas_[t] = RC_WALKABLE_AREA;
    }
}

NavMeshBuilder::Result Builder::Run() {
    if (!ValidSettings(s_)) return Fail("invalid agent or cell sizes");
    if (geometry_.Empty()) return {};
    std::optional<NavTiling> tiling = MakeTiling(geometry_, s_);
    if (!tiling) return Fail("the walkable colliders are too tall for one navigation mesh");
    tiling_ = *tiling;
    MarkFloors();

    // Which triangles reach which tile, borders included; only those tiles are built.
    const glm::vec3 origin = tiling_.origin;
    const glm::vec2 tileWorld = tiling_.tileSize;
    const int tilesX = tiling_.tilesX, tilesZ = tiling_.tilesZ;
    const float border = static_cast<float>(tiling_.config.borderSize) * tiling_.config.cs;
    std::map<std::pair<int, int>, std::vector<int>> buckets;
    const auto& c = geometry_.corners();
    // The clamp puts a point on the far edge, where v / size equals `count`, into the last tile,
    // and keeps the border from reaching tiles outside the grid.
    auto tileOf = [&](float v, float size, int count) {
        return std::clamp(static_cast<int>(std::floor(v / size)), 0, count - 1);
    };
    for (std::size_t t = 0; t < geometry_.TriangleCount(); ++t) {
        const glm::vec3 lo = glm::min(c[3 * t], glm::min(c[3 * t + 1], c[3 * t + 2])) - origin;
        const glm::vec3 hi = glm::max(c[3 * t], glm::max(c[3 * t + 1], c[3 * t + 2])) - origin;
        // Widening by the border gives a tile the triangles just outside it. With tiles 32 wide
        // and a border of 2, a triangle from x 33 to 35 starts at 31 and so goes into tiles 0 and
        // 1.
        const int x0 = tileOf(lo.x - border, tileWorld.x, tilesX);
        const int x1 = tileOf(hi.x + border, tileWorld.x, tilesX);
        const int z0 = tileOf(lo.z - border, tileWorld.y, tilesZ);
        const int z1 = tileOf(hi.z + border, tileWorld.y, tilesZ);
        for (int z = z0; z <= z1; ++z) {
            for (int x = x0; x <= x1; ++x) buckets[{x, z}].push_back(static_cast<int>(t));
        }
    }

    std::vector<Tile> tiles;
    int maxPolys = 1;
    for (const auto& [key, triangles] : buckets) {
        std::optional<Tile> tile = BuildTile(key.first, key.second, triangles);
        // This has to come before the test for an empty tile, or a failure would pass as a tile
        // with nothing in it.
        if (!tileError_.empty()) return Fail(tileError_);
        if (!tile) continue;
        maxPolys = std::max(maxPolys, tile->polys);
        tiles.push_back(std::move(*tile));
    }
    if (tiles.empty()) return {};

    // Polygon references pack the tile and the polygon in 22 bits; the rest tells stale
    // references apart.
    dtNavMeshParams params{};
    params.orig[0] = origin.x;
    params.orig[1] = origin.y;
    params.orig[2] = origin.z;
    params.tileWidth = tileWorld.x;
    params.tileHeight = tileWorld.y;
    // Detour takes whole bits for each index. 5 tiles become 8 (3 bits) and 100 polygons become
    // 128 (7 bits), 10 of the 22 bits. The polygon count is that of the fullest tile, since
    // polygons are numbered within their tile.
    params.maxTiles = NextPow2(static_cast<int>(tiles.size()));
    params.maxPolys = NextPow2(maxPolys);
    if (Log2(params.maxTiles) + Log2(params.maxPolys) > 22) {
        return Fail("too many tiles or polygons for one navigation mesh; use larger cells");
    }
    DtNavMeshPtr nav(dtAllocNavMesh());
    if (!nav || dtStatusFailed(nav->init(&params))) return Fail("Detour could not set up the mesh");
    for (Tile& tile : tiles) {
        // With DT_TILE_FREE_DATA the mesh takes the block over only on success. Until then
        // `tile.data` still owns it, so a refused tile is freed on return; releasing it earlier
        // would leak it.
        if (dtStatusFailed(
                nav->addTile(tile.data.get(), tile.size, DT_TILE_FREE_DATA, 0, nullptr))) {
            return Fail("Detour refused a tile");
        }
        tile.data.release();  // the mesh frees it now
    }
    NavMeshBuilder::Result result;
    result.mesh = NavMesh::Create(std::move(nav));
    if (!result.mesh) return Fail("Detour could not set up a query");
    return result;
}

// Each stage feeds the next, from voxels to open space, regions, outlines, polygons and height
// detail. `triangles` holds indices into the whole geometry, not into the tile.
std::optional<Tile> Builder::BuildTile(int tx, int ty, const std::vector<int>& triangles) {
    const rcConfig cfg = tiling_.TileConfig(tx, ty);
    auto fail = [&](const char* why) -> std::optional<Tile> {
        tileError_ = why;
        return std::nullopt;
    };

    HeightfieldPtr solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx_, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                       cfg.cs, cfg.ch)) {
        return fail("out of memory for the voxels");
    }
    const auto& c = geometry_.corners();
    for (int t : triangles) {
        const auto i = static_cast<std::size_t>(t);
        // Obstacles are voxelised too, with the null area, so that they block space and head room.
        // Where spans merge, tops within the climb height of each other keep the walkable area.
        if (!rcRasterizeTriangle(&ctx_, Ptr(c[3 * i]), Ptr(c[3 * i + 1]), Ptr(c[3 * i + 2]),
                                 areas_[i], *solid, cfg.walkableClimb)) {
            return fail("could not voxelise the colliders");
        }
    }
    // Steps an agent can climb stay walkable; ledges and spots without head room do not.
    rcFilterLowHangingWalkableObstacles(&ctx_, cfg.walkableClimb, *solid);
    // The filter above can make spans walkable again, so it runs first; after these two it could
    // bring back spans they had ruled out.
    rcFilterLedgeSpans(&ctx_, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx_, cfg.walkableHeight, *solid);

    CompactHeightfieldPtr open(rcAllocCompactHeightfield());
    if (!open ||
        !rcBuildCompactHeightfield(&ctx_, cfg.walkableHeight, cfg.walkableClimb, *solid, *open)) {
        return fail("could not compact the voxels");
    }
    // The compact form holds all that the later stages read, so the voxels' memory can go before
    // those allocate theirs.
    solid.reset();
    // Keep the agent's centre a radius away from every edge and wall.
    if (cfg.walkableRadius > 0 && !rcErodeWalkableArea(&ctx_, cfg.walkableRadius, *open)) {
        return fail("could not erode the walkable area");
    }
    // The regions are grown from the distance field, which must be computed after the erosion to
    // describe the shrunken area.
    if (!rcBuildDistanceField(&ctx_, *open) ||
        !rcBuildRegions(&ctx_, *open, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) {
        return fail("could not split the walkable area into regions");
    }
    ContourSetPtr contours(rcAllocContourSet());
    if (!contours ||
        !rcBuildContours(&ctx_, *open, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) {
        return fail("could not trace the region outlines");
    }
    if (contours->nconts == 0) return std::nullopt;
    PolyMeshPtr polys(rcAllocPolyMesh());
    if (!polys || !rcBuildPolyMesh(&ctx_, *contours, cfg.maxVertsPerPoly, *polys)) {
        return fail("could not build polygons");
    }
    if (polys->npolys == 0) return std::nullopt;
    PolyMeshDetailPtr detail(rcAllocPolyMeshDetail());
    if (!detail || !rcBuildPolyMeshDetail(&ctx_, *polys, *open, cfg.detailSampleDist,
                                          cfg.detailSampleMaxError, *detail)) {
        return fail("could not build the height detail");
    }
    // Detour's vertex indices are 16 bits wide. Checking here gives a clearer message than its own
    // refusal below.
    if (polys->nverts >= 0xffff) return fail("a tile has too many vertices; use larger cells");
    for (int i = 0; i < polys->npolys; ++i) {
        polys->flags[i] = polys->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
    }

    dtNavMeshCreateParams params{};
    params.verts = polys->verts;
    params.vertCount = polys->nverts;
    params.polys = polys->polys;
    params.polyAreas = polys->areas;
    params.polyFlags = polys->flags;
    params.polyCount = polys->npolys;
    params.nvp = polys->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    // These three are in world units, unlike the cell counts of the same names in `cfg`.
    params.walkableHeight = s_.agentHeight;
    params.walkableRadius = s_.agentRadius;
    params.walkableClimb = s_.maxClimb;
    params.tileX = tx;
    params.tileY = ty;
    params.tileLayer = 0;
    // The polygon mesh's bounds have the border taken off already; those in `cfg` still include it
    // and would misplace the vertices.
    std::copy(polys->bmin, polys->bmin + 3, params.bmin);
    std::copy(polys->bmax, polys->bmax + 3, params.bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* raw = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &raw, &size)) return fail("Detour refused the polygons");
    Tile tile;
    tile.x = tx;
    tile.y = ty;
    tile.data.reset(raw);
    tile.size = size;
    tile.polys = polys->npolys;
    return tile;
}

}  // namespace

// The bounds to voxelise for one tile, border included; the height range is the same for all
// tiles. With cells of 0.5, a border of 4 cells, a tile 32 wide and the origin at 0, tile 1 runs
// from 30 to 66 along x. That is 72 cells, matching a `width` of 64 + 2 * 4.
rcConfig NavTiling::TileConfig(int tx, int tz) const {
    rcConfig cfg = config;
    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmin[0] = origin.x + static_cast<float>(tx) * tileSize.x - border;
    cfg.bmin[1] = origin.y;
    cfg.bmin[2] = origin.z + static_cast<float>(tz) * tileSize.y - border;
    cfg.bmax[0] = origin.x + static_cast<float>(tx + 1) * tileSize.x + border;
    cfg.bmax[1] = top;
    cfg.bmax[2] = origin.z + static_cast<float>(tz + 1) * tileSize.y + border;
    return cfg;
}

// Invalid settings, empty geometry and geometry that is too tall all give nothing here; Build()
// tells them apart.
std::optional<NavTiling> NavMeshBuilder::Tiling(const NavGeometry& geometry,
                                                const NavBuildSettings& settings) {
    if (!ValidSettings(settings) || geometry.Empty()) return std::nullopt;
    return MakeTiling(geometry, settings);
}

NavMeshBuilder::Result NavMeshBuilder::Build(const NavGeometry& geometry,
                                             const NavBuildSettings& settings) {
    return Builder(geometry, settings).Run();
}

}  // namespace eng
