// The finish at the end of a course: the end-bar labels and colours, the two layouts, who wins
// at the line, the podium placement and colours, and the chest's multiplier reaching the payout.
#include <cmath>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/finish_prefab.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/text_mesh.h"
#include "game/camera/CamFollow.h"
#include "game/camera/FaceCam.h"
#include "game/economy/ChestGem.h"
#include "game/flow/GameManager.h"
#include "game/outcome/EndGame.h"
#include "game/outcome/WinOrDead.h"
#include "game/racers/PlayerMovement.h"
#include "game/rings/PlayerColor.h"
#include "game/track/Door.h"
#include "scene_fixture.h"

namespace {

// A number format with a decimal comma, as some devices use.
struct CommaPoint : std::numpunct<char> {
    // Only the decimal point changes; the rest of the number format stays that of the base facet.
    char do_decimal_point() const override { return ','; }
};

// Tests build a finish into the booted scene, trigger its events directly with calls such as
// HeWins, HeLose, Chest or PlaceRank, and read the outcome from EndGame and from the shared
// WinOrDead. Build() boots the scene anew, so a reference from an earlier Build() must not be used
// after the next one.
class FinishTest : public GameSceneTest {
protected:
    // The game scene with a course finish far past the start area; `podium` is the layout the
    // level confirms on its first frame.
    EndGame& Build(bool podium, int blocks = 6) {
        // The scene has to exist before the course is created in it and before the GameManager
        // flags below are set.
        Boot();
        auto& course = engine.CreateObject("Course");
        content::CourseFinish f;
        f.at = {0.0f, 0.0f, 300.0f};
        f.blocks = blocks;
        content::BuildFinish(course, f);
        // The layout must be chosen before Confirm is raised and a frame runs, because that frame
        // is when the finish reads it.
        GameManager::Podium = podium;
        GameManager::Confirm = true;
        Frames(1);
        auto* end = course.GetComponentInChildren<EndGame>(true);
        EXPECT_NE(end, nullptr);
        return *end;
    }
    WinOrDead& Wod() { return *GameManager::Wod; }

