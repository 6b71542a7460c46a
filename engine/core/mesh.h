#pragma once
// Triangle mesh data shared by whoever builds meshes (generators, splines) and whoever draws
// or collides with them. Vertex colours are kept per vertex so painters can write them back.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/color.h"

namespace eng {

struct Mesh {
    std::string name;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<Color32> colors;         // empty, or one per vertex
    std::vector<std::uint32_t> indices;  // triangles
    // Bumped by whoever changes the data, so renderers and colliders know to re-upload.
    std::uint64_t version = 0;

    std::size_t VertexCount() const { return positions.size(); }
    void Touch() { ++version; }
};

using SharedMesh = std::shared_ptr<Mesh>;

}  // namespace eng
