#pragma once
// Recast's pipeline from world triangles to a tiled Detour mesh: the ground is cut into square
// tiles, only tiles that some triangle reaches are built, and each is voxelised, filtered for
// the agent's size, split into regions and traced into polygons.
#include <memory>
#include <string>

#include "engine/nav/nav_geometry.h"
#include "engine/nav/nav_mesh.h"

namespace eng {

struct NavBuildSettings {
    float agentRadius = 0.4f;
    float agentHeight = 1.3f;
    float maxClimb = 0.4f;
    float maxSlope = 45.0f;      // degrees
    float cellSize = 0.2f;       // across; cells are half as tall
    float minRegionArea = 2.0f;  // square units; smaller separate patches are dropped

    bool operator==(const NavBuildSettings&) const = default;
};

class NavMeshBuilder {
public:
    // Most cells along a tile's side.
    static constexpr int kTileCells = 128;

    struct Result {
        std::unique_ptr<NavMesh> mesh;  // null when nothing is walkable or the build failed
        std::string error;              // why it failed; empty when it did not
    };
    static Result Build(const NavGeometry& geometry, const NavBuildSettings& settings);
};

}  // namespace eng
