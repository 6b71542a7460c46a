// Static batching without a display: which renderers are merged, when they join and leave,
// and what the merged mesh holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_generators.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_registry.h"
#include "engine/render/static_batches.h"

namespace {

// Updates a piece must sit through before it can merge: after kSettle of them it is still drawn
// alone, and the next one merges it. The tests count in this constant, so they follow it when it
// is tuned.
constexpr int kSettle = eng::StaticBatcher::kSettleFrames;

class StaticBatchesTest : public ::testing::Test {
protected:
    void SetUp() override { eng::ResetProcessState(); }

    // Builds an object with a filter and a renderer. Without a mesh it gets a unit box, and a null
    // material is passed on as it is. The returned reference belongs to the engine and dangles
    // once the piece's object is destroyed.
    eng::MeshRenderer& Piece(glm::vec3 at, eng::SharedMaterial material,
                             eng::SharedMesh mesh = nullptr) {
        auto& o = engine.CreateObject("Piece");
        o.transform().SetPosition(at);
        o.AddComponent<eng::MeshFilter>(mesh ? mesh : eng::meshes::Box({1, 1, 1}));
        return o.AddComponent<eng::MeshRenderer>(std::move(material));
    }
    // The enabled renderers are gathered anew for each update, which is how a piece switched off
    // or destroyed between frames drops out of what the batcher sees.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) batcher.Update(eng::EnabledRenderers(engine));
    }
    // Gives the index into Batches(), or -1 for a piece drawn on its own. A renderer missing from
    // this frame's items fails the test and gives -2, so it can't be mistaken for an unmerged one.
    int BatchOf(const eng::MeshRenderer& r) const {
        for (const auto& item : batcher.Items())
            if (item.renderer == &r) return item.batch;
        ADD_FAILURE() << "not drawn this frame";
        return -2;
    }
    // Only valid for a merged piece: -1 cast to an unsigned index is huge, and at() throws. That
    // is why the tests assert BatchOf(r) >= 0 before they rely on the batch.
    const eng::StaticBatcher::Batch& Batch(const eng::MeshRenderer& r) const {
        return batcher.Batches().at(static_cast<std::size_t>(BatchOf(r)));
    }
    // The merged colour of the first vertex of `r`, a box, in its batch.
    glm::vec4 FirstColour(const eng::MeshRenderer& r) const {
        const auto& b = Batch(r);
        // Members stand in the order of their vertices. The product below holds only while every
        // earlier member is a box too: with 24 vertices each, the third starts at 48.
        const auto at = std::find(b.members.begin(), b.members.end(), &r) - b.members.begin();
        return b.colors.at(static_cast<std::size_t>(at) * kBoxVertices);
    }
    static inline const std::size_t kBoxVertices = eng::meshes::Box({1, 1, 1})->positions.size();

    eng::Engine engine;
    // Declared after the engine and so destroyed before it, while the renderers its batches point
    // to still exist.
    eng::StaticBatcher batcher;
    eng::SharedMaterial stone = eng::MakeMaterial("Stone", {0.5f, 0.5f, 0.5f, 1.0f});
};

TEST_F(StaticBatchesTest, StillPiecesOfOneMaterialMergeInWorldSpaceOnceSettled) {
    auto& a = Piece({10, 0, 0}, stone);
    auto& b = Piece({0, 5, 0}, stone);
    // Scaled before the first update, so the change doesn't restart the settling.
    b.transform().SetLocalScale({2, 2, 2});
    Frames(kSettle);
    EXPECT_EQ(BatchOf(a), -1);  // not yet: each is drawn on its own
    Frames(1);
    ASSERT_GE(BatchOf(a), 0);
    EXPECT_EQ(BatchOf(a), BatchOf(b));
    EXPECT_EQ(batcher.BatchedCount(), 2);

    const eng::Mesh& merged = *Batch(a).mesh;
    const eng::Mesh box = *eng::meshes::Box({1, 1, 1});
    ASSERT_EQ(merged.positions.size(), 2 * box.positions.size());
    ASSERT_EQ(merged.indices.size(), 2 * box.indices.size());
    const std::size_t n = box.positions.size();
    // The first piece moved, the second scaled and moved; the second's indices follow on.
    EXPECT_EQ(merged.positions[0], box.positions[0] + glm::vec3(10, 0, 0));
    // Exact equality works here: corners at half units, doubled and shifted by whole numbers, have
    // no rounding in float.
    EXPECT_EQ(merged.positions[n], box.positions[0] * 2.0f + glm::vec3(0, 5, 0));
    // Indices are relative to a piece's own vertices, so the second piece's are raised by the n
    // vertices before it. Left alone, they would draw the first box twice.
    EXPECT_EQ(merged.indices[box.indices.size()], box.indices[0] + n);
    ASSERT_EQ(Batch(a).colors.size(), merged.positions.size());
    EXPECT_EQ(Batch(a).colors[n], stone->color());
    // The merged copy lives as long as the scene: it holds no spare room.
    EXPECT_EQ(merged.positions.capacity(), merged.positions.size());
    EXPECT_EQ(merged.indices.capacity(), merged.indices.size());
    EXPECT_EQ(Batch(a).colors.capacity(), Batch(a).colors.size());
}

