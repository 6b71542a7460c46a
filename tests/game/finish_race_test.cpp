// A real race to its end: the first racer across the line puts the first three on the podium,
// in their places, colours and names, and hides the last one; the camera frames the podium.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/course_lists.h"
#include "engine/core/engine.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/text_mesh.h"
#include "game/bots/Autopilot.h"
#include "game/camera/CamFollow.h"
#include "game/camera/FaceCam.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelPattern.h"
#include "game/outcome/EndGame.h"
#include "game/outcome/WinOrDead.h"
#include "game/racers/PlayerMovement.h"
#include "scene_fixture.h"

namespace {

constexpr float kRaceLimit = 180.0f;  // game seconds

class FinishRaceTest : public GameSceneTest {};

TEST_F(FinishRaceTest, TheFirstFinisherPutsThreeRacersOnThePodium) {
    engine.random().Seed(1);
    ASSERT_TRUE(content::ChooseCourse("c1_tutorial"));
    engine.LoadSceneNow(content::kGameScene);
    engine.Step(kFrame);
    engine.FindWithTag("Player")->AddComponent<Autopilot>();
    engine.FindObjectOfType<GameManager>()->StartLevel();
    eng::Ref<EndGame> end(engine.FindObjectOfType<EndGame>());
    ASSERT_TRUE(end);

    // Until the podium names are written: the same frame as the first finisher's handling.
    for (float t = 0.0f; t < kRaceLimit && end && end->rank1Name->text.empty(); t += kFrame) {
        engine.Step(kFrame);
    }
    ASSERT_TRUE(end) << "the scene reloaded before the podium was filled";
    ASSERT_FALSE(end->rank1Name->text.empty()) << "nobody finished";
    EXPECT_TRUE(end->podium);
    EXPECT_NE(end->_win, end->lose);  // one of the two, never both

    const auto& standings = GameManager::Wod->players;
    ASSERT_EQ(standings.size(), 4u);
    const std::vector<eng::Ref<eng::Transform>> spots{end->rank1, end->rank2, end->rank3};
    const std::vector<eng::Ref<eng::TextMesh>> names{end->rank1Name, end->rank2Name,
                                                     end->rank3Name};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(standings[i]);
        auto* pm = standings[i]->GetComponent<PlayerMovement>();
        ASSERT_TRUE(pm && pm->child);
        // Every body stands on its step, 1.39 below its spot, the winner's too.
        const glm::vec3 standing = spots[i]->Position() - glm::vec3(0.0f, 1.39f, 0.0f);
        EXPECT_LT(glm::distance(pm->child->Position(), standing), 0.05f);
        ASSERT_TRUE(pm->fc);
        EXPECT_EQ(names[i]->text,
                  pm->fc->GetName().empty() ? standings[i]->name() : pm->fc->GetName());
    }
    EXPECT_EQ(standings[1]->tag(), "Untagged");
    EXPECT_EQ(standings[2]->tag(), "Untagged");
    EXPECT_FALSE(standings[3]->ActiveSelf());
    // Steps in the colours of their racers: the winner's from its own finish handling.
    const std::vector<std::pair<std::size_t, std::size_t>> stepOf{{0, 0}, {1, 5}, {2, 9}};
    for (const auto& [racer, step] : stepOf) {
        const auto* pm = standings[racer]->GetComponent<PlayerMovement>();
        EXPECT_EQ(eng::Color32::FromFloat(end->podMesh[step]->material().color()), pm->myOut)
            << racer;
    }

    // The camera settles on the podium, in front of it, looking at it.
    Frames(45);
    if (!end) return;  // the level moved on already
    auto* cam = engine.FindWithTag("MainCamera")->GetComponent<CamFollow>();
    EXPECT_TRUE(cam->_finish);
    EXPECT_TRUE(cam->pod);
    const glm::vec3 p = end->pod->transform().Position();
    const glm::vec3 c = cam->transform().Position();
    EXPECT_LT(c.z, p.z - 5.0f);
    EXPECT_GT(c.y, p.y);
    const glm::vec3 toPodium = glm::normalize(p - c);
    EXPECT_GT(glm::dot(cam->transform().Forward(), toPodium), 0.95f);
}

}  // namespace
