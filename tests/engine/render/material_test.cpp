// Materials: a shared material recolours every renderer using it; a renderer's own copy
// recolours that renderer alone.
#include <gtest/gtest.h>

#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_generators.h"
#include "engine/render/mesh_renderer.h"

namespace {

// Checks how renderers share materials and how a copy made on demand splits one renderer from the
// rest. The fixture resets process-wide state before a test body runs and builds renderers on box
// meshes in its own engine. The sharing tests write a colour through one handle, such as a
// renderer's shared material, its own copy or the original pointer, and read it through another,
// which shows which handles reach the same object. The last two tests turn to named properties and
// to world bounds.
class MaterialTest : public ::testing::Test {
protected:
    void SetUp() override { eng::ResetProcessState(); }
    eng::MeshRenderer& Renderer(const char* name, eng::SharedMaterial m) {
        auto& o = engine.CreateObject(name);
        o.AddComponent<eng::MeshFilter>(eng::meshes::Box());
        return o.AddComponent<eng::MeshRenderer>(std::move(m));
    }
    eng::Engine engine;
};

const glm::vec4 kRed{1, 0, 0, 1};
const glm::vec4 kBlue{0, 0, 1, 1};

TEST_F(MaterialTest, ASharedMaterialRecoloursEveryRendererThatUsesIt) {
    auto rings = eng::MakeOutlinedMaterial("Rings", {1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 1});
    auto& a = Renderer("A", rings);
    auto& b = Renderer("B", rings);
    a.sharedMaterial()->SetColor(kRed);
    a.sharedMaterial()->SetColor(eng::Material::kOutlineColor, kBlue);
    EXPECT_EQ(b.sharedMaterial()->color(), kRed);
    // Written through the kOutlineColor constant and read by the literal name, so this also ties
    // the constant to that string.
    EXPECT_EQ(b.sharedMaterial()->GetColor("_OutlineColor"), kBlue);
    EXPECT_FALSE(a.HasOwnCopy());
}

TEST_F(MaterialTest, ARenderersOwnCopyRecoloursItAloneAndStaysItsOwn) {
    auto body = eng::MakeMaterial("Body", {1, 1, 1, 1});
    auto& bot = Renderer("Bot", body);
    auto& other = Renderer("Other", body);
    // The first call to material() makes the copy, so the write lands there and leaves body and
    // the other renderer white.
    bot.material().SetColor(kRed);
    EXPECT_TRUE(bot.HasOwnCopy());
    EXPECT_EQ(bot.material().color(), kRed);
    EXPECT_EQ(other.sharedMaterial()->color(), glm::vec4(1.0f));
    EXPECT_EQ(body->color(), glm::vec4(1.0f));
    // Asking again gives the same copy, which is now what the renderer shares.
    EXPECT_EQ(&bot.material(), bot.sharedMaterial().get());
    EXPECT_EQ(bot.sharedMaterial()->name, "Body (Instance)");
    // The shared material changing no longer reaches the copy.
    body->SetColor(kBlue);
    EXPECT_EQ(bot.material().color(), kRed);
    EXPECT_EQ(other.sharedMaterial()->color(), kBlue);
    // Giving it a shared material again ends the copy.
    bot.SetSharedMaterial(body);
    EXPECT_FALSE(bot.HasOwnCopy());
    // body turned blue above while the dropped copy was red, so blue proves that the renderer
    // reads body again.
    EXPECT_EQ(bot.sharedMaterial()->color(), kBlue);
}

TEST_F(MaterialTest, MaterialsByIndexAreCopiedOneByOne) {
    auto first = eng::MakeMaterial("First", kRed);
    auto second = eng::MakeMaterial("Second", kBlue);
    auto& r = Renderer("Two", first);
    r.SetSharedMaterials({first, second});
    ASSERT_EQ(r.MaterialCount(), 2);
    // Only slot 1 is copied: slot 0 keeps sharing, and second itself stays blue while the
    // renderer's list now holds the green copy.
    r.material(1).SetColor({0, 1, 0, 1});
    EXPECT_TRUE(r.HasOwnCopy(1));
    EXPECT_FALSE(r.HasOwnCopy(0));
    EXPECT_EQ(second->color(), kBlue);
    EXPECT_EQ(r.sharedMaterials()[1]->color(), glm::vec4(0, 1, 0, 1));
    // A renderer without a material gets a fresh one of its own.
    auto& bare = engine.CreateObject("Bare").AddComponent<eng::MeshRenderer>();
    EXPECT_EQ(bare.material().color(), glm::vec4(1.0f));
    EXPECT_TRUE(bare.HasOwnCopy());
}

TEST_F(MaterialTest, NamedPropertiesReadBackAndMissingOnesReadAsNothing) {
    eng::Material m("Ring", eng::ShaderKind::Outlined);
    EXPECT_EQ(m.color(), glm::vec4(1.0f));  // white until set
    EXPECT_FALSE(m.HasColor("_OutlineColor"));
    // A missing colour reads as all zeros, the same as a stored transparent black; HasColor is
    // what tells the two apart.
    EXPECT_EQ(m.GetColor("_OutlineColor"), glm::vec4(0.0f));
    EXPECT_EQ(m.GetFloat("_OutlineWidth"), 0.0f);
    m.SetColor("_OutlineColor", kBlue);
    m.SetFloat("_OutlineWidth", 3.0f);
    EXPECT_TRUE(m.HasColor("_OutlineColor"));
    EXPECT_EQ(m.GetColor("_OutlineColor"), kBlue);
    EXPECT_EQ(m.GetFloat("_OutlineWidth"), 3.0f);
    // The main colour's alpha of 0.5 makes the material transparent.
    m.SetColor({1, 1, 1, 0.5f});
    EXPECT_TRUE(m.IsTransparent());
    eng::Material rainbow("Rainbow");
    // The copy brings over the shader and the named values but leaves the target's name alone.
    rainbow.CopyPropertiesFrom(m);
    EXPECT_EQ(rainbow.name, "Rainbow");
    EXPECT_EQ(rainbow.shader, eng::ShaderKind::Outlined);
    EXPECT_EQ(rainbow.GetColor("_OutlineColor"), kBlue);
}

TEST_F(MaterialTest, WorldBoundsFollowTheObject) {
    auto& r = Renderer("Box", eng::MakeMaterial("M", kRed));
    r.transform().SetPosition({10, 0, 0});
    r.transform().SetLocalScale({2, 1, 1});
    const auto b = r.WorldBounds();
    // The default box is one unit wide, so a scale of 2 reaches 1 either side of x = 10, from 9 to
    // 11; y keeps its size of 1.
    EXPECT_NEAR(b.min.x, 9.0f, 1e-5f);
    EXPECT_NEAR(b.max.x, 11.0f, 1e-5f);
    EXPECT_NEAR(b.Size().y, 1.0f, 1e-5f);
}

}  // namespace