TEST_F(StaticBatchesTest, APieceThatMovesLeavesAtOnceAndComesBackWhenStillAgain) {
    auto& still = Piece({0, 0, 0}, stone);
    auto& door = Piece({3, 0, 0}, stone);
    Frames(kSettle + 1);
    ASSERT_GE(BatchOf(door), 0);
    // Kept as a number, because the update after the move raises the version of the batch's mesh.
    const std::uint64_t version = Batch(still).mesh->version;

    door.transform().SetPosition({3, 0, 1});
    Frames(1);
    EXPECT_EQ(BatchOf(door), -1);
    ASSERT_GE(BatchOf(still), 0);
    EXPECT_GT(Batch(still).mesh->version, version);  // merged again, without the door
    // One remaining piece still forms a batch, so it keeps an index of 0 or more instead of going
    // back to -1.
    EXPECT_EQ(Batch(still).members.size(), 1u);
    // Kept moving, it stays out; once still long enough it is merged where it now stands.
    for (int i = 0; i < 2 * kSettle; ++i) {
        // The loop runs for twice the settling time: a counter that ran on regardless of movement
        // would have merged the door by the end.
        door.transform().SetPosition({3, 0, 1.0f + static_cast<float>(i)});
        Frames(1);
        EXPECT_EQ(BatchOf(door), -1);
    }
    // The loop's last update already saw the final position, so kSettle more complete the wait.
    Frames(kSettle);
    EXPECT_EQ(BatchOf(door), BatchOf(still));
    EXPECT_EQ(Batch(door).members.size(), 2u);
    // A move of the parent moves the piece too.
    auto& holder = engine.CreateObject("Holder");
    door.transform().SetParent(&holder.transform());
    // A full wait lets the door settle again even if the new parent counts as a change.
    Frames(kSettle + 1);
    ASSERT_GE(BatchOf(door), 0);
    // Only the parent's transform is written. The door's local position stays the same, so the
    // batcher has to go by where the piece stands in the world.
    holder.transform().SetPosition({0, 1, 0});
    Frames(1);
    EXPECT_EQ(BatchOf(door), -1);
}

TEST_F(StaticBatchesTest, SwitchedOffOrDestroyedPiecesLeaveTheirBatch) {
    auto& a = Piece({0, 0, 0}, stone);
    auto& b = Piece({2, 0, 0}, stone);
    auto& c = Piece({4, 0, 0}, stone);
    Frames(kSettle + 1);
    ASSERT_EQ(Batch(a).members.size(), 3u);
    // Two ways of leaving, a disabled component and an inactive object, must both take effect on
    // the next update.
    b.SetEnabled(false);
    c.gameObject().SetActive(false);
    Frames(1);
    EXPECT_EQ(Batch(a).members.size(), 1u);
    EXPECT_EQ(Batch(a).mesh->positions.size(), eng::meshes::Box({1, 1, 1})->positions.size());
    // From here on `a` dangles, so the checks look at the items and counts and no longer ask for
    // its batch.
    engine.DestroyImmediate(a.gameObject());
    Frames(1);
    EXPECT_TRUE(batcher.Items().empty());
    EXPECT_EQ(batcher.BatchedCount(), 0);
}

