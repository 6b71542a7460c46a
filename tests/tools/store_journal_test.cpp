#include "tools/crash/StoreJournal.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/base/log.h"
#include "engine/platform/prefs.h"

namespace crash {
namespace {

// What a kill may leave: before the run {a: 1, b: "x"}; the journal; what the store holds.
struct Case {
    const char* name;
    const char* journal;
    StoreSnapshot after;
    std::vector<std::string> lost;  // keys reported lost or unexpected
};

TEST(StoreJournalTest, OnlyChangesBeforeTheLastEndedFrameOrCommitMustHaveLanded) {
    const StoreSnapshot before{{"a", "int 1"}, {"b", "text x"}};
    const Case cases[] = {
        {"nothing changed", "frame 1\n", before, {}},
        {"a frame's change committed",
         "set a int 2\nframe 1\n",
         {{"a", "int 2"}, {"b", "text x"}},
         {}},
        {"a frame's change lost after its frame ended",
         "set a int 2\nframe 1\nframe 2\n",
         before,
         {"a"}},
        {"a change in the killed frame may be lost", "frame 1\nset a int 2\n", before, {}},
        {"or may have landed", "frame 1\nset a int 2\n", {{"a", "int 2"}, {"b", "text x"}}, {}},
        {"a mid-frame commit counts as an end",
         "frame 1\nset a int 2\ncommit\nset a int 3\n",
         before,
         {"a"}},
        {"a deletion that did not land",
         "del b\nframe 1\n",
         {{"a", "int 1"}, {"b", "text x"}},
         {"b"}},
        {"a clear that landed", "clear\nset c float 0.5\nframe 1\n", {{"c", "float 0.5"}}, {}},
        {"a key nothing wrote",
         "frame 1\n",
         {{"a", "int 1"}, {"b", "text x"}, {"z", "int 9"}},
         {"z"}},
        {"an older value than the last one is still a loss",
         "set a int 2\nset a int 3\nframe 1\n",
         {{"a", "int 2"}, {"b", "text x"}},
         {"a"}},
        {"a value written twice in flight, either may land",
         "frame 1\nset a int 2\nset a int 3\n",
         {{"a", "int 2"}, {"b", "text x"}},
         {}},
        {"encoded keys compare decoded",
         "set Player%20Name text Ann%20B\nframe 1\n",
         {{"Player Name", "text Ann%20B"}, {"a", "int 1"}, {"b", "text x"}},
         {}},
    };
    for (const Case& c : cases) {
        const JournalCheck r = CheckJournal(before, c.journal, c.after);
        std::vector<std::string> lost;
        for (const LostKey& k : r.lost) lost.push_back(k.key);
        EXPECT_EQ(lost, c.lost) << c.name;
        EXPECT_TRUE(r.malformed.empty()) << c.name;
    }
}

TEST(StoreJournalTest, ItTellsWhatTheKillInterrupted) {
    const JournalCheck r = CheckJournal(
        {}, "frame 7\nload Game\nset Collectables int 5\nframe 8\nload Game\nset x int 1\n", {});
    EXPECT_EQ(r.lastFrame, 8);
    EXPECT_TRUE(r.loadInFlight);
    EXPECT_EQ(r.inFlight, 1u);
    EXPECT_EQ(r.keysInFlight, std::vector<std::string>{"x"});
    ASSERT_EQ(r.lost.size(), 1u);  // Collectables was committed by frame 8's end
    EXPECT_EQ(r.lost[0].key, "Collectables");
    EXPECT_EQ(r.lost[0].found, "absent");

    const JournalCheck bad = CheckJournal({}, "set a\nframe 1\nfram", {});
    EXPECT_EQ(bad.malformed, (std::vector<std::string>{"set a", "fram"}));
}

// The harness reads a store the way the game writes it, journal spelling and all.
TEST(StoreJournalTest, AStoreReadsInTheJournalsSpelling) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("torus-crash-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto db = dir / "prefs.db";
    const auto journal = dir / "journal";
    {
        auto store = eng::KeyValueStore::OpenFile(db);
        ASSERT_TRUE(store->JournalTo(journal));
        store->SetInt("n", -3);
        store->SetFloat("f", 0.1f);
        store->SetString("t", "two words\n\xc3\xa9");
        store->Flush();
        store->JournalFrame(1);
    }
    EXPECT_EQ(IntegrityCheck(db), "ok");
    std::string error;
    const auto after = ReadStore(db, &error);
    ASSERT_TRUE(after) << error;
    std::ifstream in(journal);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const JournalCheck r = CheckJournal({}, text, *after);
    EXPECT_TRUE(r.lost.empty());
    EXPECT_EQ(after->at("t"), "text two%20words%0A%C3%A9");

    {
        std::ofstream garbage(dir / "bad.db", std::ios::binary);
        garbage << std::string(4096, 'x');
    }
    EXPECT_NE(IntegrityCheck(dir / "bad.db"), "ok");
    EXPECT_FALSE(ReadStore(dir / "bad.db", &error));
    EXPECT_NE(error.find("bad.db"), std::string::npos) << error;
    eng::Log::Clear();
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace crash