    // Returns the labels in block order and checks on the way that both text meshes of a block say
    // the same.
    static std::vector<std::string> Labels(const EndGame& end) {
        std::vector<std::string> out;
        for (int i = 0; i < end.multGroup->ChildCount(); ++i) {
            // A block's first child is its body. Children 0 and 1 of the body carry the painted
            // meshes, children 2 and 3 the two labels.
            eng::Transform* body = end.multGroup->Child(i)->Child(0);
            const auto* a = body->Child(2)->gameObject().GetComponent<eng::TextMesh>();
            const auto* b = body->Child(3)->gameObject().GetComponent<eng::TextMesh>();
            EXPECT_EQ(a->text, b->text);
            out.push_back(a->text);
        }
        return out;
    }
};

TEST_F(FinishTest, SixBlocksAreLaidOutLabelledAndPaintedWithAPointWhateverTheNumberFormat) {
    // Each block adds 0.2 to the one before, starting from 1: block 5 gives 1 + 5 x 0.2 = 2,
    // written without a decimal.
    const std::vector<std::string> expected{"x1", "x1.2", "x1.4", "x1.6", "x1.8", "x2"};
    {
        EndGame& end = Build(true);
        EXPECT_EQ(Labels(end), expected);
        for (int i = 0; i < 6; ++i) {
            eng::Transform* block = end.multGroup->Child(i);
            EXPECT_FLOAT_EQ(block->LocalPosition().z, 3.0f * static_cast<float>(i));
            for (int k = 0; k < 2; ++k) {
                auto* r = block->Child(0)->Child(k)->gameObject().GetComponent<eng::MeshRenderer>();
                // Both meshes of block i use the very material at index i of the colour list, so
                // the pointers are compared and not the colours.
                EXPECT_EQ(r->sharedMaterial(), end.rainbow[static_cast<std::size_t>(i)]) << i;
            }
        }
    }
    // The locale owns the facet created here and deletes it when the last locale using it goes
    // away, so the test must not delete it.
    const std::locale before =
        std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    // A stream takes the global locale when it is constructed, so the probe has to be created
    // after the switch.
    std::ostringstream probe;
    probe << 1.5;
    EXPECT_EQ(probe.str(), "1,5");  // the format is in force
    // The finish is built again so that its labels are written while the comma format is in force.
    EndGame& end = Build(true);
    EXPECT_EQ(Labels(end), expected);
    // The global locale belongs to the whole process, so leaving the comma in place would change
    // number output in later tests. The checks above are EXPECTs, which do not return early and
    // skip this line.
    std::locale::global(before);
}

TEST_F(FinishTest, ABarWithFewerColoursThanBlocksRepeatsTheColours) {
    Boot();
    auto& course = engine.CreateObject("Course");
    content::CourseFinish f;
    f.at = {0.0f, 0.0f, 300.0f};
    f.blocks = 7;
    content::BuildFinish(course, f);
    auto* end = course.GetComponentInChildren<EndGame>(true);
    // Build() cannot be used here: it runs a frame, and the colour list has to be shortened before
    // the bar is laid out on that frame.
    end->rainbow.resize(3);
    Frames(1);  // laid out on its first frame
    for (int i = 0; i < 7; ++i) {
        auto* r = end->multGroup->Child(i)
                      ->Child(0)
                      ->Child(1)
                      ->gameObject()
                      .GetComponent<eng::MeshRenderer>();
        // With three colours the list starts over at block 3, and block 6 is back at colour 0.
        EXPECT_EQ(r->sharedMaterial(), end->rainbow[static_cast<std::size_t>(i % 3)]) << i;
    }
    EXPECT_EQ(Labels(*end).back(), "x2.2");
}

TEST_F(FinishTest, BlockLabelsRoundToOneDecimalAndSurviveNonFiniteInput) {
    struct Case {
        float multiplier;
        const char* label;
    };
    // 1.2000001 must not show its float error, and 10 must keep its zero although a trailing ".0"
    // is dropped. 1.25 is exact in binary, so it is a true tie, and the expected label takes the
    // even digit, 1.2. NaN and infinity fall back to the label of the lowest block.
    for (const Case& c : std::vector<Case>{{1.0f, "x1"},
                                           {1.2000001f, "x1.2"},
                                           {2.6f, "x2.6"},
                                           {10.0f, "x10"},
                                           {0.4f, "x0.4"},
                                           {1.25f, "x1.2"},
                                           {std::nanf(""), "x1"},
                                           {INFINITY, "x1"}}) {
        EXPECT_EQ(EndGame::BlockLabel(c.multiplier), c.label) << c.multiplier;
    }
}

TEST_F(FinishTest, TheConfirmedLayoutShowsThePodiumOrTheEndBar) {
    {
        EndGame& end = Build(true);
        EXPECT_FALSE(end._once2);
        EXPECT_TRUE(end.podium);
        // The podium starts the player at place 1, and bots arriving earlier push that number up.
        // The end bar has no ranking and keeps 0.
        EXPECT_EQ(Wod().place, 1);
        EXPECT_TRUE(end.pod->ActiveSelf());
        EXPECT_FALSE(end.plat->ActiveSelf());
        EXPECT_FALSE(end.riseUp->gameObject().ActiveSelf());
    }
    EndGame& end = Build(false);
    EXPECT_FALSE(end.podium);
    EXPECT_EQ(Wod().place, 0);
    EXPECT_FALSE(end.pod->ActiveSelf());
    EXPECT_TRUE(end.plat->ActiveSelf());
    const glm::vec3 risen = end._initialpos;
    // _initialpos keeps the raised position. Until the player wins, the platform waits 4000 below
    // it, inactive.
    EXPECT_NEAR(end.riseUp->Position().y, risen.y - 4000.0f, 1e-3f);
    // The player first at the line: the platform behind the bar rises into place.
    end.HeWins(false);
    EXPECT_TRUE(end._win);
    EXPECT_TRUE(end.riseUp->gameObject().ActiveSelf());
    EXPECT_TRUE(end.ps1->ActiveSelf());
    EXPECT_TRUE(end.ps2->ActiveSelf());
    // 20 frames are about 0.67 s, by which time the rise must have ended at the local origin of
    // the platform's parent.
    Frames(20);
    EXPECT_NEAR(end.riseUp->LocalPosition().x, 0.0f, 1e-4f);
    EXPECT_NEAR(end.riseUp->LocalPosition().y, 0.0f, 1e-4f);
}

TEST_F(FinishTest, WhoReachesTheLineFirstDecidesThePlace) {
    // 'b' a bot arrives, 'p' the player arrives.
    struct Case {
        const char* order;
        int place;
        bool win, lose, stopped;
    };
    // Followed for "bbp": the place starts at 1, the two bots raise it to 2 and then 3, and the
    // player's arrival freezes it there as a loss. For "pbb" the win comes first, so the later
    // HeLose calls leave the place at 1.
    const std::vector<Case> cases{
        {"p", 1, true, false, false},
        {"bp", 2, false, true, true},    // after a bot the place is frozen, no win
        {"bpb", 2, false, true, true},   // bots after the freeze change nothing
        {"bbp", 3, false, true, true},   // one place per bot before the player
        {"pbb", 1, true, false, false},  // once the player has won, bots change nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        // The place and the outcome flags must start afresh, or one order of arrival would count
        // on from the one before.
        eng::ResetProcessState();
        EndGame& end = Build(true);
        for (const char* k = c.order; *k; ++k) {
            if (*k == 'p') {
                end.HeWins(end.podium);
            } else {
                end.HeLose();
            }
        }
        EXPECT_EQ(Wod().place, c.place);
        EXPECT_EQ(end._win, c.win);
        EXPECT_EQ(end.lose, c.lose);
        // The rank is frozen only when the player arrives behind a bot; a win leaves this flag
        // false.
        EXPECT_EQ(end._stoprank, c.stopped);
        EXPECT_FALSE(end._win && end.lose);
    }
}

TEST_F(FinishTest, TheWinnerPaintsTheDoorWithTheOutlineOfItsColour) {
    struct Case {
        int index;
        eng::Color32 fill, outline;
    };
    // Index 0 keeps the fill, its alpha of 200 included. Index 8 brightens by 2.3: 100 becomes
    // 230, 50 becomes 115, and 200 would become 460 but stops at 255. Index 7 darkens by 0.9, so
    // 100, 50, 20 become 90, 45, 18.
    for (const Case& c : std::vector<Case>{{0, {100, 50, 20, 200}, {100, 50, 20, 200}},
                                           {8, {100, 50, 200, 255}, {230, 115, 255, 255}},
                                           {7, {100, 50, 20, 255}, {90, 45, 18, 255}}}) {
        EXPECT_EQ(EndGame::OutlineColor(c.fill, c.index), c.outline) << c.index;
    }
    EndGame& end = Build(true);
    auto* pc = GameManager::Player->GetComponentInChildren<PlayerColor>(true);
    ASSERT_NE(pc, nullptr);
    end.HeWins(true);
    // The expected outline is worked out from the player's current colour and index, so the check
    // holds whichever colour the player has.
    EXPECT_EQ(end._outl, EndGame::OutlineColor(pc->newcolors, pc->color));
}

TEST_F(FinishTest, EachPlacePaintsItsOwnPodiumStep) {
    struct Case {
        int place;
        int from, to;  // painted steps [from, to)
    };
    // The 13 steps split into 5 for the first place and 4 each for the second and third. Places
    // outside 1 to 3 paint nothing.
    for (const Case& c :
         std::vector<Case>{{1, 0, 5}, {2, 5, 9}, {3, 9, 13}, {0, 0, 0}, {4, 0, 0}}) {
        SCOPED_TRACE(c.place);
        eng::ResetProcessState();
        EndGame& end = Build(true);
        ASSERT_EQ(end.podMesh.size(), 13u);
        std::vector<glm::vec4> before;
        // Copies of the colours are taken before painting, so that the steps of the other places
        // can be shown to be unchanged.
        for (auto& r : end.podMesh) before.push_back(r->material().color());
        const eng::Color32 paint{10, 200, 30, 255};
        end.ColorPodium(paint, c.place);
        for (int i = 0; i < 13; ++i) {
            const glm::vec4 now = end.podMesh[static_cast<std::size_t>(i)]->material().color();
            if (i >= c.from && i < c.to) {
                // The painted colour went from bytes to floats, so it is converted back to bytes
                // before comparing. Untouched steps are compared as exact floats.
                EXPECT_EQ(eng::Color32::FromFloat(now), paint) << i;
            } else {
                EXPECT_EQ(now, before[static_cast<std::size_t>(i)]) << i;
            }
        }
    }
}

TEST_F(FinishTest, ThePodiumPlacementPutsTheFirstThreeOnTheirSpotsAndHidesTheLast) {
    EndGame& end = Build(true);
    engine.FindObjectOfType<GameManager>()->StartLevel();  // the bots join the race
    Frames(2);
    // The order is the standing: a bot wins, the player is second, another bot is third and the
    // last one is left over. This puts the player on a losing step.
    std::vector<eng::GameObject*> racers{GameManager::Ennemy1.get(), GameManager::Player.get(),
                                         GameManager::Ennemy.get(), GameManager::Ennemy2.get()};
    for (auto* r : racers) ASSERT_NE(r, nullptr);
    // The standings are filled by hand, so the placement can be tested without running a race.
    Wod().players.assign(racers.begin(), racers.end());
    // The colours are read before PlaceRank(), so the steps are compared with what the racers wore
    // when they were placed.
    const eng::Color32 second = racers[1]->GetComponent<PlayerMovement>()->myOut;
    const eng::Color32 third = racers[2]->GetComponent<PlayerMovement>()->myOut;
    end.PlaceRank();

    const std::vector<eng::Ref<eng::Transform>> spots{end.rank1, end.rank2, end.rank3};
    const std::vector<eng::Ref<eng::TextMesh>> names{end.rank1Name, end.rank2Name, end.rank3Name};
    for (std::size_t i = 0; i < 3; ++i) {
        auto* pm = racers[i]->GetComponent<PlayerMovement>();
        ASSERT_TRUE(pm->child);
        // Standing on the step, 1.39 below the spot.
        const glm::vec3 standing = spots[i]->Position() - glm::vec3(0.0f, 1.39f, 0.0f);
        EXPECT_LT(glm::distance(pm->child->Position(), standing), 1e-3f) << i;
        EXPECT_TRUE(pm->fin) << i;
        // The name shown comes from the racer's fc when it has one that is not empty, and
        // otherwise from the object's own name.
        const std::string banner =
            pm->fc && !pm->fc->GetName().empty() ? pm->fc->GetName() : racers[i]->name();
        EXPECT_EQ(names[i]->text, banner) << i;
    }
    // Places 2 and 3 leave the race (untagged) and keep moving for their podium animation.
    EXPECT_EQ(racers[1]->tag(), "Untagged");
    EXPECT_EQ(racers[2]->tag(), "Untagged");
    // The winner keeps its tag; only places 2 and 3 lose theirs.
    EXPECT_EQ(racers[0]->tag(), "Ennemy1");
    EXPECT_TRUE(racers[1]->GetComponent<PlayerMovement>()->enabled());
    EXPECT_TRUE(racers[2]->GetComponent<PlayerMovement>()->enabled());
    EXPECT_FALSE(racers[3]->ActiveSelf());
    // Index 5 is the first step of the second place and index 12 the last step of the third, so
    // both ends of the range 5 to 12 are covered.
    EXPECT_EQ(eng::Color32::FromFloat(end.podMesh[5]->material().color()), second);
    EXPECT_EQ(eng::Color32::FromFloat(end.podMesh[12]->material().color()), third);
}

TEST_F(FinishTest, APodiumPlacementWithMissingRacersSkipsThem) {
    EndGame& end = Build(true);
    eng::GameObject* gone = &engine.CreateObject("Gone");
    // The reference is made while the object still exists. After the Destroy and one frame it
    // points at nothing, as for a racer removed during the race.
    Wod().players = {GameManager::Player, eng::Ref<eng::GameObject>(gone)};
    engine.Destroy(*gone);
    Frames(1);
    end.PlaceRank();
    EXPECT_FALSE(end.rank1Name->text.empty());
    // The lost racer held the second entry, so its label stays empty while the first place is
    // still filled.
    EXPECT_TRUE(end.rank2Name->text.empty());
    EXPECT_TRUE(end.rank3Name->text.empty());
    Wod().players.clear();
    end.PlaceRank();  // nobody at all
}

TEST_F(FinishTest, TheChestPaysByTheMultiplierOfItsBlockAfterItOpens) {
    struct Case {
        int block;
        float multiplier;
    };
    for (const Case& c : std::vector<Case>{{0, 1.0f}, {4, 1.8f}}) {
        SCOPED_TRACE(c.block);
        eng::ResetProcessState();
        EndGame& end = Build(false);
        // Chest() receives an object two levels below the block and has to find the block it
        // belongs to from there: block 4 gives 1 + 4 x 0.2 = 1.8.
        eng::Transform* inside = end.multGroup->Child(c.block)->Child(0)->Child(0);
        end.Chest(*inside);
        EXPECT_FLOAT_EQ(end._chestMultiplier, c.multiplier);
        Frames(50);  // 1.67 s: not yet
        EXPECT_TRUE(Wod().outcomes.empty());
        // 58 frames in all, about 1.93 s. The payout must fall between the two checks, and exactly
        // one outcome may be recorded.
        Frames(8);
        ASSERT_EQ(Wod().outcomes.size(), 1u);
        EXPECT_EQ(Wod().outcomes[0], "win:" + GameManager::Player->name());
        EXPECT_FLOAT_EQ(Wod().Describe()["_multiplicator"].get<float>(), c.multiplier);
    }
}

TEST_F(FinishTest, AChestPayoutDueAfterTheFinishIsGoneIsDropped) {
    EndGame& end = Build(false);
    end.Chest(*end.multGroup->Child(2)->Child(0)->Child(0));
    engine.Destroy(end.gameObject());
    // 70 frames are about 2.3 s, well past the moment at which the payout would have come, so an
    // empty list means it was dropped and not merely late.
    Frames(70);
    EXPECT_TRUE(Wod().outcomes.empty());
}

TEST_F(FinishTest, TheChestOnTheBarOpensWhenThePlayerTouchesIt) {
    EndGame& end = Build(false);
    ASSERT_TRUE(end.chestGem);
    // The chest hangs under the block's body, so the block is two parents up. The next check
    // confirms this by finding the bar above it.
    eng::Transform* block = end.chestGem->transform().Parent()->Parent();
    ASSERT_EQ(block->Parent(), end.multGroup.get());
    EXPECT_EQ(block->SiblingIndex(), end.multGroup->ChildCount() - 1);
    // The chest stands on the last block: the bar's best multiplier.
    GameManager::Player->transform().SetPosition(end.chestGem->transform().Position());
    Frames(3);
    // With six blocks the last index is 5, so the expected multiplier is 1 + 5 x 0.2 = 2.
    EXPECT_FLOAT_EQ(end._chestMultiplier, EndGame::BlockMultiplier(block->SiblingIndex()));
}

TEST_F(FinishTest, WhoeverWinsTheCameraSettlesOnThePodiumOverTheFinishDoor) {
    // The player's win and a bot's win reach the camera by different calls, yet both must end in
    // the same view.
    for (bool botFirst : {false, true}) {
        SCOPED_TRACE(botFirst);
        eng::ResetProcessState();
        EndGame& end = Build(true);
        engine.FindObjectOfType<GameManager>()->StartLevel();
        Frames(2);
        auto* cam = engine.FindWithTag("MainCamera")->GetComponent<CamFollow>();
        ASSERT_TRUE(cam->podiumView);
        if (botFirst) {
            // The winning bot's body is followed, as the racers' finish handling does.
            end.HeLose();
            cam->target = GameManager::Ennemy->GetComponent<PlayerMovement>()->child;
            cam->Over(true);
        } else {
            end.HeWins(true);
        }
        // 90 frames, 3 s, give the camera time to stop moving before its position is measured.
        Frames(90);
        const glm::vec3 p = end.pod->transform().Position();
        const glm::vec3 c = cam->transform().Position();
        const glm::vec3 doorTop = end.door->transform().Position() + glm::vec3(0.0f, 6.0f, 0.0f);
        EXPECT_LT(c.z, doorTop.z);  // in front of the door...
        EXPECT_GT(c.y, doorTop.y);  // ...and above it
        // A dot product above 0.9 means that the podium lies within about 26 degrees of the centre
        // of the view.
        EXPECT_GT(glm::dot(cam->transform().Forward(), glm::normalize(p - c)), 0.9f);
        // The whole podium fits across the lens.
        const float across =
            2.0f * glm::distance(c, p) *
            std::tan(glm::radians(cam->GetComponent<eng::Camera>()->fieldOfView) / 2.0f);
        // The width seen at the podium's distance must exceed 9 units, 4.5 to each side. With a 60
        // degree view at distance 10, for example, it would be 2 x 10 x 0.577 = 11.5.
        EXPECT_GT(across, 2.0f * 4.5f);
    }
}

}  // namespace