TEST_F(StaticBatchesTest, ColoursAreBakedInSoOnlyShadersAndLayersSplitBatches) {
    auto red = eng::MakeMaterial("Red", {1, 0, 0, 1});
    auto wood = eng::MakeMaterial("Wood", {0.6f, 0.4f, 0.2f, 1.0f}, eng::ShaderKind::Unlit);
    auto painted = eng::meshes::Box({1, 1, 1});
    painted->colors.assign(painted->positions.size(), eng::Color32{128, 255, 0, 255});
    auto& a = Piece({0, 0, 0}, stone);
    auto& b = Piece({2, 0, 0}, wood);
    auto& c = Piece({4, 0, 0}, stone);
    c.gameObject().SetLayer(7);
    auto& d = Piece({6, 0, 0}, nullptr);  // the default material: lit, white
    auto& e = Piece({8, 0, 0}, red, painted);
    Frames(kSettle + 1);
    for (const auto* r : {&a, &b, &c, &d, &e}) ASSERT_GE(BatchOf(*r), 0);
    EXPECT_EQ(BatchOf(a), BatchOf(d));
    EXPECT_EQ(BatchOf(a), BatchOf(e));
    EXPECT_NE(BatchOf(a), BatchOf(b));  // unlit
    EXPECT_NE(BatchOf(a), BatchOf(c));  // another layer
    EXPECT_EQ(Batch(c).layer, 7);
    EXPECT_EQ(Batch(b).look->shader, eng::ShaderKind::Unlit);
    // The batch's own colour is white because each piece's colour already sits in its vertices.
    // This lets a, d and e share one draw.
    EXPECT_EQ(Batch(a).look->color(), glm::vec4(1.0f));

    // Each vertex carries its material's colour times its own.
    ASSERT_EQ(Batch(a).colors.size(), 3 * kBoxVertices);
    EXPECT_EQ(FirstColour(a), stone->color());
    EXPECT_EQ(FirstColour(d), glm::vec4(1.0f));
    // Red (1, 0, 0, 1) times the vertex colour (128, 255, 0, 255) / 255 keeps 128 / 255 of red,
    // and the material's zero removes the green.
    EXPECT_EQ(FirstColour(e), glm::vec4(128 / 255.0f, 0, 0, 1));

    // A colour change is merged again at once, still in one draw.
    const std::uint64_t version = Batch(a).mesh->version;
    // `a` and `c` share this material, so one call changes both pieces.
    stone->SetColor({0.2f, 0.2f, 0.2f, 1.0f});
    Frames(1);
    // A recoloured piece leaves its batch on the update that sees the change and comes back after
    // kSettle more, just as a moved one does.
    EXPECT_EQ(BatchOf(a), -1);
    Frames(kSettle);
    ASSERT_GE(BatchOf(a), 0);
    EXPECT_GT(Batch(a).mesh->version, version);
    EXPECT_EQ(FirstColour(a), glm::vec4(0.2f, 0.2f, 0.2f, 1.0f));
    // A shared material gone see-through is drawn blended, piece by piece.
    stone->SetColor({0.2f, 0.2f, 0.2f, 0.5f});
    // The wait goes past settling, so the -1 below means that the pieces are kept out and not
    // merely still waiting. `d` has no part in this material and stays merged.
    Frames(kSettle + 1);
    EXPECT_EQ(BatchOf(a), -1);
    EXPECT_EQ(BatchOf(c), -1);
    EXPECT_GE(BatchOf(d), 0);
    // A layer change moves the piece to the other layer's batch once it settles.
    b.gameObject().SetLayer(7);
    Frames(1);
    EXPECT_EQ(BatchOf(b), -1);
    Frames(kSettle);
    ASSERT_GE(BatchOf(b), 0);
    EXPECT_EQ(Batch(b).layer, 7);
}

