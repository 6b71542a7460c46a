// The standings: the score tallies and their ranking, and the racers' finishing order taken
// once per race from the first finisher.
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "game/flow/GameManager.h"
#include "game/outcome/Score.h"
#include "game/outcome/WinOrDead.h"
#include "scene_fixture.h"

namespace {

// Checks two separate rankings: the tallies of Score, tested on bare objects without a scene, and
// the finishing order in the hub's players list, tested in the booted scene. Tallies can be
// changed and queried repeatedly; GetRank counts from 1 for the highest and gives 0 for an unknown
// tag. The finishing order is taken once, when RankePod sorts the racers by distance from the
// first finisher, and later calls leave it alone. Both keep equal entries in their earlier order,
// so the starting order decides ties.
TEST(ScoreRanking, TalliesRankHighestFirstAndTiesKeepTheirInsertionOrder) {
    struct Set {
        const char* tag;
        float value;
        // Chooses ExactScore, which sets the tally, over AddScore, which adds to it.
        bool exact;
    };
    struct Case {
        const char* name;
        std::vector<Set> sets;
        const char* asked;
        int rank;
    } cases[] = {
        {"all zero: the player first", {}, "Player", 1},
        {"all zero: the fifth racer last", {}, "Ennemy3", 5},
        {"no tally", {}, "Nobody", 0},
        {"a higher tally goes first", {{"Ennemy2", 2, false}}, "Ennemy2", 1},
        {"the others move down", {{"Ennemy2", 2, false}}, "Player", 2},
        {"ties keep the order", {{"Ennemy", 1, false}, {"Ennemy1", 1, false}}, "Ennemy1", 2},
        {"a new tag comes after equal ones", {{"Late", 0, true}}, "Late", 6},
        {"a new tag with the most is first", {{"Late", 5, true}}, "Late", 1},
        {"a tally that is not a number ranks last", {{"Player", std::nanf(""), true}}, "Player", 5},
        {"adds accumulate",
         {{"Ennemy3", 1, false}, {"Ennemy3", 1, false}, {"Player", 1.5f, true}},
         "Ennemy3",
         1},
    };
    // The expected ranks rest on five tags present from the start at zero, Player first and
    // Ennemy3 last. That is why a new tag at 0 ranks sixth, a NaN drops Player to fifth, and
    // Ennemy3 with 1 + 1 = 2 passes Player's 1.5.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Score score;
        for (const auto& s : c.sets) {
            if (s.exact)
                score.ExactScore(s.tag, s.value);
            else
                score.AddScore(s.tag, s.value);
        }
        EXPECT_EQ(score.GetRank(c.asked), c.rank);
    }
}

TEST(ScoreRanking, RankOverFreezesAddsButNotExactScores) {
    Score score;
    score.AddScore("Ennemy", 2);
    score.RankOver();
    score.AddScore("Ennemy1", 5);
    // Ennemy leads with 2, then come the zeros in insertion order: Player second, Ennemy1 third.
    EXPECT_EQ(score.GetRank("Ennemy1"), 3);  // unchanged: still among the zeros
    score.ExactScore("Ennemy1", 5);
    EXPECT_EQ(score.GetRank("Ennemy1"), 1);
}

TEST_F(GameSceneTest, TheCounterShowsZeroOnTheFirstFrameAndDecrementAddsItsAmount) {
    Boot();
    auto* score = GameManager::MScore.get();
    ASSERT_NE(score, nullptr);
    ASSERT_TRUE(score->tmPro);
    EXPECT_EQ(score->tmPro->text, "0");
    score->IncrementScore(2);
    // Despite its name this adds the argument, so lowering the score takes a negative one: 0 + 2 +
    // 3 = 5, then 5 - 4 = 1.
    score->DecrementScore(3);
    EXPECT_EQ(score->score, 5);
    score->DecrementScore(-4);
    EXPECT_EQ(score->tmPro->text, "1");
}

class StandingsTest : public GameSceneTest {
protected:
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        // An empty slot is written as a dash, so a missing racer keeps a visible position in the
        // comparison.
        for (const auto& p : GameManager::Wod->players) out.push_back(p ? p->name() : "-");
        return out;
    }
    static void At(const eng::Ref<eng::GameObject>& racer, glm::vec3 p) {
        racer->transform().SetPosition(p);
    }
};

TEST_F(StandingsTest, TheFirstFinisherOrdersTheStandingsOnceByDistanceTiesKeepingTheirOrder) {
    Boot();
    auto* wod = GameManager::Wod.get();
    // The starting order is asserted first because it settles the tie between Ennemy and Ennemy2.
    ASSERT_EQ(Names(), (std::vector<std::string>{"Player", "Ennemy", "Ennemy1", "Ennemy2"}));
    const std::string player = Names()[0];
    At(GameManager::Ennemy1, {0, 0, 100});  // the first across the line
    At(GameManager::Player, {0, 0, 90});    // 10 behind
    // The sideways offset counts too: 3 across and 4 along make a distance of 5.
    At(GameManager::Ennemy, {3, 0, 96});    // 5 away
    At(GameManager::Ennemy2, {-3, 0, 96});  // 5 away too: keeps its place after Ennemy
    wod->RankePod(GameManager::Ennemy1->transform());
    EXPECT_EQ(Names(), (std::vector<std::string>{"Ennemy1", "Ennemy", "Ennemy2", "Player"}));
    // Later arrivals change nothing, whatever they are measured from.
    At(GameManager::Player, {0, 0, 100});
    // Sorting again from here would lift Player from fourth to second, level with Ennemy1 at
    // distance 0, so the unchanged list proves that no second sort took place.
    wod->RankePod(GameManager::Player->transform());
    EXPECT_EQ(Names(), (std::vector<std::string>{"Ennemy1", "Ennemy", "Ennemy2", "Player"}));
}

TEST_F(StandingsTest, AMissingRacerStaysAtTheBackOfTheStandings) {
    Boot();
    auto* wod = GameManager::Wod.get();
    wod->players[1] = nullptr;  // a course without that bot
    At(GameManager::Player, {0, 0, 60});
    At(GameManager::Ennemy1, {0, 0, 100});
    At(GameManager::Ennemy2, {0, 0, 80});
    // The distances are 0 for Ennemy1, 20 for Ennemy2 and 40 for Player. The empty slot has none
    // and moves from second place to the end.
    wod->RankePod(GameManager::Ennemy1->transform());
    EXPECT_EQ(Names(), (std::vector<std::string>{"Ennemy1", "Ennemy2", "Player", "-"}));
}

}  // namespace
