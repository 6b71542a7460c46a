/*
 * Holds a renderer's material slots and its place in the render registry. Two parallel arrays
 * carry the slots: the materials, and flags marking which are private copies. Setting shared
 * materials clears the flags, and the first call to material() on a slot swaps in a copy and sets
 * its flag.
 */
#include "engine/render/mesh_renderer.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/render_registry.h"

namespace eng {

// Returned by reference, so an empty renderer needs a null pointer that outlives the call. After
// material(0) this is the private copy.
const SharedMaterial& MeshRenderer::sharedMaterial() const {
    static const SharedMaterial kNone;
    return materials_.empty() ? kNone : materials_.front();
}

void MeshRenderer::SetSharedMaterial(SharedMaterial m) {
    if (materials_.empty()) {
        materials_.push_back(std::move(m));
        own_.push_back(false);
    } else {
        materials_[0] = std::move(m);
        own_[0] = false;
    }
}

void MeshRenderer::SetSharedMaterials(std::vector<SharedMaterial> materials) {
    materials_ = std::move(materials);
    own_.assign(materials_.size(), false);
}

// A negative index means slot 0, and one past the end adds slots: with two materials, index 4
// grows the list to five and leaves 2 and 3 null.
Material& MeshRenderer::material(int index) {
    index = std::max(index, 0);
    const auto i = static_cast<std::size_t>(index);
    if (i >= materials_.size()) {
        materials_.resize(i + 1);
        own_.resize(i + 1, false);
    }
    // Copying once per slot lets later calls return the same object, so changes made through it
    // accumulate without reaching other renderers. An empty slot gets a default material.
    if (!own_[i]) {
        materials_[i] = materials_[i] ? std::make_shared<Material>(*materials_[i])
                                      : std::make_shared<Material>();
        materials_[i]->name += " (Instance)";
        own_[i] = true;
    }
    return *materials_[i];
}

bool MeshRenderer::HasOwnCopy(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < own_.size() &&
           own_[static_cast<std::size_t>(index)];
}

meshes::Bounds MeshRenderer::WorldBounds() const {
    const auto* filter = GetComponent<MeshFilter>();
    if (!filter || !filter->mesh || filter->mesh->positions.empty()) {
        const glm::vec3 p = transform().Position();
        return {p, p};
    }
    const meshes::Bounds local = meshes::ComputeBounds(*filter->mesh);
    const glm::mat4 m = transform().LocalToWorld();
    meshes::Bounds out;
    for (int corner = 0; corner < 8; ++corner) {
        // The bits of `corner` choose max or min per axis: 5 is binary 101, so max x, min y, max
        // z.
        const glm::vec3 c((corner & 1) ? local.max.x : local.min.x,
                          (corner & 2) ? local.max.y : local.min.y,
                          (corner & 4) ? local.max.z : local.min.z);
        const glm::vec3 w = glm::vec3(m * glm::vec4(c, 1.0f));
        if (corner == 0) {
            out = {w, w};
        } else {
            out.min = glm::min(out.min, w);
            out.max = glm::max(out.max, w);
        }
    }
    return out;
}

void MeshRenderer::OnEnable() { RenderRegistry::Of(engine()).renderers.Add(*this); }

void MeshRenderer::OnDisable() {
    if (auto* r = RenderRegistry::Find(engine())) r->renderers.Remove(*this);
}

void MeshRenderer::OnDestroy() {
    if (auto* r = RenderRegistry::Find(engine())) r->renderers.Forget(*this);
}

Json MeshRenderer::Describe() const {
    Json materials = Json::array();
    for (const auto& m : materials_) {
        if (!m) {
            // A null entry keeps positions in the output equal to slot numbers.
            materials.push_back(nullptr);
            continue;
        }
        const glm::vec4 c = m->color();
        materials.push_back({{"name", m->name}, {"color", {c.r, c.g, c.b, c.a}}});
    }
    return {{"enabled", enabled()}, {"materials", materials}};
}

}  // namespace eng
