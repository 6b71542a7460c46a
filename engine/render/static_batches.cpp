/*
 * Works by diffing each renderer against a record of how it looked last frame. Update compares the
 * two, takes a changed renderer out of its batch, counts unchanged frames for the rest, and lets a
 * settled one in through Join. Join and Leave edit only a batch's member list and mark it dirty;
 * Merge rebuilds the dirty batches after the whole renderer list has been walked. Records point at
 * batches by index and batches list their members by renderer address, so the two sides have to
 * change together. Batch slots are emptied and reused but not erased outside Clear, which keeps
 * those indices valid.
 */
#include "engine/render/static_batches.h"

#include <algorithm>
#include <cstring>

#include "engine/core/game_object.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_generators.h"
#include "engine/render/mesh_renderer.h"

namespace eng {
namespace {

// Bit for bit: cheaper than float compares, and a NaN written twice is no change.
template <class T>
bool Same(const T& a, const T& b) {
    // Compares raw bytes, so T must have no padding. 0.0 and -0.0 count as different, which costs
    // no more than a fresh settling period.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Drawn with the plain mesh program and depth-written, so merging leaves the picture alone.
bool OpaqueSurface(const Material& m) {
    return (m.shader == ShaderKind::Lit || m.shader == ShaderKind::Unlit ||
            m.shader == ShaderKind::Outlined) &&
           !m.IsTransparent();
}

// Every index names a vertex of the mesh (a merged mesh must not read its neighbour's).
bool WellFormed(const Mesh& m) {
    // Rejects an empty mesh and an index list that isn't whole triangles: 7 indices leave a
    // remainder of 1, and everything merged after them would be shifted by a corner.
    if (m.positions.empty() || m.indices.empty() || m.indices.size() % 3 != 0) return false;
    const std::size_t n = m.positions.size();
    return std::all_of(m.indices.begin(), m.indices.end(), [n](std::uint32_t i) { return i < n; });
}

}  // namespace

void StaticBatcher::Clear() {
    // Records and batches go together, since a surviving record could hold an index into the
    // emptied list. Renderers passed in later start settling from zero.
    records_.clear();
    batches_.clear();
    items_.clear();
    batched_ = 0;
}

void StaticBatcher::Update(const std::vector<MeshRenderer*>& renderers) {
    // Stands in when a renderer has no material or its first one is null, so the comparisons below
    // need no null case.
    static const Material kDefault("Default");
    ++frame_;
    items_.clear();
    items_.reserve(renderers.size());
    for (MeshRenderer* r : renderers) {
        Record& rec = records_[r];
        if (rec.renderer.get() != r) {
            // Must leave before the record is reset: the batch index is lost with it, and the key
            // would stay in the old batch's member list.
            if (rec.batch >= 0) Leave(r, rec);
            rec = Record{};
            rec.renderer = Ref<MeshRenderer>(r);
        }
        rec.seen = frame_;
        if (!rec.filter) rec.filter = Ref<MeshFilter>(r->GetComponent<MeshFilter>());
        const MeshFilter* filter = rec.filter.get();
        // Without a filter this binds to the record's own mesh merely to have something to refer
        // to; `same` is false in that case anyway.
        const SharedMesh& mesh = filter ? filter->mesh : rec.mesh;
        const glm::mat4 model = r->transform().LocalToWorld();
        const auto& materials = r->sharedMaterials();
        const SharedMaterial material = materials.empty() ? nullptr : materials.front();
        const Material& look = material ? *material : kDefault;
        const glm::vec4 colour = look.color();
        const bool outlined = look.shader == ShaderKind::Outlined;
        // Outline values stay zero for other shaders, so they compare equal and don't split
        // batches in Join.
        const glm::vec4 outlineColor =
            outlined ? look.GetColor(Material::kOutlineColor) : glm::vec4(0.0f);
        const float outlineWidth = outlined ? look.GetFloat(Material::kOutlineWidth) : 0.0f;
        const int layer = r->gameObject().layer();

        // The null test on mesh has to come before the version read. Material values are compared
        // as well as the pointer, because a shared material can be edited in place.
        const bool same = filter && mesh == rec.mesh && mesh && mesh->version == rec.meshVersion &&
                          material == rec.material && layer == rec.layer &&
                          look.shader == rec.shader && look.renderType == rec.renderType &&
                          Same(colour, rec.colour) && Same(outlineColor, rec.outlineColor) &&
                          Same(outlineWidth, rec.outlineWidth) && Same(model, rec.model);
        // The frame of a change sets the count to 0 and each unchanged frame adds one. With
        // kSettleFrames at 10, a piece that last moved in frame 5 reaches 10 in frame 15 and joins
        // then.
        if (!same) {
            if (rec.batch >= 0) Leave(r, rec);
            rec.mesh = filter ? mesh : nullptr;
            rec.meshVersion = rec.mesh ? rec.mesh->version : 0;
            rec.material = material;
            rec.colour = colour;
            rec.shader = look.shader;
            rec.renderType = look.renderType;
            rec.outlineColor = outlineColor;
            rec.outlineWidth = outlineWidth;
            rec.layer = layer;
            rec.model = model;
            rec.batchable =
                rec.mesh && materials.size() <= 1 && OpaqueSurface(look) && WellFormed(*rec.mesh);
            rec.still = 0;
        } else if (rec.still < kSettleFrames) {
            ++rec.still;
        }
        if (rec.batchable && rec.batch < 0 && rec.still >= kSettleFrames) Join(r, rec);
        items_.push_back({r, rec.mesh, model, rec.batch});
    }
    // Renderers switched off or gone since the last frame.
    for (auto it = records_.begin(); it != records_.end();) {
        // A record not stamped with this frame's number had no renderer in the list. The key is
        // used only as an address here, so the renderer may already be destroyed.
        if (it->second.seen == frame_) {
            ++it;
            continue;
        }
        // Leave comes before the erase because Merge looks members up with records_.at, which
        // throws for a key without a record.
        if (it->second.batch >= 0) Leave(it->first, it->second);
        it = records_.erase(it);
    }
    batched_ = 0;
    for (Batch& b : batches_) {
        // Merging waits until all joins and leaves are in, so a batch that gained five pieces and
        // lost two is rebuilt once.
        if (b.dirty) Merge(b);
        batched_ += static_cast<int>(b.members.size());
    }
}

void StaticBatcher::Join(const MeshRenderer* key, Record& r) {
    const std::size_t n = r.mesh->positions.size();
    int chosen = -1, empty = -1;
    // First fit: takes the earliest matching batch with room, and remembers the first empty slot
    // in case there is none.
    for (std::size_t i = 0; i < batches_.size(); ++i) {
        Batch& b = batches_[i];
        if (b.members.empty()) {
            if (empty < 0) empty = static_cast<int>(i);
            continue;
        }
        // The max lets an oversized mesh in, but only alone. With 30000 vertices present, 2000
        // more fit and 3000 don't. A mesh of 40000 raises its own limit to 40000, which no
        // occupied batch can meet, so it gets a fresh one, and later pieces find that one full.
        if (b.shader == r.shader && b.renderType == r.renderType && b.layer == r.layer &&
            Same(b.outlineColor, r.outlineColor) && Same(b.outlineWidth, r.outlineWidth) &&
            b.vertices + n <= std::max(kBatchVertices, n)) {
            chosen = static_cast<int>(i);
            break;
        }
    }
    if (chosen < 0) {
        if (empty < 0) {
            empty = static_cast<int>(batches_.size());
            batches_.emplace_back();
        }
        chosen = empty;
        Batch& fresh = batches_[static_cast<std::size_t>(chosen)];
        fresh.shader = r.shader;
        fresh.renderType = r.renderType;
        fresh.layer = r.layer;
        fresh.outlineColor = r.outlineColor;
        fresh.outlineWidth = r.outlineWidth;
        fresh.look = std::make_shared<Material>("Static batch", r.shader);
        fresh.look->renderType = r.renderType;
        if (r.shader == ShaderKind::Outlined) {
            fresh.look->SetColor(Material::kOutlineColor, r.outlineColor);
            fresh.look->SetFloat(Material::kOutlineWidth, r.outlineWidth);
        }
        fresh.vertices = 0;
    }
    // Fetched by index only now, since emplace_back above may have moved the batches.
    Batch& b = batches_[static_cast<std::size_t>(chosen)];
    b.members.push_back(key);
    b.vertices += n;
    b.dirty = true;
    r.batch = chosen;
}

void StaticBatcher::Leave(const MeshRenderer* key, Record& r) {
    // The record must be in a batch: an index of -1 would turn into a huge offset. The vertex
    // count isn't lowered here; until Merge recounts, Join may see the batch as fuller than it is.
    Batch& b = batches_[static_cast<std::size_t>(r.batch)];
    std::erase(b.members, key);
    b.dirty = true;
    r.batch = -1;
}

void StaticBatcher::Merge(Batch& b) {
    b.dirty = false;
    // The slot itself stays in the list so that other records' indices keep their meaning. Its old
    // shader and layer may stay too, as Join overwrites them on reuse.
    if (b.members.empty()) {
        // Free for another shader or layer; the renderer lets go of the uploaded copy.
        b.mesh.reset();
        b.look.reset();
        b.colors.clear();
        b.hullNormals.clear();
        b.vertices = 0;
        return;
    }
    if (!b.mesh) {
        b.mesh = std::make_shared<Mesh>();
        b.mesh->name = "Static batch";
    }
    Mesh& out = *b.mesh;
    out.positions.clear();
    out.normals.clear();
    out.indices.clear();
    b.colors.clear();
    b.hullNormals.clear();
    const bool outlined = b.shader == ShaderKind::Outlined;
    // Exactly the room the members need: a batch lives as long as its scene, and grown one
    // vertex at a time it would keep up to twice that.
    std::size_t vertexCount = 0, indexCount = 0;
    for (const MeshRenderer* key : b.members) {
        const Mesh& m = *records_.at(key).mesh;
        vertexCount += m.positions.size();
        indexCount += m.indices.size();
    }
    out.positions.reserve(vertexCount);
    out.normals.reserve(vertexCount);
    out.indices.reserve(indexCount);
    b.colors.reserve(vertexCount);
    if (outlined) b.hullNormals.reserve(vertexCount);
    for (const MeshRenderer* key : b.members) {
        const Record& r = records_.at(key);
        const Mesh& m = *r.mesh;
        // Taken before this piece's vertices are added, it is where they start. After a first mesh
        // of 4 vertices the base is 4, and the second mesh's index 2 becomes 6.
        const auto base = static_cast<std::uint32_t>(out.positions.size());
        // Normals go through the inverse transpose, unnormalised: the shader normalises, as it
        // does for a mesh drawn on its own.
        const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(r.model)));
        for (std::size_t i = 0; i < m.positions.size(); ++i) {
            out.positions.push_back(glm::vec3(r.model * glm::vec4(m.positions[i], 1.0f)));
            out.normals.push_back(normal *
                                  (i < m.normals.size() ? m.normals[i] : glm::vec3(0, 1, 0)));
            // A vertex without a colour counts as white, leaving the material colour unchanged in
            // the product.
            const glm::vec4 vertex = i < m.colors.size() ? m.colors[i].ToFloat() : glm::vec4(1.0f);
            b.colors.push_back(r.colour * vertex);
        }
        for (std::uint32_t index : m.indices) out.indices.push_back(base + index);
        if (outlined) {
            // The hull pushes out along the model matrix itself, as for a piece drawn alone.
            const glm::mat3 push(r.model);
            for (const glm::vec3& s : meshes::SmoothNormals(m)) b.hullNormals.push_back(push * s);
        }
    }
    // Replaces Join's running total with the exact count, which also drops the vertices of members
    // that left.
    b.vertices = out.positions.size();
    // Comes last, once the arrays are complete, because the new version is what gets the mesh
    // uploaded again.
    out.Touch();
}

}  // namespace eng
