#pragma once
// Recast's pipeline from world triangles to a tiled Detour mesh: the ground is cut into square
// tiles, only tiles that some triangle reaches are built, and each is voxelised, filtered for
// the agent's size, split into regions and traced into polygons.
#include <memory>
#include <optional>
#include <string>

#include <Recast.h>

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

// How a build lays Recast's grid over its geometry: the settings every tile shares and where
// the tiles lie.
struct NavTiling {
    rcConfig config{};  // bounds aside, the same for every tile
    glm::vec3 origin{0.0f};
    float top = 0.0f;            // the grid's highest point
    glm::vec2 tileSize{0.0f};    // along x and z, borders left out
    int tilesX = 1, tilesZ = 1;  // enough to cover the geometry

    // The settings of tile (tx, tz), its bounds reaching a border's width into its neighbours.
    rcConfig TileConfig(int tx, int tz) const;
};

class NavMeshBuilder {
public:
    // Most cells along a tile's side.
    static constexpr int kTileCells = 128;

    // The grid a build would use; nothing when the settings are invalid, the geometry is empty
    // or too tall for one mesh.
    static std::optional<NavTiling> Tiling(const NavGeometry& geometry,
                                           const NavBuildSettings& settings);

    struct Result {
        std::unique_ptr<NavMesh> mesh;  // null when nothing is walkable or the build failed
        std::string error;              // why it failed; empty when it did not
    };
    static Result Build(const NavGeometry& geometry, const NavBuildSettings& settings);
};

}  // namespace eng
