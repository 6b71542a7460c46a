// Racer colours, derived colours, freezing, hats, the outline, and the slide painter.
#include <set>

#include "content/assets.h"
#include "engine/anim/spline.h"
#include "engine/anim/spline_follower.h"
#include "engine/anim/spline_mesh_generator.h"
#include "engine/base/process_state.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/outline.h"
#include "game/camera/FaceCam.h"
#include "game/flow/GameManager.h"
#include "game/racers/PlayerMovement.h"
#include "game/racers/RacerId.h"
#include "game/rings/ColorManager.h"
#include "game/rings/PlayerColor.h"
#include "game/rings/TorusScript.h"
#include "game/rings/VertexPainter.h"
#include "scene_fixture.h"

namespace {

// The PlayerColor sits on the racer's first child, not on its root. Nothing is checked on the way,
// so a racer without that child or component brings the test down here.
PlayerColor& BodyColour(const eng::Ref<eng::GameObject>& racer) {
    return *racer->Child(0)->GetComponent<PlayerColor>();
}

// Needs no scene, since both functions are static. The expected trails of 0, 1 and 5 are the body
// times 1.15, capped at 255: 169 gives 194 and 245 gives 255. The greys differ: 191 darkens to 172
// and 56 brightens to 129. Indices 9 and -3 cover both ends outside the palette and expect white.
TEST(PaletteTest, IndicesAndDerivedColours) {
    struct Case {
        int index;
        eng::Color32 body, trail;
    } cases[] = {
        {0, {44, 169, 20, 255}, {51, 194, 23, 255}},
        {1, {0, 159, 255, 255}, {0, 183, 255, 255}},
        {5, {245, 61, 61, 255}, {255, 70, 70, 255}},
        {7, {191, 191, 191, 255}, {172, 172, 172, 255}},
        {8, {56, 56, 56, 255}, {129, 129, 129, 255}},
        {9, {255, 255, 255, 255}, {255, 255, 255, 255}},
        {-3, {255, 255, 255, 255}, {255, 255, 255, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(PlayerColor::PickColor(c.index), c.body);
        EXPECT_EQ(PlayerColor::TrailColor(c.index, c.body), c.trail);
    }
}

class ColourTest : public GameSceneTest {};

TEST_F(ColourTest, ThePlayerWearsTheSavedColourOnTheSharedMaterials) {
    // Saved before Boot, so that the scene finds the choice when it dresses the player.
    eng::Prefs::SetInt("Selected", 6);
    Boot();
    PlayerColor& pc = BodyColour(GameManager::Player);
    EXPECT_EQ(pc.newcolors, eng::Color32(255, 90, 169, 255));
    // The darker companion colour is 0.7 of the body, rounded: 255 gives 179, 90 gives 63 and 169
    // gives 118.
    EXPECT_EQ(pc.reswitch, eng::Color32(179, 63, 118, 255));
    EXPECT_EQ(eng::Color32::FromFloat(content::SharedAssets().playerBody->color()), pc.newcolors);
    EXPECT_FALSE(pc.rend->HasOwnCopy());
}

TEST_F(ColourTest, BotsColourTheirOwnCopiesAndFreezeGrey) {
    Boot();
    engine.FindObjectOfType<GameManager>()->StartLevel();
    PlayerColor& a = BodyColour(GameManager::Ennemy);
    PlayerColor& b = BodyColour(GameManager::Ennemy1);
    // Two bots get different colours and both are read back afterwards, so a material shared
    // between them would show the second colour on the first bot.
    a.ChangeColorBot(5);
    b.ChangeColorBot(1);
    EXPECT_EQ(eng::Color32::FromFloat(a.rend->material().color()), eng::Color32(245, 61, 61, 255));
    EXPECT_EQ(eng::Color32::FromFloat(b.rend->material().color()), eng::Color32(0, 159, 255, 255));
    a.Freeze(true);
    EXPECT_EQ(eng::Color32::FromFloat(a.rend->material().color()),
              eng::Color32(150, 150, 150, 255));
    // Freezing works the companion colour out anew from the grey, 150 times 0.7 being 105, while
    // newcolors stays as it was. That kept value is what thawing returns to, with 245 giving 172
    // and 61 giving 43 again.
    EXPECT_EQ(a.reswitch, eng::Color32(105, 105, 105, 255));
    EXPECT_EQ(a.newcolors, eng::Color32(245, 61, 61, 255));  // the colour itself is kept
    a.Freeze(false);
    EXPECT_EQ(eng::Color32::FromFloat(a.rend->material().color()), eng::Color32(245, 61, 61, 255));
    EXPECT_EQ(a.reswitch, eng::Color32(172, 43, 43, 255));
}

TEST_F(ColourTest, RingsOfOneRacerShareTheirColour) {
    Boot();
    Tap({600, 896});
    Frames(25);
    const eng::Color32 expected = BodyColour(GameManager::Ennemy).newcolors;
    for (auto* r : engine.Find("Rings_Start")->GetComponentsInChildren<TorusScript>()) {
        if (r->_wich != "Ennemy") continue;
        EXPECT_EQ(eng::Color32::FromFloat(r->_mesh->sharedMaterial()->color()), expected);
        // Compares the material handle itself, as an equal colour on a separate copy would pass
        // the check above.
        EXPECT_EQ(r->_mesh->sharedMaterial(), content::SharedAssets().ringMaterials[1]);
    }
}

TEST_F(ColourTest, EveryRacerOfTheRaceWearsItsSlotsColourOnItsRingsAndBanner) {
    Boot();
    Tap({600, 896});
    Frames(25);
    auto* colours = GameManager::ColorManager.get();
    ASSERT_NE(colours, nullptr);
    const auto rings = engine.Find("Rings_Start")->GetComponentsInChildren<TorusScript>();
    // Counts the rings compared, since a wrong ring tag would skip the whole inner loop and let
    // the test pass without a single check.
    int checked = 0;
    for (const racers::RacerInfo& racer : racers::kRacers) {
        if (!racer.races) continue;
        SCOPED_TRACE(racer.tag);
        eng::GameObject* root = engine.FindWithTag(racer.tag);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(colours->Of(racer.id).get(), root->Child(0)->GetComponent<PlayerColor>());
        EXPECT_EQ(FaceCam::WhichOne(racer.tag), racer.number);
        const auto& material =
            content::SharedAssets().ringMaterials[static_cast<std::size_t>(racer.colourSlot)];
        for (auto* r : rings) {
            if (r->gameObject().tag() != racer.ringTag) continue;
            ++checked;
            EXPECT_EQ(r->_wich, racer.tag);
            EXPECT_EQ(r->_mesh->sharedMaterial(), material);
        }
    }
    EXPECT_GT(checked, 0);
}

TEST_F(ColourTest, TheSharedRingColoursOfOneRunDoNotReachTheNext) {
    Boot();
    Tap({600, 896});
    Frames(25);
    // Held by value, so the old material can still be compared after the reset. The colour set on
    // it next is an odd one that a fresh ring material is not expected to have.
    const eng::SharedMaterial used = content::SharedAssets().ringMaterials[1];
    used->SetColor(glm::vec4(0.1f, 0.2f, 0.3f, 1.0f));
    eng::ResetProcessState();
    const eng::SharedMaterial fresh = content::SharedAssets().ringMaterials[1];
    EXPECT_NE(fresh, used);
    EXPECT_NE(eng::Color32::FromFloat(fresh->color()), eng::Color32::FromFloat(used->color()));
}

TEST_F(ColourTest, BotsWearNoLowHatsAndThePlayersOutlineFollowsItsSize) {
    Boot();
    engine.FindObjectOfType<GameManager>()->StartLevel();
    std::set<int> picks;
    PlayerColor& bot = BodyColour(GameManager::Ennemy2);
    // Sixty seeds sample the random pick widely enough to meet the bare-headed case, and fixed
    // seeds make each run draw the same hats. Pick 3 shows no hat at all; other picks show exactly
    // one child of the hat object.
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        engine.random().Seed(seed);
        bot.ChangeHatBot();
        picks.insert(bot._hatPick);
        int shown = 0;
        for (eng::Transform* h : bot.hat->Children()) shown += h->gameObject().ActiveSelf();
        EXPECT_EQ(shown, bot._hatPick == 3 ? 0 : 1);
    }
    // The set is ordered, so its first and last elements are the lowest and highest picks seen.
    EXPECT_GE(*picks.begin(), 3);
    EXPECT_LE(*picks.rbegin(), 11);
    EXPECT_TRUE(picks.count(3));

    GameManager::Player->transform().SetLocalScale(glm::vec3(1.0f));
    Frames(1);
    EXPECT_FLOAT_EQ(BodyColour(GameManager::Player)._outline->outlineWidth, 3.4f);
}

TEST_F(ColourTest, TheSlidePainterChargesFreshPaintAndForgivesOwnPaint) {
    Boot();
    auto& slide = engine.CreateObject("Slide");
    std::vector<glm::vec3> points{{0, 0, 0}, {0, 0, 10}, {0, 0, 20}};
    auto& spline = slide.AddComponent<eng::Spline>(points);
    auto& gen = slide.AddComponent<eng::SplineMeshGenerator>(eng::SplineStrip{2.0f, 0.0f});
    // One frame lets the strip be generated before the painter is pointed at it. The generator, a
    // distinctive colour and the start position are all in place before the painter is enabled
    // below.
    Frames(1);
    auto* racer = GameManager::Player.get();
    auto& painter = *racer->GetComponent<VertexPainter>();
    auto& pm = *racer->GetComponent<PlayerMovement>();
    auto& follower = *racer->GetComponent<eng::SplineFollower>();
    follower.SetSpline(&spline);
    follower.SetPercent(0.0);
    painter.meshGenerator = &gen;
    painter.color = {10, 20, 30, 255};
    painter.SetEnabled(true);
    Frames(1);
    const auto layout = gen.Layout();
    EXPECT_EQ(painter._segmentVertexCount, static_cast<int>(layout.segmentVertexCount));
    // Fresh paint over four segments: the racer shrinks and builds a debt of 2 at most.
    follower.SetPercent(3.5 * layout.step);
    Frames(1);
    EXPECT_TRUE(pm.resize);
    EXPECT_EQ(painter._count, 2.0f);
    EXPECT_EQ(gen.mesh()->colors[0], painter.color);
    // A second run over the same, now its own, paint: the debt runs down, then it stops shrinking.
    follower.SetPercent(0.0);
    Frames(1);
    follower.SetPercent(3.5 * layout.step);
    Frames(1);
    EXPECT_EQ(painter._count, 0.0f);
    EXPECT_FALSE(pm.resize);
}

}  // namespace
