// The weekly leaderboard over several runs on one store, its rows around the player, the roll
// after a won race, and the player's name on the board and on the on-screen keyboard.
#include <chrono>
#include <string>

#include "engine/base/log.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/platform/haptics.h"
#include "engine/platform/prefs.h"
#include "engine/platform/text_format.h"
#include "engine/platform/wall_clock.h"
#include "engine/render/rich_text.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/battle/Keyboard.h"
#include "game/battle/LeaderBoard.h"
#include "game/economy/Collectables.h"
#include "game/flow/GameManager.h"
#include "game/outcome/WinOrDead.h"
#include "scene_fixture.h"

namespace {

using namespace std::chrono_literals;

// A Monday morning, UTC.
const eng::WallClock::TimePoint kWeekStart = *eng::WallClock::ParseIso8601("2026-03-02T09:00:00Z");

// Flattens rich text into what the parser made of it. A glyph under a colour is preceded by
// "[color]" and a sprite becomes "[sprite]", so a tag that was obeyed can be told from one shown
// as plain letters: an obeyed "<color=red>Bo" would give "[color]B[color]o". Items of other kinds
// add nothing.
std::string Seen(const std::string& rich) {
    std::string out;
    for (const eng::RichItem& item : eng::ParseRichText(rich)) {
        if (item.kind == eng::RichItem::Kind::Sprite) out += "[sprite]";
        if (item.kind != eng::RichItem::Kind::Glyph) continue;
        if (item.color) out += "[color]";
        out += static_cast<char>(item.codepoint);  // the names here are ASCII
    }
    return out;
}

// Plays several runs against one store. A test writes its prefs first, then calls RunAt, which
// loads a scene that reads them. What the board saved in one run is still there for the next one
// in the same test.
class LeaderboardTest : public GameSceneTest {
protected:
    // One run of the game on the same store: a fresh scene at `now`.
    void RunAt(eng::WallClock::TimePoint now) {
        // The clock is set before the scene loads, because the board has its time left ready by
        // the end of this call.
        eng::WallClock::SetFixed(now);
        // Only the first run boots. Later ones load the scene again and step one frame, which
        // replaces the board, so a reference from Board() must not be kept across two calls of
        // RunAt.
        if (!booted_) {
            Boot();
            booted_ = true;
        } else {
            engine.LoadSceneNow(content::kPlaygroundScene);
            engine.Step(kFrame);
        }
    }
    LeaderBoard& Board() { return *Find<LeaderBoard>("LeaderBoard"); }
    // Reads the text of one cell. In a row, child 1 is the name, 2 the position and 3 the score.
    // Child 4 is the flag, an image without text, so it can't be read through here.
    std::string Cell(const eng::Transform& row, int child) {
        return row.Child(child)->gameObject().GetComponent<eng::ui::Text>()->text;
    }
    // Row 0 is the top of the list and row 4 is the player's place when there are ten rows.
    eng::Transform& ListRow(int i) { return *Board().headRow->Child(i); }
    // The roll moves headRow by this height: it starts high and comes to rest at 0.
    float Height(const eng::Transform& t) {
        return t.gameObject().GetComponent<eng::ui::RectTransform>()->anchoredPosition.y;
    }
    // The assertion leaves only this helper, so a missing button marks the test as failed while
    // the test itself goes on.
    void Click(const char* name) {
        auto* b = Find<eng::ui::Button>(name);
        ASSERT_NE(b, nullptr) << name;
        b->Click();
    }

