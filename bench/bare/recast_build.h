#pragma once
// Recast and Detour used plainly, with nothing of the engine around them: the tiled build of the
// library's own examples over given triangles with given settings. The benchmarks measure the
// engine's build against it, and the tests check that both make the same mesh. Only the grid
// (the shared settings and where the tiles lie) comes from the engine, so both build the same
// tiles.
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include "engine/nav/nav_geometry.h"
#include "engine/nav/nav_mesh_builder.h"

namespace nav_bare {

// The triangles as the library takes them, and the settings; made once, outside any timing.
struct Input {
    std::vector<float> verts;  // x, y, z per vertex
    std::vector<int> tris;     // three vertex indices per triangle
    eng::NavTiling tiling;
    eng::NavBuildSettings settings;
};

// Nothing when the engine would build nothing either (invalid settings, no triangles).
inline std::optional<Input> MakeInput(const eng::NavGeometry& geometry,
                                      const eng::NavBuildSettings& settings) {
    std::optional<eng::NavTiling> tiling = eng::NavMeshBuilder::Tiling(geometry, settings);
    if (!tiling) return std::nullopt;
    Input in;
    in.tiling = *tiling;
    in.settings = settings;
    for (const glm::vec3& c : geometry.corners()) in.verts.insert(in.verts.end(), {c.x, c.y, c.z});
    for (int i = 0; i < static_cast<int>(geometry.corners().size()); ++i) in.tris.push_back(i);
    return in;
}

struct Free {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};

struct Result {
    std::unique_ptr<dtNavMesh, Free> mesh;
    std::unique_ptr<dtNavMeshQuery, Free> query;
    int polys = 0;
};

inline int PolyCount(const dtNavMesh& mesh) {
    int polys = 0;
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        if (tile && tile->header) polys += tile->header->polyCount;
    }
    return polys;
}

// One tile's Detour data (freed by the caller with dtFree), or null when the tile has no
// polygons or a step failed.
inline unsigned char* BuildTile(rcContext& ctx, const Input& in, int tx, int tz, int& size) {
    const rcConfig cfg = in.tiling.TileConfig(tx, tz);
    // The triangles whose bounds meet the tile's, borders included.
    std::vector<int> tris;
    for (std::size_t t = 0; t < in.tris.size(); t += 3) {
        const float* a = &in.verts[3 * static_cast<std::size_t>(in.tris[t])];
        const float* b = &in.verts[3 * static_cast<std::size_t>(in.tris[t + 1])];
        const float* c = &in.verts[3 * static_cast<std::size_t>(in.tris[t + 2])];
        const float loX = std::min({a[0], b[0], c[0]}), hiX = std::max({a[0], b[0], c[0]});
        const float loZ = std::min({a[2], b[2], c[2]}), hiZ = std::max({a[2], b[2], c[2]});
        if (hiX < cfg.bmin[0] || loX > cfg.bmax[0] || hiZ < cfg.bmin[2] || loZ > cfg.bmax[2]) {
            continue;
        }
        tris.insert(tris.end(), {in.tris[t], in.tris[t + 1], in.tris[t + 2]});
    }
    if (tris.empty()) return nullptr;
    const int nt = static_cast<int>(tris.size() / 3);
    const int nv = static_cast<int>(in.verts.size() / 3);
    std::vector<unsigned char> areas(static_cast<std::size_t>(nt), RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, in.verts.data(), nv, tris.data(), nt,
                            areas.data());

    std::unique_ptr<rcHeightfield, Free> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                       cfg.cs, cfg.ch)) {
        return nullptr;
    }
    if (!rcRasterizeTriangles(&ctx, in.verts.data(), nv, tris.data(), areas.data(), nt, *solid,
                              cfg.walkableClimb)) {
        return nullptr;
    }
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, Free> chf(rcAllocCompactHeightfield());
    if (!chf ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
        return nullptr;
    }
    solid.reset();
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return nullptr;
    if (!rcBuildDistanceField(&ctx, *chf)) return nullptr;
    if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) {
        return nullptr;
    }
    std::unique_ptr<rcContourSet, Free> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
        return nullptr;
    }
    if (cset->nconts == 0) return nullptr;
    std::unique_ptr<rcPolyMesh, Free> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return nullptr;
    if (pmesh->npolys == 0) return nullptr;
    std::unique_ptr<rcPolyMeshDetail, Free> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist,
                                         cfg.detailSampleMaxError, *dmesh)) {
        return nullptr;
    }
    for (int i = 0; i < pmesh->npolys; ++i) {
        pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? 1 : 0;
    }

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    params.walkableHeight = in.settings.agentHeight;
    params.walkableRadius = in.settings.agentRadius;
    params.walkableClimb = in.settings.maxClimb;
    params.tileX = tx;
    params.tileY = tz;
    params.tileLayer = 0;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    if (!dtCreateNavMeshData(&params, &data, &size)) return nullptr;
    return data;
}

// Every tile of the grid, added to a Detour mesh as it is built, then a query over the mesh
// with as many search nodes as the engine's.
inline Result Build(const Input& in, int queryNodes = 4096) {
    rcContext ctx;
    const eng::NavTiling& tiling = in.tiling;
    // Tile and polygon bits from the size of the grid, as the library's tiled example does.
    int tileBits = 0;
    while ((1 << tileBits) < tiling.tilesX * tiling.tilesZ) ++tileBits;
    tileBits = std::min(tileBits, 14);
    dtNavMeshParams params{};
    rcVcopy(params.orig, &tiling.origin.x);
    params.tileWidth = tiling.tileSize.x;
    params.tileHeight = tiling.tileSize.y;
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << (22 - tileBits);
    Result result;
    result.mesh.reset(dtAllocNavMesh());
    if (!result.mesh || dtStatusFailed(result.mesh->init(&params))) return {};
    for (int tz = 0; tz < tiling.tilesZ; ++tz) {
        for (int tx = 0; tx < tiling.tilesX; ++tx) {
            int size = 0;
            unsigned char* data = BuildTile(ctx, in, tx, tz, size);
            if (!data) continue;
            if (dtStatusFailed(result.mesh->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) {
                dtFree(data);
                return {};
            }
        }
    }
    result.polys = PolyCount(*result.mesh);
    result.query.reset(dtAllocNavMeshQuery());
    if (!result.query || dtStatusFailed(result.query->init(result.mesh.get(), queryNodes))) {
        return {};
    }
    return result;
}

}  // namespace nav_bare
