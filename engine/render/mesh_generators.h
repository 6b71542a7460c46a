#pragma once
// Meshes built from parameters: the primitive shapes and strips and tubes along a path.
// Every mesh is centred on its origin (a strip or tube follows its path as given), has one
// outward unit normal per vertex, uvs, and triangles wound so that (b - a) x (c - a) points
// along the outward normal. Shapes with flat faces or hard rims repeat the vertices there.
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/mesh.h"

namespace eng::meshes {

struct Bounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    glm::vec3 Size() const { return max - min; }
    glm::vec3 Center() const { return (min + max) * 0.5f; }
};

SharedMesh Box(glm::vec3 size = glm::vec3(1.0f));
// A flat square on the XZ plane, facing up.
SharedMesh Plane(glm::vec2 size = glm::vec2(10.0f));
// A square on the XY plane facing -Z (towards a camera looking along +Z).
SharedMesh Quad(glm::vec2 size = glm::vec2(1.0f));
// Upright along Y.
SharedMesh Cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
SharedMesh Cone(float radius = 0.5f, float height = 1.0f, int segments = 24);
// `height` is the whole length, caps included (at least 2 * radius).
SharedMesh Capsule(float radius = 0.5f, float height = 2.0f, int segments = 24, int capRings = 8);
SharedMesh Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
// Lying on the XZ plane: `radius` to the middle of the tube, `tube` the tube's own radius.
SharedMesh Torus(float radius = 1.0f, float tube = 0.25f, int segments = 32, int sides = 12);

// A flat ribbon of `width` following `path`, facing `up` (a slide's floor). Needs two or more
// points; repeated points are skipped.
SharedMesh Strip(std::span<const glm::vec3> path, float width, glm::vec3 up = {0, 1, 0});
// A round tube of `radius` around `path`, open at both ends.
SharedMesh Tube(std::span<const glm::vec3> path, float radius, int sides = 12,
                glm::vec3 up = {0, 1, 0});

// Points along a Catmull-Rom spline through `controls` (passing through every control point),
// `perSegment` points per span; the last control point ends the list.
std::vector<glm::vec3> CatmullRom(std::span<const glm::vec3> controls, int perSegment = 8);

Bounds ComputeBounds(const Mesh& mesh);
// One normal per vertex, averaged over every vertex at the same place: what an inverted-hull
// outline pushes along, so hard-edged shapes do not crack open at their corners.
std::vector<glm::vec3> SmoothNormals(const Mesh& mesh);
// Every vertex takes `color` (for meshes painted per vertex).
void Paint(Mesh& mesh, Color32 color);

}  // namespace eng::meshes
