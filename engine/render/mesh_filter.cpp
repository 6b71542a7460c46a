/*
 * Describes the filter's mesh by name and vertex count, or as null.
 */
#include "engine/render/mesh_filter.h"

namespace eng {

Json MeshFilter::Describe() const {
    if (!mesh) return {{"mesh", nullptr}};
    return {{"mesh", mesh->name}, {"vertices", mesh->VertexCount()}};
}

}  // namespace eng
