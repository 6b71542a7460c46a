#pragma once
// The mesh an object shows (drawn by its MeshRenderer). Meshes are shared: instances of a
// prefab point at the same one.
#include "engine/core/component.h"
#include "engine/core/mesh.h"

namespace eng {

class MeshFilter : public Component {
    ENG_COMPONENT(MeshFilter)
public:
    MeshFilter() = default;
    explicit MeshFilter(SharedMesh m) : mesh(std::move(m)) {}
    SharedMesh mesh;

    Json Describe() const override;
};

}  // namespace eng
