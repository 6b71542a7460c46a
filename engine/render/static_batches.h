#pragma once
// Static batching: the opaque meshes of a scene that stay where they are (floors, walls
// and posts) are merged, in world space, into one mesh per shader and layer,
// so the whole scene costs a few draws instead of one per piece. Each piece's material colour
// is multiplied into its vertex colours (kept as floats, so the product is the one the shader
// would have made), which lets pieces of different colours share a draw; a colour change
// re-merges the batch.
//
// "Static" is noticed, not declared: a renderer whose world matrix, mesh (and its version),
// material and layer have stayed the same for kSettleFrames frames joins its batch; the first
// frame any of them differs it leaves it and is drawn on its own again, so a door that swings
// or a platform that drops moves at once, and rejoins once it has been still a while. Only
// renderers with a single opaque lit, unlit or outlined material are batched; transparent and
// multi-material ones (an overlay pass must draw after its base) are always drawn alone.
// Outlined pieces share a batch only with pieces of the same outline colour and width, whose
// inverted hull is then drawn merged too.
//
// The batcher only decides and merges; the renderer uploads a batch's mesh when its version
// changes and draws it with an identity model matrix.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/mesh.h"
#include "engine/core/ref.h"
#include "engine/render/material.h"

namespace eng {

class MeshFilter;
class MeshRenderer;

class StaticBatcher {
public:
    static constexpr int kSettleFrames = 10;
    // A batch grows to about this many vertices before another is started for its material,
    // so one piece coming or going re-merges a bounded amount.
    static constexpr std::size_t kBatchVertices = 32768;

    struct Batch {
        ShaderKind shader = ShaderKind::Lit;
        std::string renderType;  // replacement rendering picks surfaces by it
        int layer = 0;
        glm::vec4 outlineColor{0.0f};  // outlined batches
        float outlineWidth = 0.0f;
        // What the batch is drawn with: white in the shader, tag and outline of its members.
        SharedMaterial look;
        // The members' meshes in world space, without colours; its version bumps on a change.
        SharedMesh mesh;
        std::vector<glm::vec4> colors;  // per vertex of `mesh`: vertex colour times material colour
        // Outlined batches: per vertex, the piece's smoothed normal through its model matrix.
        std::vector<glm::vec3> hullNormals;
        std::vector<const MeshRenderer*> members;
        std::size_t vertices = 0;
        bool dirty = false;
    };

    // One renderer of this frame, in the order given to Update.
    struct Item {
        MeshRenderer* renderer = nullptr;
        SharedMesh mesh;  // the renderer's mesh (null when it has none)
        glm::mat4 model{1.0f};
        int batch = -1;  // the batch drawing it, or -1: drawn on its own
    };

    // Once a frame, with every switched-on renderer in drawing order: follows what moved or
    // changed, re-merges the batches that gained or lost a member.
    void Update(const std::vector<MeshRenderer*>& renderers);

    const std::vector<Item>& Items() const { return items_; }
    const std::vector<Batch>& Batches() const { return batches_; }
    // Renderers drawn by a batch this frame.
    int BatchedCount() const { return batched_; }
    void Clear();

private:
    struct Record {
        Ref<MeshRenderer> renderer;  // tells a new renderer at a freed one's address
        Ref<MeshFilter> filter;
        SharedMesh mesh;
        std::uint64_t meshVersion = 0;
        SharedMaterial material;
        glm::vec4 colour{1.0f};
        ShaderKind shader = ShaderKind::Lit;
        std::string renderType;
        glm::vec4 outlineColor{0.0f};
        float outlineWidth = 0.0f;
        int layer = 0;
        glm::mat4 model{1.0f};
        bool batchable = false;
        int still = 0;  // frames unchanged, up to kSettleFrames
        int batch = -1;
        std::uint64_t seen = 0;
    };

    void Join(const MeshRenderer* key, Record& r);
    void Leave(const MeshRenderer* key, Record& r);
    void Merge(Batch& b);

    std::unordered_map<const MeshRenderer*, Record> records_;
    std::vector<Batch> batches_;
    std::vector<Item> items_;
    std::uint64_t frame_ = 0;
    int batched_ = 0;
};

}  // namespace eng
