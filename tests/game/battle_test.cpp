// Battle mode through the real game scene: a match of three races with a scripted finishing
// order, the board and the reloads between races, leaving the app mid-match, the rank ladder,
// the opponent search, the round screen, the two rewarded offers and damaged saved lists.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/platform/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "fake_mediation.h"
#include "game/ads/GorskAds.h"
#include "game/battle/Battle.h"
#include "game/battle/FakeSearch.h"
#include "game/battle/StartBattle.h"
#include "game/camera/FaceCam.h"
#include "game/flow/GameManager.h"
#include "game/flow/Level.h"
#include "game/outcome/WinOrDead.h"
#include "game/rings/PlayerColor.h"
#include "scene_fixture.h"

namespace {

using Order = std::vector<std::string>;

// Drives battle mode from outside: tests start a match with StartBattle, script a race result with
// FinishRace, step frames until the scene reloads, then check the Battle object, the UI objects
// and the saved prefs against each other. A reload replaces the scene's objects, so B() and
// Object() look them up afresh on every call; a pointer kept across a reload is stale.
class BattleTest : public GameSceneTest {
protected:
    // Past the first level, where battle mode is offered.
    void BootPastLevelOne() {
        // The guard keeps a level that a test has already stored. The write has to come before
        // Boot, because the scene decides from the saved level whether to offer battle mode.
        if (!eng::Prefs::HasKey("level")) eng::Prefs::SetInt("level", 2);
        Boot();
    }
    Battle& B() { return *Find<Battle>("Battle"); }
    eng::GameObject* Object(const char* name) { return engine.FindIncludingInactive(name); }
    // A missing object counts as hidden, so a false result does not prove that an object of this
    // name exists.
    bool Shown(const char* name) {
        auto* o = Object(name);
        return o && o->ActiveInHierarchy();
    }
    // Clicks the button component directly, with no screen position involved; Tap is used where
    // hit testing matters. A failed ASSERT here returns from this helper, not from the calling
    // test.
    void Press(const char* name) {
        auto* o = Object(name);
        ASSERT_NE(o, nullptr) << name;
        o->GetComponent<eng::ui::Button>()->Click();
    }
    std::string TextOf(eng::GameObject* o) {
        auto* t = o ? o->GetComponent<eng::ui::Text>() : nullptr;
        return t ? t->text : std::string("<none>");
    }
    std::string RowText(const char* row, int child) {
        auto* r = Object(row);
        return r ? TextOf(r->Child(static_cast<std::size_t>(child))) : std::string("<none>");
    }
    // A tag other than the first three falls through to Ennemy2, so a misspelt tag in an Order
    // yields a valid but wrong racer.
    eng::Ref<eng::GameObject> Racer(const std::string& tag) {
        if (tag == "Player") return GameManager::Player;
        if (tag == "Ennemy") return GameManager::Ennemy;
        if (tag == "Ennemy1") return GameManager::Ennemy1;
        return GameManager::Ennemy2;
    }
    // A race ends with this finishing order; the outcome hands it to the match.
    void FinishRace(const Order& order) {
        // The finishing list is replaced before YouWin runs, because the places, and so the
        // points, come from its order: 100, 75, 50 and 25 from first to last.
        std::vector<eng::Ref<eng::GameObject>> players;
        for (const auto& tag : order) players.push_back(Racer(tag));
        GameManager::Wod->players = players;
        GameManager::Wod->YouWin(100, GameManager::Player->transform(), 0.0f, false, true);
    }
    // Steps until the scene has been reloaded (the old Battle is gone), at most `frames`.
    bool ReloadedWithin(int frames) {
        // The Ref turns null once the old Battle is destroyed, which is how the reload is noticed.
        // When the answer is false the frames have still been run, so the call also serves as a
        // wait.
        eng::Ref<Battle> old(&B());
        for (int i = 0; i < frames && old; ++i) Frames(1);
        if (old) return false;
        Frames(2);  // the new scene's first frames
        return true;
    }
};

TEST_F(BattleTest, AMatchOfThreeRacesPaysByPlaceShowsTheBoardAndEndsBackInNormalLevels) {
    BootPastLevelOne();
    B().StartBattle(true);
    EXPECT_TRUE(Battle::BattleOn);
    EXPECT_EQ(eng::Prefs::GetInt("BattleOn"), 1);
    // Names are read once, in racer order Player, Ennemy, Ennemy1, Ennemy2, and serve as the
    // expected names for all three races. The ASSERT protects the indexing below.
    const std::vector<std::string> names = eng::Prefs::GetStringList("BattleName");
    ASSERT_EQ(names.size(), 4u);

    struct Race {
        Order order;
        std::vector<int> scores;  // Player, Ennemy, Ennemy1, Ennemy2
        std::string title;
        std::vector<std::string> board;  // names by board position
        int myrank;
    };
    // Scores add up over the match. In race two Ennemy1 wins and goes from 50 to 150, while the
    // player's second place makes 100 + 75 = 175. In race three Ennemy1's second place makes 150 +
    // 75 = 225, which passes the player's 175 + 25 = 200, so the player ends at rank 2.
    const std::vector<Race> races = {
        {{"Player", "Ennemy", "Ennemy1", "Ennemy2"},
         {100, 75, 50, 25},
         "Round  1",
         {names[0], names[1], names[2], names[3]},
         1},
        {{"Ennemy1", "Player", "Ennemy2", "Ennemy"},
         {175, 100, 150, 75},
         "Round  2",
         {names[0], names[2], names[1], names[3]},
         1},
        {{"Ennemy2", "Ennemy1", "Ennemy", "Player"},
         {200, 150, 225, 175},
         "Last Round",
         {names[2], names[0], names[3], names[1]},
         2},
    };
    for (std::size_t r = 0; r < races.size(); ++r) {
        SCOPED_TRACE(r + 1);
        const Race& race = races[r];
        FinishRace(race.order);
        EXPECT_EQ(B().battleScore, race.scores);
        EXPECT_EQ(B().MyRank(), race.myrank);
        EXPECT_EQ(eng::Prefs::GetIntList("BattleScore"), race.scores);
        // The stored round is already the next one: 2 after the first race, and 4 after the last,
        // one past the end of the match.
        EXPECT_EQ(eng::Prefs::GetInt("Round"), static_cast<int>(r) + 2);
        const bool last = r == 2;
        // Earlier rounds carry the "/3" suffix, as in "Round  1/3"; the last shows its title
        // alone.
        EXPECT_EQ(TextOf(Object("RoundWin")), last ? race.title : race.title + "/3");

        // The result shows, and the payout's reload waits while it is on screen.
        Frames(45);
        EXPECT_TRUE(Shown("BattleBoard"));
        for (int i = 0; i < 4; ++i) {
            // The last race fills a separate set of rows, RowEnd0 to RowEnd3, and has its own skip
            // control, so both names depend on `last`.
            const std::string row = (last ? "RowEnd" : "Row") + std::to_string(i);
            EXPECT_EQ(RowText(row.c_str(), 1), race.board[static_cast<std::size_t>(i)]);
            EXPECT_EQ(RowText(row.c_str(), 2), "  #" + std::to_string(i + 1));
        }
        EXPECT_TRUE(Shown(last ? "Skip" : "Skip3"));
        EXPECT_FALSE(Shown(last ? "Skip3" : "Skip"));
        // Runs 200 more frames and expects the same Battle to be alive, which shows that the board
        // holds back the reload until a button is pressed.
        EXPECT_FALSE(ReloadedWithin(200));
        EXPECT_TRUE(B().HoldsReload());

        // The final board is left through SkipNo, the earlier ones through Skip3. From here the
        // reload has to come within 300 frames.
        Press(last ? "SkipNo" : "Skip3");
        ASSERT_TRUE(ReloadedWithin(300));
        if (!last) {
            // The match is restored from the store in the new scene.
            EXPECT_TRUE(Battle::BattleOn);
            EXPECT_EQ(B().Round(), static_cast<int>(r) + 2);
            EXPECT_EQ(B().battleScore, race.scores);
            EXPECT_EQ(TextOf(Object("LevelText")),
                      r == 0 ? std::string("Round  2/3") : std::string("Last Round"));
            // Ennemy1 is racer 2, so its banner in the new scene must show names[2]. This catches
            // names being dealt again on reload instead of restored.
            auto* bot = Object("Banner_Ennemy1")->GetComponent<FaceCam>();
            EXPECT_EQ(bot->GetName(), names[2]);
        }
    }
    // The final rows multiply the match points by 10, 5, 3 and 2 (seen before the reload);
    // the next scene load stops the match and reloads into normal levels.
    for (int i = 0; i < 40 && Battle::BattleOn; ++i) Frames(1);
    EXPECT_FALSE(Battle::BattleOn);
    Frames(20);
    EXPECT_EQ(eng::Prefs::GetInt("Round"), 1);
    EXPECT_EQ(eng::Prefs::GetInt("BattleOn"), 0);
    EXPECT_TRUE(eng::Prefs::GetIntList("BattleScore").empty());
    EXPECT_EQ(GameManager::Lvl->level, 2);  // battle races do not advance the level
    EXPECT_EQ(TextOf(Object("LevelText")), "Level  2");
    auto* button = Object("BtnBattle")->GetComponent<eng::ui::Button>();
    EXPECT_TRUE(button->interactable);
    EXPECT_TRUE(Shown("BtnBattle"));
}

// The match is written straight into the prefs at round 3, so a single race reaches the final
// board with chosen scores. All the keys must be set before Boot, which restores the match from
// them.
TEST_F(BattleTest, TheFinalBoardMultipliesMatchPointsByPositionAndBreaksTiesByRacer) {
    eng::Prefs::SetInt("level", 2);
    eng::Prefs::SetInt("BattleOn", 1);
    eng::Prefs::SetInt("Round", 3);
    eng::Prefs::SetIntList("BattleRank", {0, 1, 0, 0});
    eng::Prefs::SetStringList("BattleName", {"You", "Ann", "Ben", "Cy"});
    eng::Prefs::SetIntList("BattleScore", {100, 175, 150, 75});
    Boot();
    ASSERT_TRUE(Battle::BattleOn);
    EXPECT_EQ(TextOf(Object("LevelText")), "Last Round");
    FinishRace({"Ennemy1", "Ennemy", "Player", "Ennemy2"});
    EXPECT_EQ(B().Round(), 4);
    // Place points are added to the saved scores: 100 + 50, 175 + 75, 150 + 100 and 75 + 25. That
    // leaves Ennemy and Ennemy1 level on 250.
    EXPECT_EQ(B().battleScore, (std::vector<int>{150, 250, 250, 100}));
    // Ties go to the lower racer number: Ennemy before Ennemy1.
    const std::vector<std::string> names = {"Ann", "Ben", "You", "Cy"};
    // The tied racers still get different factors, since these follow the row: 250 x 10, 250 x 5,
    // 150 x 3 and 100 x 2.
    const std::vector<std::string> points = {"2500", "1250", "450", "200"};
    for (int i = 0; i < 4; ++i) {
        const std::string row = "RowEnd" + std::to_string(i);
        EXPECT_EQ(RowText(row.c_str(), 1), names[static_cast<std::size_t>(i)]);
        EXPECT_EQ(RowText(row.c_str(), 3), points[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(B().MyRank(), 3);
}

enum class Leave { Pause, FocusLoss, Quit };

class BattleLeaveTest : public BattleTest, public ::testing::WithParamInterface<Leave> {};

// The match is first carried through one reload, so that there is saved progress to clear. The
// same pause and focus events are then sent twice, with the ad flag on and off, so the flag alone
// explains the different result.
TEST_P(BattleLeaveTest, LeavingTheAppBetweenRacesEndsTheMatchUnlessAnAdIsShowing) {
    eng::Prefs::SetInt("level", 2);
    eng::Prefs::SetInt("RankNumber", 2);
    Boot();
    B().StartBattle(true);
    FinishRace({"Player", "Ennemy", "Ennemy1", "Ennemy2"});
    Frames(45);
    Press("Skip3");
    ASSERT_TRUE(ReloadedWithin(300));
    ASSERT_TRUE(Battle::BattleOn);

    GorskAds::InAds = true;  // during an ad the match goes on
    engine.SendApplicationPause(true);
    engine.SendApplicationFocus(false);
    EXPECT_TRUE(Battle::BattleOn);
    // The flag has to be cleared before the switch, or the exit under test would be taken for part
    // of an ad and the match would go on.
    GorskAds::InAds = false;

    switch (GetParam()) {
        case Leave::Pause: engine.SendApplicationPause(true); break;
        case Leave::FocusLoss: engine.SendApplicationFocus(false); break;
        case Leave::Quit: engine.Quit(); break;
    }
    EXPECT_FALSE(Battle::BattleOn);
    EXPECT_EQ(eng::Prefs::GetInt("BattleOn"), 0);
    EXPECT_EQ(eng::Prefs::GetInt("Round"), 1);
    EXPECT_TRUE(eng::Prefs::GetStringList("BattleName").empty());
    // The ladder is kept: the first place of the round moved the slider on.
    EXPECT_EQ(eng::Prefs::GetInt("RankNumber"), 2);
    // A first place at rank 2 is worth 70 points here, less than the 100 a Novice gets, so the
    // slider stops at 70 and the rank number stays 2.
    EXPECT_EQ(eng::Prefs::GetInt("RankSlider"), 70);
}

INSTANTIATE_TEST_SUITE_P(Ways, BattleLeaveTest,
                         ::testing::Values(Leave::Pause, Leave::FocusLoss, Leave::Quit));

TEST_F(BattleTest, TheRankLadderSurvivesARestartOnTheSameStore) {
    const auto path = std::filesystem::temp_directory_path() / "battle_ladder_test.db";
    // A file left by an interrupted run would bring its old level and rank into this one, so it is
    // removed before the store is opened.
    std::filesystem::remove(path);
    {
        eng::Prefs::Install(eng::KeyValueStore::OpenFile(path));
        BootPastLevelOne();
        B().StartBattle(true);
        FinishRace({"Player", "Ennemy", "Ennemy1", "Ennemy2"});
        Frames(45);
        Press("Skip3");
        Frames(90);
        EXPECT_EQ(eng::Prefs::GetInt("RankNumber"), 1);  // a Novice's first place: +100
        engine.SendApplicationPause(true);               // leaving ends the match
        Frames(3);
    }
    // Stands in for a restart: process state is dropped and the same file is opened again, so
    // whatever the second Boot knows about the rank must have come from the store.
    eng::ResetProcessState();
    eng::Prefs::Install(eng::KeyValueStore::OpenFile(path));
    Boot();
    EXPECT_FALSE(Battle::BattleOn);
    EXPECT_EQ(B().RankNumber(), 1);
    EXPECT_EQ(B().RankSlider(), 0);
    Press("BtnBattle");
    Frames(1);
    EXPECT_TRUE(Shown("StartBattleUI"));
    EXPECT_EQ(TextOf(Object("StartRankTxt")), "Guardian");
    // Prefs move to a memory store before the file is deleted, so later reads and writes do not go
    // to a file that is gone.
    eng::Prefs::Install(eng::KeyValueStore::OpenMemory());
    std::filesystem::remove(path);
}

TEST_F(BattleTest, TheRankSliderFillsOverAHundredPointsThroughAllSixRanks) {
    BootPastLevelOne();
    auto* slider = Object("RankSlider")->GetComponent<eng::ui::Slider>();
    const std::vector<std::string> ranks = {"Novice",   "Guardian", "Slayer",
                                            "Champion", "Legend",   "God"};
    for (int gain = 1; gain <= 10; ++gain) {
        SCOPED_TRACE(gain);
        B().AddPoints();  // +50 each
        Frames(60);
        // Two gains of 50 make one rank, so integer division gives the rank and the remainder the
        // slider. Three gains are 150 points: rank 1 with 50 on the slider. Ten gains reach rank
        // 5, God, with the slider at 0.
        const int rank = gain / 2;
        EXPECT_EQ(B().RankNumber(), rank);
        EXPECT_EQ(B().RankSlider(), gain % 2 == 0 ? 0 : 50);
        EXPECT_EQ(TextOf(Object("RankTxt")), ranks[static_cast<std::size_t>(rank)]);
        EXPECT_FLOAT_EQ(slider->Value(), static_cast<float>(B().RankSlider()));
        EXPECT_EQ(eng::Prefs::GetInt("RankNumber"), rank);
    }
    // At the top the slider stays full whatever is gained.
    B().AddPoints();
    B().AddPoints();
    EXPECT_EQ(B().RankNumber(), 5);
    EXPECT_EQ(B().RankSlider(), 100);
    EXPECT_TRUE(Object("SliderYellow")->ActiveSelf());
    EXPECT_FALSE(Object("RankSlider")->ActiveSelf());
    B().AddPoints();
    EXPECT_EQ(eng::Prefs::GetInt("RankSlider"), 100);
}

// With one race played, board position equals finishing place. The gain depends on both rank and
// position, and any excess over 100 carries into the next rank: 90 + 21 = 111 becomes rank 2 with
// 11.
TEST_F(BattleTest, ARoundMovesTheSliderByRankAndBoardPosition) {
    struct Case {
        int rank, slider;
        Order order;
        int rankAfter, sliderAfter;
    } cases[] = {
        {0, 0, {"Player", "Ennemy", "Ennemy1", "Ennemy2"}, 1, 0},    // Novice first: +100
        {1, 0, {"Ennemy", "Player", "Ennemy1", "Ennemy2"}, 1, 35},   // Guardian second: +35
        {1, 90, {"Ennemy", "Ennemy1", "Player", "Ennemy2"}, 2, 11},  // +21 crosses a rank
        {3, 0, {"Ennemy", "Ennemy1", "Ennemy2", "Player"}, 3, 14},   // last on the board: +14
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sliderAfter);
        eng::ResetProcessState();
        eng::Prefs::SetInt("level", 2);
        eng::Prefs::SetInt("RankNumber", c.rank);
        eng::Prefs::SetInt("RankSlider", c.slider);
        Boot();
        B().StartBattle(true);
        FinishRace(c.order);
        B().SendEndRound();
        B().SendEndRound();  // sent once, whichever control sends it
        EXPECT_EQ(B().RankNumber(), c.rankAfter);
        EXPECT_EQ(B().RankSlider(), c.sliderAfter);
        // The rank and slider numbers are right as soon as the round is sent, but the widget is
        // checked after the reload hold ends, or after 120 frames at most.
        for (int i = 0; i < 120 && B().HoldsReload(); ++i) Frames(1);
        EXPECT_FLOAT_EQ(Object("RankSlider")->GetComponent<eng::ui::Slider>()->Value(),
                        static_cast<float>(c.sliderAfter));
        EXPECT_EQ(TextOf(Object("SliderTxt")), std::to_string(c.sliderAfter));
    }
}

TEST_F(BattleTest, TheSearchRevealsTheRivalsOverSixAndAHalfSecondsThenCountsDown) {
    BootPastLevelOne();
    EXPECT_TRUE(Shown("BtnBattle"));
    Press("BtnBattle");
    Frames(1);
    ASSERT_TRUE(Shown("StartBattleUI"));
    auto* start = Find<StartBattle>("StartBattleUI");
    // The deal: four hats from 3 to 11, and no colour 4 for the rivals.
    ASSERT_EQ(StartBattle::BattleHat.size(), 4u);
    for (int hat : StartBattle::BattleHat) {
        EXPECT_GE(hat, 3);
        EXPECT_LE(hat, 11);
    }
    // A tap behind the screen does not start the race.
    Tap({276, 600});
    EXPECT_FALSE(GameManager::Start);

    Press("BtnFindOpponents");
    EXPECT_TRUE(Battle::BattleOn);
    // The colours are copied here and compared with the racers below. Entry 1 belongs to Ennemy1,
    // so the list is indexed by rival and leaves the player out.
    const auto colours = *StartBattle::BattleColor;
    const int mine =
        GameManager::Player->transform().Child(0)->gameObject().GetComponent<PlayerColor>()->color;
    for (int c : colours) {
        EXPECT_NE(c, 4);
        EXPECT_NE(c, mine);
    }
    ASSERT_GE(colours.size(), 3u);
    auto* botColour =
        GameManager::Ennemy1->transform().Child(0)->gameObject().GetComponent<PlayerColor>();
    EXPECT_EQ(botColour->color, colours[1]);
    EXPECT_EQ(Object("Banner_Player")->GetComponent<FaceCam>()->GetName(), "YOU");

    auto* bar = Object("SearchBar")->GetComponent<eng::ui::Slider>();
    std::vector<int> joinedAt;  // frame each rival appears
    std::vector<std::string> countdown;
    int startedAt = -1;
    // Watches the whole search one frame at a time and notes when things change. The limit of 360
    // frames stops the loop if the race does not start, and startedAt then stays -1 and fails the
    // range check.
    for (int f = 1; f <= 360 && startedAt < 0; ++f) {
        Frames(1);
        // Starting from the number already noted records each rival once, provided they appear in
        // the order 0, 1, 2.
        for (int i = static_cast<int>(joinedAt.size()); i < 3; ++i) {
            if (Shown(("Rival" + std::to_string(i)).c_str())) joinedAt.push_back(f);
        }
        // At 30 frames a second, frame 98 is about 3.27 s, and 3.27 / 6.5 of the bar is about
        // 50.3, well inside the tolerance of 2.
        if (f == 98) {
            EXPECT_NEAR(bar->Value(), 50.0f, 2.0f);  // half way at 3.25 s
        }
        const std::string now = TextOf(Object("CountDown"));
        // A text is noted when it is visible and differs from the last one noted, so a number
        // shown for a second gives one entry.
        if (Shown("CountDown") && (countdown.empty() || countdown.back() != now))
            countdown.push_back(now);
        if (GameManager::Start) startedAt = f;
    }
    ASSERT_EQ(joinedAt.size(), 3u);
    EXPECT_GE(joinedAt[0], 45);
    EXPECT_LE(joinedAt[0], 52);
    EXPECT_LE(joinedAt[2], 154);
    EXPECT_EQ(countdown, (std::vector<std::string>{"3", "2", "1", "LETS GO!"}));
    EXPECT_EQ(TextOf(Object("Searching")), "Be ready !");
    // 6.5 s of search, then three pulses of a second and the last 0.2 s.
    EXPECT_GE(startedAt, 288);
    EXPECT_LE(startedAt, 296);
    EXPECT_FALSE(Shown("StartBattleUI"));
    // The rivals' names on this screen are the match's.
    for (std::size_t i = 0; i < 3; ++i) {
        auto* card = Object(("Rival" + std::to_string(i)).c_str());
        // Index 0 of battleName is the player, so rival card i matches entry i + 1.
        EXPECT_EQ(TextOf(card->Child(1)), B().battleName[i + 1]);
    }
    EXPECT_EQ(start->RankNumber(), 0);
}

TEST_F(BattleTest, TheRoundScreenRunsAShortSearchBeforeLaterRaces) {
    // Round 1: the screen is left untouched.
    BootPastLevelOne();
    auto* fake = Find<FakeSearch>("FakeSearch");
    ASSERT_NE(fake, nullptr);
    EXPECT_FALSE(Shown("Ready"));
    EXPECT_FALSE(Shown("BtnReady"));

    eng::ResetProcessState();
    eng::Prefs::SetInt("level", 2);
    Boot();
    B().StartBattle(true);
    FinishRace({"Player", "Ennemy", "Ennemy1", "Ennemy2"});
    Frames(45);
    Press("Skip3");
    ASSERT_TRUE(ReloadedWithin(300));
    EXPECT_TRUE(Shown("Ready"));
    EXPECT_EQ(TextOf(Object("RoundTxt")), "Round 2");
    EXPECT_FALSE(Shown("Refresh"));
    // Taps never start a later round: the round screen does.
    Tap({276, 600});
    EXPECT_FALSE(GameManager::Start);
    Press("BtnReady");
    EXPECT_TRUE(Shown("Refresh"));
    EXPECT_TRUE(Shown("Wait"));
    EXPECT_FALSE(Shown("BtnReady"));
    // FakeSearch is looked up again because the pointer taken above belongs to the first boot's
    // scene.
    const float wait = Find<FakeSearch>("FakeSearch")->WaitTime();
    EXPECT_GE(wait, 0.5f);
    EXPECT_LE(wait, 2.0f);
    // The longest wait of 2 s is 60 frames, so 70 frames cover it with a little to spare.
    for (int i = 0; i < 70 && !GameManager::Start; ++i) Frames(1);
    EXPECT_TRUE(GameManager::Start);
    EXPECT_FALSE(Shown("FakeSearch"));
}

// Runs the same steps with an ad that pays and one that is closed early. After a closed ad the
// scores stay as they were and both buttons remain usable for another try.
TEST_F(BattleTest, TheRewardedOffersPayOnlyWhenTheAdIsWatched) {
    for (auto answer : {testing_ads::FakeMediation::Rewarded::Reward,
                        testing_ads::FakeMediation::Rewarded::Close}) {
        const bool paid = answer == testing_ads::FakeMediation::Rewarded::Reward;
        SCOPED_TRACE(paid);
        eng::ResetProcessState();
        testing_ads::FakeMediation ads(answer);
        eng::Prefs::SetInt("level", 2);
        Boot();
        B().StartBattle(true);
        FinishRace({"Ennemy", "Player", "Ennemy1", "Ennemy2"});
        Frames(45);
        auto* points = Object("BtnAddPoints")->GetComponent<eng::ui::Button>();
        auto* stars = Object("BtnAddStars")->GetComponent<eng::ui::Button>();
        const int slider = B().RankSlider();

        points->Click();
        Frames(2);
        EXPECT_EQ(B().RankSlider(), paid ? slider + 50 : slider);
        EXPECT_EQ(points->interactable, !paid);
        EXPECT_EQ(points->gameObject().ActiveSelf(), !paid);

        stars->Click();
        Frames(2);
        // Second place gives the player 75 against Ennemy's 100. The reward adds 50, and 125 moves
        // the player from row 1 to row 0.
        EXPECT_EQ(B().battleScore[0], paid ? 125 : 75);
        EXPECT_EQ(stars->interactable, !paid);
        // Extra match points can lift the player on the board, with the highlight on.
        EXPECT_EQ(B().MyRank(), paid ? 1 : 2);
        auto* highlight = Object(paid ? "Row0" : "Row1")->Child(6);
        EXPECT_EQ(highlight->ActiveSelf(), paid);
        EXPECT_FALSE(GameManager::Start);  // in battle mode an offer never starts a race
        // Both answers must have asked for the same two ads in the same order, which shows that
        // the unpaid case really went through the ad and did not just skip the click.
        EXPECT_EQ(ads.rewardedAsked, (std::vector<std::string>{"AddPoints", "AddStars"}));
    }
}

TEST_F(BattleTest, SavedListsThatWillNotParseOrAreShortEndTheMatchCleanly) {
    // The samples differ in how they fail: some are not the expected JSON shape, while
    // {"List":[1,2]} parses but holds two scores for four racers. The bare array has four numbers
    // yet lacks the "List" object around it.
    const char* bad[] = {"not json", R"({"List":[1,2]})", R"({"List":"x"})", R"([0,0,0,0])", ""};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        eng::ResetProcessState();
        eng::Prefs::SetInt("level", 2);
        eng::Prefs::SetInt("BattleOn", 1);
        eng::Prefs::SetInt("Round", 2);
        // Rank and name lists are valid with four entries each, so BattleScore alone can be what
        // ends the match.
        eng::Prefs::SetIntList("BattleRank", {0, 0, 1, 0});
        eng::Prefs::SetStringList("BattleName", {"You", "A", "B", "C"});
        eng::Prefs::SetString("BattleScore", text);
        Boot();
        Frames(3);
        EXPECT_FALSE(Battle::BattleOn);
        EXPECT_EQ(eng::Prefs::GetInt("BattleOn"), 0);
        EXPECT_EQ(eng::Prefs::GetInt("Round"), 1);
        EXPECT_EQ(eng::Prefs::GetString("BattleScore"), R"({"List":[]})");
    }
}

TEST_F(BattleTest, NamesAreSavedByAJsonWriterAndRivalNamesAreCut) {
    BootPastLevelOne();
    auto* you = Object("Banner_Player")->GetComponent<FaceCam>();
    // Quotes and a backslash would break JSON put together without escaping. The name also has 19
    // characters, more than the 14 allowed to rivals, so getting it back whole shows that the
    // player's own name is not cut.
    const std::string awkward = R"(Bo "the" \ <b>x</b>)";
    you->ChangeName(awkward);
    B().StartBattle(true);
    const auto saved = eng::Prefs::GetStringList("BattleName");
    ASSERT_EQ(saved.size(), 4u);
    EXPECT_EQ(saved[0], awkward);
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_LE(saved[i].size(), 14u);
        EXPECT_FALSE(saved[i].empty());
    }
}

// Calls Boot directly with no level saved, so the game opens on its first level, unlike the tests
// that go through BootPastLevelOne.
TEST_F(BattleTest, OnTheFirstLevelTheBattleButtonIsHidden) {
    Boot();
    EXPECT_FALSE(Shown("BtnBattle"));
    EXPECT_FALSE(Battle::BattleOn);
}

}  // namespace
