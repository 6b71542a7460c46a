#pragma once
// Owning handles for Recast and Detour objects: each frees its object with the library's own
// function, so nothing built by the navigation pipeline can leak on an early return.
#include <memory>

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

namespace eng::nav_detail {

struct RecastFree {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
    // Tile data made by dtCreateNavMeshData, until a navigation mesh takes it over.
    void operator()(unsigned char* p) const { dtFree(p); }
};

using HeightfieldPtr = std::unique_ptr<rcHeightfield, RecastFree>;
using CompactHeightfieldPtr = std::unique_ptr<rcCompactHeightfield, RecastFree>;
using ContourSetPtr = std::unique_ptr<rcContourSet, RecastFree>;
using PolyMeshPtr = std::unique_ptr<rcPolyMesh, RecastFree>;
using PolyMeshDetailPtr = std::unique_ptr<rcPolyMeshDetail, RecastFree>;
using DtNavMeshPtr = std::unique_ptr<dtNavMesh, RecastFree>;
using DtQueryPtr = std::unique_ptr<dtNavMeshQuery, RecastFree>;
using TileDataPtr = std::unique_ptr<unsigned char, RecastFree>;

}  // namespace eng::nav_detail
