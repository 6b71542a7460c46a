#pragma once
// Draws its object's MeshFilter mesh with one or more materials. With more materials than the
// mesh has parts, each further material draws the mesh again on top (an overlay pass).
//
// sharedMaterial() is the material as given, shared with every other renderer holding it;
// material() is this renderer's own copy, made on first use, after which this renderer alone
// changes when it changes (and sharedMaterial() answers the copy too).
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh_generators.h"

namespace eng {

class MeshRenderer : public Component {
    ENG_COMPONENT(MeshRenderer)
public:
    MeshRenderer() = default;
    explicit MeshRenderer(SharedMaterial m) { SetSharedMaterial(std::move(m)); }

    const SharedMaterial& sharedMaterial() const;
    void SetSharedMaterial(SharedMaterial m);
    const std::vector<SharedMaterial>& sharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<SharedMaterial> materials);
    int MaterialCount() const { return static_cast<int>(materials_.size()); }

    // This renderer's own copy of material `index` (made on first use). A renderer without a
    // material gets a fresh one.
    Material& material(int index = 0);
    bool HasOwnCopy(int index = 0) const;

    // The mesh's box in world space (a box around the transformed corners).
    meshes::Bounds WorldBounds() const;

    Json Describe() const override;

private:
    void OnEnable() final;
    void OnDisable() final;
    void OnDestroy() final;

    std::vector<SharedMaterial> materials_;
    std::vector<bool> own_;
};

}  // namespace eng