    // A test that resets the process state has to clear this too, or the next RunAt would skip
    // Boot.
    bool booted_ = false;
};

TEST_F(LeaderboardTest, AWeekLastsSevenDaysOverSeveralRunsThenStartsAgainFromTheBottom) {
    // Time left is seven days minus `after`, cut down to whole hours. At 26 h 30 min, 141 h 30 min
    // remain, which is 5 days and 21 hours. At 6 days 22 h 59 min, 61 minutes remain and still
    // read as one hour.
    struct Run {
        std::chrono::seconds after;  // since the first run
        const char* shown;
        bool reset;
    } runs[] = {
        {0s, "7d  0h", false},
        {1h, "6d  23h", false},
        {26h + 30min, "5d  21h", false},
        {6 * 24h + 22h + 59min, "0d  1h", false},
        {6 * 24h + 23h + 30min, "7d  0h", true},  // 30 minutes left count as none
    };
    // The order of the runs matters: the first one saves the week's start, and the later ones
    // measure from it.
    for (const Run& r : runs) {
        SCOPED_TRACE(r.shown);
        // The outcome writes these back after races; the board must keep them within the week.
        eng::Prefs::SetInt("LeaderBoardPlace", 37);
        eng::Prefs::SetInt("LeaderBoardScore", 12);
        RunAt(kWeekStart + r.after);
        ASSERT_TRUE(Board().timeLeft);
        EXPECT_EQ(Board().timeLeft->text, r.shown);
        // A reset puts the player at place 1000 with no score, both in the board's fields and in
        // the store. Otherwise the values written above come through unchanged.
        EXPECT_EQ(Board().rankedNb, r.reset ? 1000 : 37);
        EXPECT_EQ(Board().myScore, r.reset ? 0 : 12);
        EXPECT_EQ(eng::Prefs::GetInt("LeaderBoardPlace", -1), r.reset ? 1000 : 37);
        EXPECT_EQ(eng::Prefs::GetInt("LeaderBoardScore", -1), r.reset ? 0 : 12);
        // Saved the same way on every device: the week's start as a UTC instant.
        EXPECT_EQ(eng::Prefs::GetString("loginLB"),
                  r.reset ? "2026-03-09T08:30:00.000Z" : "2026-03-02T09:00:00.000Z");
    }
    // The new week runs from the reset.
    RunAt(kWeekStart + 7 * 24h + 23h + 30min);
    // The reset saved 9 March 08:30 as the start and this run is on 10 March 08:30, so exactly one
    // day of the new week is gone.
    EXPECT_EQ(Board().timeLeft->text, "6d  0h");
}

TEST_F(LeaderboardTest, AWeekStartSavedInTheOlderDeviceFormIsStillRead) {
    // Builds the older form from the local time of the same instant, so the expected UTC string
    // below holds in whatever time zone the test runs.
    const auto start = eng::ToLocal(eng::FromUnixSeconds(
        std::chrono::duration_cast<std::chrono::seconds>(kWeekStart.time_since_epoch()).count()));
    eng::Prefs::SetString("loginLB", eng::FormatGeneral(start));
    eng::Prefs::SetInt("LeaderBoardScore", 9);
    RunAt(kWeekStart + 2 * 24h + 5h);
    // Two days and five hours into the week, 4 days and 19 hours are left.
    EXPECT_EQ(Board().timeLeft->text, "4d  19h");
    EXPECT_EQ(Board().myScore, 9);
    EXPECT_EQ(eng::Prefs::GetString("loginLB"), "2026-03-02T09:00:00.000Z");  // rewritten
    // Checks only that a literal in this form parses, not which instant comes out.
    EXPECT_EQ(LeaderBoard::ReadLogin("3/2/2026 9:00:00 AM").has_value(), true);
}

TEST_F(LeaderboardTest, AWeekLongOverResetsOnceAndAnUnreadableStartBeginsANewWeek) {
    // Two different outcomes: a week that is over clears score and place, while a start that can't
    // be read keeps both, begins the week now and logs an error.
    struct Case {
        std::string saved;
        bool reset;  // position and score back to the start
        bool error;
    } cases[] = {
        // Three years ago: one reset, and the check ends with the fresh week.
        {"2023-01-02T09:00:00.000Z", true, false},
        {"not a date", false, true},
        {"", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        // Makes each case a launch of its own. The prefs are written after this and before RunAt,
        // which reads them, and the log is emptied so that an error from an earlier case isn't
        // counted.
        eng::ResetProcessState();
        booted_ = false;
        eng::Log::Clear();
        eng::Prefs::SetString("loginLB", c.saved);
        eng::Prefs::SetInt("LeaderBoardScore", 20);
        eng::Prefs::SetInt("LeaderBoardPlace", 5);
        RunAt(kWeekStart);
        EXPECT_EQ(Board().timeLeft->text, "7d  0h");
        EXPECT_EQ(eng::Prefs::GetString("loginLB"), "2026-03-02T09:00:00.000Z");
        EXPECT_EQ(eng::Prefs::GetInt("LeaderBoardScore", -1), c.reset ? 0 : 20);
        EXPECT_EQ(eng::Prefs::GetInt("LeaderBoardPlace", -1), c.reset ? 1000 : 5);
        bool logged = false;
        // Only an error that names the key counts, so unrelated log lines don't decide the result.
        for (const auto& e : eng::Log::Entries())
            logged |=
                e.level == eng::LogLevel::Error && e.text.find("loginLB") != std::string::npos;
        EXPECT_EQ(logged, c.error);
    }
}

TEST_F(LeaderboardTest, RowsAroundThePlayerCarryGeneratedNamesFlagsScoresAndPositions) {
    // Row i stands for position place - 4 + i, and a position below 1 reads "#PRO". For place 3,
    // row 0 would be -1 and reads "#PRO", row 2 is "#1" and row 4 is "#3".
    struct Case {
        int place, score;
        const char* row0;
        const char* row2;
        const char* row4;
    } cases[] = {
        {3, 0, "#PRO", "#1", "#3"},
        {1000, 0, "#996", "#998", "#1000"},
        {1000, 60, "#996", "#998", "#1000"},
        {0, 4, "#PRO", "#PRO", "#PRO"},
    };
    for (const Case& c : cases) {
        // Packs both numbers into one trace value: place 1000 with score 60 shows as 1000060.
        SCOPED_TRACE(c.place * 1000 + c.score);
        eng::Prefs::SetInt("LeaderBoardPlace", c.place);
        eng::Prefs::SetInt("LeaderBoardScore", c.score);
        RunAt(kWeekStart + 3h);
        LeaderBoard& board = Board();
        // Starts the roll directly, without a race. The rows are already filled when the call
        // returns, so no frame is stepped before reading them.
        board.StartRoll();
        ASSERT_EQ(board.headRow->ChildCount(), 10);
        ASSERT_EQ(board.botName.size(), 10u);
        ASSERT_EQ(board.botScore.size(), 10u);
        EXPECT_EQ(Cell(ListRow(0), 2), c.row0);
        EXPECT_EQ(Cell(ListRow(2), 2), c.row2);
        EXPECT_EQ(Cell(ListRow(4), 2), c.row4);
        EXPECT_EQ(board.botScore[4], c.score == 0 ? 1 : c.score);  // the player's place
        for (int i = 0; i < 10; ++i) {
            SCOPED_TRACE(i);
            const std::string name = Cell(ListRow(i), 1);
            EXPECT_NE(name.find(' '), std::string::npos) << "a full name: " << name;
            const auto* flag = ListRow(i).Child(4)->gameObject().GetComponent<eng::ui::Image>();
            // botFlag holds an index into the board's flag list, not the sprite itself.
            EXPECT_EQ(flag->sprite, board.flag[static_cast<std::size_t>(board.botFlag[i])]);
            EXPECT_EQ(Cell(ListRow(i), 3), std::to_string(board.botScore[i]));
        }
        // Above the player the scores rise upward by 1, or by 1 or 2 once above 50.
        for (int i = 3; i >= 0; --i) {
            // Built from the player's own score, which the floor may hide on their row.
            const int before = i == 3 ? c.score : board.botScore[i + 1];
            // With a score of 0, row 4 shows the floor of 1, yet row 3 is also 1 because its step
            // is counted from 0. With 60, row 3 may be 61 or 62.
            const int step = board.botScore[i] - before;
            if (before > 50)
                EXPECT_TRUE(step == 1 || step == 2) << i;
            else
                EXPECT_EQ(step, 1) << i;
        }
    }
}

TEST_F(LeaderboardTest, BelowAScoreOfNoneTheRowsRestOnTheFloorForTenRowsThenReadZero) {
    RunAt(kWeekStart);
    // A second board with thirty rows, since ten rows end before the scores reach the floor's end.
    // Here row 14 is the player's.
    auto& extra = engine.CreateObject("LongBoard").AddComponent<LeaderBoard>();
    extra.howMuych = 30;
    Frames(1);
    extra.AssignAllLeaderboard();
    ASSERT_EQ(extra.botScore.size(), 30u);
    // Rows 14 to 23 are the ten rows on the floor of 1, and from row 24 on the score is 0.
    for (int i = 14; i < 30; ++i) EXPECT_EQ(extra.botScore[i], i < 24 ? 1 : 0) << i;
    // A weekly score of 5 sinks to the floor of 3, 2 and 1 for ten rows each.
    extra.myScore = 5;
    extra.AssignAllLeaderboard();
    // Covers rows 14 to 29. The 3s fill rows 16 to 25 and the 2s begin at row 26, so the list ends
    // before the floor of 1 is reached.
    const std::vector<int> below(extra.botScore.begin() + 14, extra.botScore.end());
    const std::vector<int> expected = {5, 4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2};
    EXPECT_EQ(below, expected);
}

TEST_F(LeaderboardTest, AWonRaceRollsTheBoardToThePlayersRow) {
    eng::Prefs::SetString("PlayerName", "Ada");
    RunAt(kWeekStart);
    auto& wod = *GameManager::Wod;
    LeaderBoard& board = Board();
    EXPECT_FALSE(board.transform().Child(0)->gameObject().ActiveSelf());  // hidden until then
    wod.EndLevelAB = true;
    GameManager::CollectablesScr->score = 60.0f;
    wod.YouWin(100, GameManager::Player->transform(), 0.0f, false, true);
    wod.win->SetActive(true);
    Frames(120);  // the panel pops in, the star shows and flies up
    ASSERT_EQ(board.rolls, 1);
    for (int i = 0; i < board.transform().ChildCount(); ++i)
        EXPECT_TRUE(board.transform().Child(i)->gameObject().ActiveSelf()) << i;
    EXPECT_EQ(Seen(Cell(*board.myRow, 1)), "Ada");
    EXPECT_EQ(Cell(*board.myRow, 2), "#1000");
    // The player's own row shows the real score of 0, whereas the list shows at least 1 in the
    // player's place.
    EXPECT_EQ(Cell(*board.myRow, 3), "0");
    EXPECT_TRUE(board.Rolling());
    EXPECT_GT(Height(*board.headRow), 0.0f);
    // The counters are running totals, so they are read here, with the roll under way, and only
    // the differences are compared.
    const int light = eng::Haptics::LightCount();
    const int medium = eng::Haptics::MediumCount();
    Frames(50);  // 3500 high: one second down, then the row settles 0.4 s later
    EXPECT_FALSE(board.Rolling());
    EXPECT_FLOAT_EQ(Height(*board.headRow), 0.0f);
    EXPECT_GE(eng::Haptics::LightCount() - light, 5);
    EXPECT_EQ(eng::Haptics::MediumCount() - medium, 1);
    EXPECT_NEAR(board.myRow->LocalScale().x, 1.012f, 1e-3f);
}

TEST_F(LeaderboardTest, TheRollStartsHigherForAHigherWeeklyScore) {
    struct Case {
        int score;
        float height;
        int seconds;
    } cases[] = {{2, 3500, 1}, {3, 4000, 2}, {8, 6000, 3}};
    // All cases run at the same instant, so no week ends between them and the score written for
    // each case stands.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        eng::Prefs::SetInt("LeaderBoardScore", c.score);
        RunAt(kWeekStart);
        Board().StartRoll();
        EXPECT_FLOAT_EQ(Height(*Board().headRow), c.height);
        // Brackets the end of the roll at 30 frames to the second. For one second, the board still
        // rolls after 27 frames and has stopped after 32.
        Frames(c.seconds * 30 - 3);
        EXPECT_TRUE(Board().Rolling());
        Frames(5);
        EXPECT_FALSE(Board().Rolling());
        EXPECT_FLOAT_EQ(Height(*Board().headRow), 0.0f);
    }
}

TEST_F(LeaderboardTest, AMarkedUpNameIsShownAsTextAndCutToTheLengthOfARow) {
    // Names that look like markup have to come out letter for letter, with no "[color]" or
    // "[sprite]" from Seen. The cut is at 14 characters counted with the tags: "<color=red>Bo" has
    // 13 and stays whole, while the last name loses its final word.
    struct Case {
        const char* saved;
        const char* shown;
    } cases[] = {
        {"<color=red>Bo", "<color=red>Bo"},
        {"<sprite=3>", "<sprite=3>"},
        {"<lt>x</color>", "<lt>x</color>"},
        {"Maximilian the Third", "Maximilian the"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        eng::Prefs::SetString("PlayerName", c.saved);
        RunAt(kWeekStart);
        Board().StartRoll();
        EXPECT_EQ(Seen(Cell(*Board().myRow, 1)), c.shown);
        EXPECT_EQ(eng::Prefs::GetString("PlayerName"), c.saved);  // the save keeps it whole
    }
}

TEST_F(LeaderboardTest, TheOnScreenKeyboardTypesANewNameOrLeavesTheOldOne) {
    eng::Prefs::SetString("PlayerName", "Ada");
    RunAt(kWeekStart);
    auto* keyboard = Find<Keyboard>("BtnKeyboard");
    ASSERT_NE(keyboard, nullptr);
    Click("BtnKeyboard");
    EXPECT_TRUE(keyboard->IsOpen());
    EXPECT_EQ(keyboard->Typed(), "");  // opens empty
    // Letters are capital at the start and after a space, small otherwise. The erase key takes
    // back the "x", which leaves "Bob Ra".
    for (const char* k : {"KeyB", "KeyO", "KeyB", "KeySpace", "KeyR", "KeyA", "KeyX", "KeyErase"})
        Click(k);
    EXPECT_EQ(keyboard->Typed(), "Bob Ra");
    EXPECT_EQ(keyboard->line->text, "Bob Ra");
    // Closing drops the typed text. Only the done key, pressed further down, writes the name to
    // the store.
    Click("KeyClose");
    EXPECT_FALSE(keyboard->IsOpen());
    EXPECT_EQ(eng::Prefs::GetString("PlayerName"), "Ada");

    Click("BtnKeyboard");
    // Twenty presses leave 14 letters, the same length at which a row cuts a name; the presses
    // beyond that are ignored. The text also starts anew, without the "Bob Ra" typed before.
    for (int i = 0; i < 20; ++i) Click("KeyZ");
    EXPECT_EQ(keyboard->Typed(), "Z" + std::string(13, 'z'));  // as long as a name may be
    Click("KeyDone");
    EXPECT_FALSE(keyboard->IsOpen());
    EXPECT_EQ(eng::Prefs::GetString("PlayerName"), keyboard->Typed());
    // Using the keyboard must not count as the tap that starts the race.
    EXPECT_FALSE(GameManager::Start);
}

}  // namespace