TEST_F(StaticBatchesTest, OutlinedPiecesMergeWithTheirHullsByOutline) {
    auto thin = eng::MakeOutlinedMaterial("Ring", {1, 1, 1, 1}, {0, 0, 0, 1}, 3.0f);
    // Differs from the first in its fill colour only, which goes into the vertices. The third
    // differs from the first in outline width, which one draw can't vary, so it needs its own
    // batch.
    auto other = eng::MakeOutlinedMaterial("Ring 2", {1, 0, 0, 1}, {0, 0, 0, 1}, 3.0f);
    auto wide = eng::MakeOutlinedMaterial("Wide", {1, 1, 1, 1}, {0, 0, 0, 1}, 6.0f);
    auto& a = Piece({0, 0, 0}, thin);
    a.transform().SetLocalScale({2, 1, 1});
    auto& b = Piece({2, 0, 0}, other);
    auto& c = Piece({4, 0, 0}, wide);
    auto& d = Piece({6, 0, 0}, stone);
    Frames(kSettle + 1);
    ASSERT_GE(BatchOf(a), 0);
    EXPECT_EQ(BatchOf(a), BatchOf(b));  // one outline, two colours
    EXPECT_NE(BatchOf(a), BatchOf(c));
    EXPECT_NE(BatchOf(a), BatchOf(d));
    const auto& batch = Batch(a);
    EXPECT_EQ(batch.look->shader, eng::ShaderKind::Outlined);
    EXPECT_EQ(batch.look->GetFloat(eng::Material::kOutlineWidth), 3.0f);
    EXPECT_EQ(batch.look->GetColor(eng::Material::kOutlineColor), glm::vec4(0, 0, 0, 1));
    // Hull normals: each piece's own smoothed normals through its model matrix.
    const auto smooth = eng::meshes::SmoothNormals(*eng::meshes::Box({1, 1, 1}));
    ASSERT_EQ(batch.hullNormals.size(), 2 * kBoxVertices);
    // The test doesn't rely on which piece comes first: with two boxes in the batch, the vertices
    // of `a` start either at 0 or after one box.
    const bool aFirst = batch.members.front() == &a;
    const std::size_t at = aFirst ? 0 : kBoxVertices;
    // The normals go through the model matrix itself and are not brought back to unit length: a
    // corner's x of about 0.577 becomes 1.155. Without rotation the matrix amounts to a product by
    // component.
    EXPECT_EQ(batch.hullNormals[at], smooth[0] * glm::vec3(2, 1, 1));
    EXPECT_TRUE(Batch(d).hullNormals.empty());
    // A new outline width splits it off.
    other->SetFloat(eng::Material::kOutlineWidth, 6.0f);
    Frames(kSettle + 1);
    EXPECT_EQ(BatchOf(b), BatchOf(c));
}

TEST_F(StaticBatchesTest, PiecesThatMustBeDrawnAloneNeverJoin) {
    auto painted = eng::meshes::Box({1, 1, 1});
    auto broken = eng::meshes::Box({1, 1, 1});
    // Far past the box's 24 vertices. Shifted into a merged mesh, such an index would point at
    // another piece's vertices or beyond them all.
    broken->indices.back() = 100000;
    struct Case {
        std::string what;
        std::function<void(eng::MeshRenderer&)> make;
        // Run before each update, so the mesh counts as changed every frame and the piece can't
        // settle. Null for the cases that need only the setup in `make`, hence the check in the
        // loop.
        std::function<void(eng::MeshRenderer&)> eachFrame;
    };
    const std::vector<Case> cases = {
        {"transparent",
         [](eng::MeshRenderer& r) {
             r.SetSharedMaterial(eng::MakeMaterial("Glass", {1, 1, 1, 0.5f}));
         },
         nullptr},
        {"two materials",
         [&](eng::MeshRenderer& r) {
             // Both materials are opaque, so it is their number alone that keeps the piece out.
             r.SetSharedMaterials({stone, eng::MakeMaterial("Paint", {1, 0, 0, 1})});
         },
         nullptr},
        {"painted every frame",
         [&](eng::MeshRenderer& r) { r.GetComponent<eng::MeshFilter>()->mesh = painted; },
         [&](eng::MeshRenderer&) { painted->Touch(); }},
        {"index past its vertices",
         [&](eng::MeshRenderer& r) { r.GetComponent<eng::MeshFilter>()->mesh = broken; }, nullptr},
        {"no mesh", [](eng::MeshRenderer& r) { r.GetComponent<eng::MeshFilter>()->mesh.reset(); },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& r = Piece({0, 0, 0}, stone);
        c.make(r);
        // Three times the settling time, so that a piece still at -1 has been refused and isn't
        // just waiting.
        for (int i = 0; i < 3 * kSettle; ++i) {
            if (c.eachFrame) c.eachFrame(r);
            Frames(1);
        }
        EXPECT_EQ(BatchOf(r), -1);
        // Each case starts with its own piece alone. The update that follows lets the batcher drop
        // this one first.
        engine.DestroyImmediate(r.gameObject());
        Frames(1);
    }
}

}  // namespace
