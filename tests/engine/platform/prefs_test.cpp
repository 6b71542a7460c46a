/*
 * Checks KeyValueStore and the process-wide Prefs in front of it, using real SQLite files in a
 * temporary folder. Most persistence tests write through one store, let Flush or the destructor
 * commit, and open the same path again to see what reached the disk. The damage tests prepare a
 * broken or blocked file first, then check which bytes survive, what is logged and whether the run
 * goes on with a fresh or an in-memory store. The fixture clears the log around each test, because
 * many tests compare exact error counts.
 */
#include "engine/platform/prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/platform/data_folder.h"
#include "tests/engine/platform/temp_folder.h"

namespace eng {
namespace {

namespace fs = std::filesystem;
using Type = KeyValueStore::Type;

// A missing file reads as a marker text, so a comparison fails with a message instead of an
// exception.
std::string ReadBytes(const fs::path& p) { return ReadTextFile(p).value_or("<missing>"); }

// Compares file contents without printing them (they are binary and long).
::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    // When one content is a prefix of the other, the reported position is the length of the
    // shorter one.
    std::size_t i = 0;
    while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) ++i;
    return ::testing::AssertionFailure()
           << "contents differ: " << actual.size() << " bytes vs " << expected.size()
           << " expected, first difference at byte " << i;
}

// Replaces the content of an existing file entirely, so no tail of a longer earlier file remains.
void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Searching backwards from position 0 can match only at the start of the name. The result is
// sorted because directory iteration has no defined order, and callers rely on indexes.
std::vector<fs::path> FilesStartingWith(const fs::path& folder, const std::string& prefix) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Each test gets its own folder and starts with the default in-memory Prefs and an empty log.
class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::Clear();
        Prefs::Reset();
    }
    void TearDown() override {
        // Lets go of an installed file store while its folder still exists; the folder is a member
        // and goes away only after this method.
        Prefs::Reset();
        Log::Clear();
    }
    fs::path DbPath() const { return folder_ / "prefs.db"; }
    test::TempFolder folder_;
};

// A store of a few keys holds about what it uses: without the page cache's bulk block each
// connection took some two hundred kilobytes up front (the game keeps several open at once).
// Defined first: the setting only takes before anything in the process has started SQLite.
TEST_F(PrefsTest, AFileStoreHoldsLittleMemoryBeyondItsPages) {
    // SQLite counts its memory for the whole process, so only the growth since this point is
    // charged to the stores.
    const sqlite3_int64 before = sqlite3_memory_used();
    std::vector<std::unique_ptr<KeyValueStore>> stores;
    for (int i = 0; i < 3; ++i) {
        stores.push_back(KeyValueStore::OpenFile(folder_ / ("store" + std::to_string(i) + ".db")));
        for (int k = 0; k < 40; ++k) stores.back()->SetInt("key" + std::to_string(k), k);
        // Forces each connection to do real work, so the pages and statements it needs are part of
        // the measurement. The vector keeps all three stores open until the memory is read.
        stores.back()->Flush();
        ASSERT_EQ(stores.back()->GetInt("key39"), 39);
    }
    const sqlite3_int64 perStore = (sqlite3_memory_used() - before) / 3;
    EXPECT_LT(perStore, 80 * 1024) << "bytes held by SQLite for each open store";
}

// Also fixes what a missing key does: it has no type, and each getter returns the caller's
// default.
TEST_F(PrefsTest, AllThreeTypesRoundTripInMemory) {
    auto store = KeyValueStore::OpenMemory();
    EXPECT_TRUE(store->Path().empty());
    store->SetInt("level", 12);
    store->SetFloat("speed", 1.25f);
    store->SetString("name", "Torus");
    EXPECT_EQ(store->GetInt("level"), 12);
    EXPECT_EQ(store->GetFloat("speed"), 1.25f);
    EXPECT_EQ(store->GetString("name"), "Torus");
    EXPECT_EQ(store->TypeOf("level"), Type::Int);
    EXPECT_EQ(store->TypeOf("speed"), Type::Float);
    EXPECT_EQ(store->TypeOf("name"), Type::Text);
    EXPECT_EQ(store->TypeOf("nothing"), std::nullopt);
    EXPECT_FALSE(store->HasKey("nothing"));
    EXPECT_EQ(store->GetInt("nothing", 5), 5);
    EXPECT_EQ(store->GetFloat("nothing", 2.5f), 2.5f);
    EXPECT_EQ(store->GetString("nothing", "dflt"), "dflt");
}

TEST_F(PrefsTest, AllThreeTypesRoundTripThroughTheFile) {
    // The explicit length keeps the zero byte; built from the literal alone, the string would end
    // after "a".
    const std::string withNul("a\0b", 3);
    {
        auto store = KeyValueStore::OpenFile(DbPath());
        ASSERT_EQ(store->Path(), DbPath());
        store->SetInt("max", INT_MAX);
        store->SetInt("min", INT_MIN);
        // 0.1 has no exact binary form, so comparing for equality after the reload shows that no
        // bits were lost on the way through the file.
        store->SetFloat("tenth", 0.1f);
        store->SetFloat("tiny", 1e-40f);  // subnormal
        store->SetString("utf8", "\xc3\xa9t\xc3\xa9 \xe2\x9c\x93");
        store->SetString("nul", withNul);
        store->SetString("empty", "");
        // SQL text is used both as a value and, on the next line, as a key; it must be stored as
        // plain data.
        store->SetString("sql", "'); DROP TABLE prefs; --");
        store->SetInt("'); DROP TABLE prefs; --", 7);
        store->Flush();
        EXPECT_FALSE(store->Dirty());
    }
    auto store = KeyValueStore::OpenFile(DbPath());
    EXPECT_EQ(store->GetInt("max"), INT_MAX);
    EXPECT_EQ(store->GetInt("min"), INT_MIN);
    EXPECT_EQ(store->GetFloat("tenth"), 0.1f);
    EXPECT_EQ(store->GetFloat("tiny"), 1e-40f);
    EXPECT_EQ(store->GetString("utf8"), "\xc3\xa9t\xc3\xa9 \xe2\x9c\x93");
    EXPECT_EQ(store->GetString("nul"), withNul);
    EXPECT_TRUE(store->HasKey("empty"));
    // The default differs from the stored text, which tells an empty value apart from a missing
    // key.
    EXPECT_EQ(store->GetString("empty", "x"), "");
    EXPECT_EQ(store->GetString("sql"), "'); DROP TABLE prefs; --");
    EXPECT_EQ(store->GetInt("'); DROP TABLE prefs; --"), 7);
    EXPECT_EQ(store->TypeOf("tenth"), Type::Float);
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

// Getters do not convert: reading a key as another type gives the default, even where the number
// would fit, as with 3.0f read as an int. The key still counts as present.
TEST_F(PrefsTest, TypesAreKeptApart) {
    auto store = KeyValueStore::OpenMemory();
    store->SetFloat("f", 3.0f);
    store->SetString("s", "3");
    store->SetInt("i", 3);
    EXPECT_EQ(store->GetInt("f", -1), -1);
    EXPECT_EQ(store->GetInt("s", -1), -1);
    EXPECT_EQ(store->GetFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(store->GetFloat("s", -1.0f), -1.0f);
    EXPECT_EQ(store->GetString("i", "no"), "no");
    EXPECT_EQ(store->GetString("f", "no"), "no");
    EXPECT_TRUE(store->HasKey("f"));
    EXPECT_TRUE(store->HasKey("s"));

    // Writing another type changes the key's type.
    store->SetFloat("i", 2.5f);
    EXPECT_EQ(store->TypeOf("i"), Type::Float);
    EXPECT_EQ(store->GetInt("i", -1), -1);
    EXPECT_EQ(store->GetFloat("i"), 2.5f);
    store->SetInt("s", 9);
    EXPECT_EQ(store->TypeOf("s"), Type::Int);
    EXPECT_EQ(store->GetString("s", "gone"), "gone");
}

// The first flush leaves an int row in the file, so the second has to replace the type of that row
// together with its value.
TEST_F(PrefsTest, TypeChangesSurviveTheFile) {
    {
        auto store = KeyValueStore::OpenFile(DbPath());
        store->SetInt("k", 1);
        store->Flush();
        store->SetFloat("k", 0.5f);
        store->Flush();
    }
    auto store = KeyValueStore::OpenFile(DbPath());
    EXPECT_EQ(store->TypeOf("k"), Type::Float);
    EXPECT_EQ(store->GetFloat("k"), 0.5f);
    EXPECT_EQ(store->GetInt("k", -3), -3);
}

TEST_F(PrefsTest, DeleteKeyAndDeleteAll) {
    {
        auto store = KeyValueStore::OpenFile(DbPath());
        store->SetInt("a", 1);
        store->SetInt("b", 2);
        store->SetInt("c", 3);
        store->Flush();
        store->DeleteKey("b");
        store->DeleteKey("never-there");
        EXPECT_FALSE(store->HasKey("b"));
        // Removing a stored key is itself a change that has to be flushed, or the key would return
        // on the next open.
        EXPECT_TRUE(store->Dirty());
        store->Flush();
    }
    {
        auto store = KeyValueStore::OpenFile(DbPath());
        EXPECT_TRUE(store->HasKey("a"));
        EXPECT_FALSE(store->HasKey("b"));
        EXPECT_TRUE(store->HasKey("c"));
        store->DeleteAll();
        EXPECT_TRUE(store->All().empty());
        // The flush must apply the wipe before the new value; the other way round, "after" would
        // be deleted with the rest.
        store->SetString("after", "yes");  // written after the wipe, in the same flush
        store->Flush();
    }
    auto store = KeyValueStore::OpenFile(DbPath());
    auto all = store->All();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].key, "after");
    EXPECT_EQ(std::get<std::string>(all[0].value), "yes");
}

// Keys are inserted as b, a, c, so the expected order cannot come from insertion.
TEST_F(PrefsTest, AllIsSortedByKey) {
    auto store = KeyValueStore::OpenMemory();
    store->SetInt("b", 2);
    store->SetString("a", "x");
    store->SetFloat("c", 1.5f);
    auto all = store->All();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].key, "a");
    EXPECT_EQ(all[1].key, "b");
    EXPECT_EQ(all[2].key, "c");
    EXPECT_EQ(std::get<int>(all[1].value), 2);
    EXPECT_EQ(std::get<float>(all[2].value), 1.5f);
}

// Starting clean after opening matters as well: loading the file does not count as a change.
TEST_F(PrefsTest, DirtyTracksUnflushedChangesOnly) {
    auto store = KeyValueStore::OpenFile(DbPath());
    EXPECT_FALSE(store->Dirty());
    store->SetInt("a", 1);
    EXPECT_TRUE(store->Dirty());
    store->Flush();
    EXPECT_FALSE(store->Dirty());
    store->SetInt("a", 1);  // same value, same type: nothing to write
    EXPECT_FALSE(store->Dirty());
    store->SetFloat("a", 1.0f);  // same number, other type: a change
    EXPECT_TRUE(store->Dirty());
    store->Flush();
    store->DeleteAll();
    EXPECT_TRUE(store->Dirty());
    store->Flush();
    EXPECT_FALSE(store->Dirty());
}

// No flush is called here; leaving the scope has to save the value.
TEST_F(PrefsTest, TheDestructorFlushes) {
    {
        auto store = KeyValueStore::OpenFile(DbPath());
        store->SetInt("kept", 5);
    }
    auto store = KeyValueStore::OpenFile(DbPath());
    EXPECT_EQ(store->GetInt("kept"), 5);
}

// The journal a crash run reads back: every change as it is made, a commit line only after the
// commit, frame ends and scene loads from the frame loop, and nothing an unchanged value.
TEST_F(PrefsTest, TheJournalRecordsEachChangeAndEachCommit) {
    // Needs a file store: the check near the end shows that an in-memory one starts without a
    // journal.
    auto store = KeyValueStore::OpenFile(DbPath());
    const fs::path journal = folder_ / "journal";
    ASSERT_TRUE(store->JournalTo(journal));
    EXPECT_TRUE(store->Journaling());
    store->SetInt("Collectables", 1150);
    store->SetInt("Collectables", 1150);  // unchanged: no line
    store->SetFloat("Speed", 1.5f);
    // Escaping keeps each record on one line and its fields separable by spaces: the space becomes
    // %20, the percent sign %25 and the newline %0A.
    store->SetString("Player Name", "Ann 100%\n");
    store->JournalLoad("Game");
    store->Flush();
    store->JournalFrame(41);
    store->DeleteKey("Speed");
    store->DeleteKey("absent");  // nothing to delete: no line
    store->DeleteAll();
    store->Flush();
    // Read while the store is still open, so the lines must have reached the file already and not
    // wait in a buffer for the close.
    EXPECT_EQ(ReadBytes(journal),
              "set Collectables int 1150\n"
              "set Speed float 1.5\n"
              "set Player%20Name text Ann%20100%25%0A\n"
              "load Game\n"
              "commit\n"
              "frame 41\n"
              "del Speed\n"
              "clear\n"
              "commit\n");
    EXPECT_FALSE(KeyValueStore::OpenMemory()->Journaling());
    // The folder does not exist, so the journal cannot be created. The call reports that by
    // returning false and logs the single error counted below.
    EXPECT_FALSE(store->JournalTo(folder_ / "no-such-folder" / "journal"));
    EXPECT_EQ(Log::Count(LogLevel::Error), 1u);
}

// Two missing folder levels are created on the way to the file.
TEST_F(PrefsTest, OpenFileCreatesParentFolders) {
    const fs::path deep = folder_ / "a" / "b" / "prefs.db";
    {
        auto store = KeyValueStore::OpenFile(deep);
        store->SetInt("x", 1);
    }
    EXPECT_TRUE(FileExists(deep));
    EXPECT_EQ(KeyValueStore::OpenFile(deep)->GetInt("x"), 1);
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

TEST_F(PrefsTest, AFlushedValueSurvivesTheProcessBeingKilled) {
    const fs::path path = DbPath();
    // A separate process is needed because SIGKILL runs no destructors. An ordinary exit from the
    // scope would flush, and the unflushed key would be saved after all.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto store = KeyValueStore::OpenFile(path);
        store->SetInt("score", 42);
        store->SetString("name", "killed");
        store->Flush();
        store->SetInt("unflushed", 1);  // never committed
        kill(getpid(), SIGKILL);
        // If the signal failed, the child must still not return into the test framework and run
        // the remaining tests a second time.
        _exit(3);  // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Makes sure that the child died from the signal and did not exit by itself, which would make
    // the checks below meaningless.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    auto store = KeyValueStore::OpenFile(path);
    EXPECT_EQ(store->GetInt("score"), 42);
    EXPECT_EQ(store->GetString("name"), "killed");
    EXPECT_FALSE(store->HasKey("unflushed"));
    // Reopening after the kill has to work without treating the leftover files as damage.
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

// Shared checks after opening a damaged file: one copy set aside with its bytes intact, and one
// error line that names the original path, the reason and the new path. It expects exactly one
// error since the test began. It does not see the new store, so the caller checks that. A failed
// ASSERT here ends only this helper, not the calling test.
void ExpectMovedAsideAndFresh(const fs::path& folder, const fs::path& path,
                              const std::string& original, const std::string& reasonPart) {
    auto aside = FilesStartingWith(folder, "prefs.db.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(SameBytes(ReadBytes(aside[0]), original))
        << "the moved-aside file keeps its content";
    auto entries = Log::Entries();
    ASSERT_EQ(Log::Count(LogLevel::Error), 1u);
    std::string line;
    for (const auto& e : entries) {
        if (e.level == LogLevel::Error) line = e.text;
    }
    EXPECT_NE(line.find(path.string()), std::string::npos) << line;
    EXPECT_NE(line.find(reasonPart), std::string::npos) << line;
    EXPECT_NE(line.find(aside[0].string()), std::string::npos) << line;
}

TEST_F(PrefsTest, AGarbageFileIsMovedAsideAndAFreshStoreStarts) {
    std::string garbage(5000, '\0');
    // A fixed seed produces the same bytes on each run, so a failure can be repeated.
    std::mt19937 rng(1234);
    for (auto& c : garbage) c = static_cast<char>(rng());
    WriteBytes(DbPath(), garbage);

    auto store = KeyValueStore::OpenFile(DbPath());
    ExpectMovedAsideAndFresh(folder_.Path(), DbPath(), garbage, "not a database");
    EXPECT_EQ(store->Path(), DbPath());
    EXPECT_TRUE(store->All().empty());
    store->SetInt("fresh", 1);
    store->Flush();
    // Closes the store before the path is opened again, so the next line reads what is really in
    // the file.
    store.reset();
    EXPECT_EQ(KeyValueStore::OpenFile(DbPath())->GetInt("fresh"), 1);
    // Still the one error from the damaged file: the fresh store reopens without complaint.
    EXPECT_EQ(Log::Count(LogLevel::Error), 1u);
}

TEST_F(PrefsTest, ATruncatedDatabaseIsMovedAsideAndAFreshStoreStarts) {
    {
        auto store = KeyValueStore::OpenFile(DbPath());
        // 400 values of 200 bytes are 80000 bytes, well over the 32768 demanded below, so the
        // database spans many pages and cutting it in half removes whole ones.
        for (int i = 0; i < 400; ++i)
            store->SetString("key" + std::to_string(i), std::string(200, 'x'));
    }
    // With a log left beside it, the main file might not hold all pages, and the cut would not
    // test what is intended.
    ASSERT_FALSE(fs::exists(folder_ / "prefs.db-wal")) << "the last close checkpoints the log";
    std::string bytes = ReadBytes(DbPath());
    ASSERT_GT(bytes.size(), 8u * 4096);
    // The first half keeps the file header, so this still looks like a SQLite database; the
    // missing pages show up only in the integrity check, which is the reason expected below.
    bytes.resize(bytes.size() / 2);
    WriteBytes(DbPath(), bytes);

    auto store = KeyValueStore::OpenFile(DbPath());
    ExpectMovedAsideAndFresh(folder_.Path(), DbPath(), bytes, "integrity");
    EXPECT_TRUE(store->All().empty());
    store->SetInt("fresh", 2);
    EXPECT_EQ(store->GetInt("fresh"), 2);
}

TEST_F(PrefsTest, ADatabaseWithAForeignTableLayoutIsMovedAside) {
    // A sound SQLite file whose "prefs" table has other columns: the rows cannot be read.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(DbPath().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db, "CREATE TABLE prefs (something INTEGER); INSERT INTO prefs VALUES (1);",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    // Closed before the bytes are read, so the copy used for comparison is the finished file.
    sqlite3_close(db);
    const std::string original = ReadBytes(DbPath());

    auto store = KeyValueStore::OpenFile(DbPath());
    // Here the file passes as a database and fails only when its rows are read, so the reason
    // differs from the two damage cases above.
    ExpectMovedAsideAndFresh(folder_.Path(), DbPath(), original, "table cannot be read");
    EXPECT_EQ(store->Path(), DbPath());
    store->SetInt("x", 1);
    store.reset();
    EXPECT_EQ(KeyValueStore::OpenFile(DbPath())->GetInt("x"), 1);
}

TEST_F(PrefsTest, ASecondMoveAsideInTheSameSecondGetsACounter) {
    WriteBytes(DbPath(), std::string(3000, 'A'));
    KeyValueStore::OpenFile(DbPath()).reset();
    // The fresh store is valid; damage it again at once.
    WriteBytes(DbPath(), std::string(3000, 'B'));
    // Removes any log files left by the fresh store, so that SQLite cannot combine them with the
    // new bad bytes.
    fs::remove(folder_ / "prefs.db-wal");
    fs::remove(folder_ / "prefs.db-shm");
    KeyValueStore::OpenFile(DbPath()).reset();
    auto aside = FilesStartingWith(folder_.Path(), "prefs.db.corrupt-");
    std::vector<std::string> mains;
    std::set<std::string> contents;
    for (const auto& p : aside) {
        std::string name = p.filename().string();
        // Log files may be moved aside along with their database; only the main files are counted.
        if (name.size() > 4 && (name.ends_with("-wal") || name.ends_with("-shm"))) continue;
        mains.push_back(name);
        contents.insert(ReadBytes(p));
    }
    ASSERT_EQ(mains.size(), 2u);
    // Same second, same stamp: the second name carries a counter.
    const std::string stampA =
        mains[0].substr(0, std::string("prefs.db.corrupt-yyyymmddThhmmss").size());
    // If the clock moved on between the two opens, the stamps differ and no counter is needed, so
    // the name is checked only when they match. Sorting puts the plain name before the one ending
    // in -2.
    if (mains[1].rfind(stampA, 0) == 0) {
        EXPECT_EQ(mains[1], stampA + "-2");
    }
    // Compared as a set, since what matters is that neither damaged file overwrote the other.
    EXPECT_EQ(contents, (std::set<std::string>{std::string(3000, 'A'), std::string(3000, 'B')}));
    EXPECT_EQ(Log::Count(LogLevel::Error), 2u);
}

// A sound store that SQLite cannot open because its write-ahead log is blocked (a folder
// where the log goes) is not damaged: it stays exactly as it is, the run keeps its settings in
// memory, and once the blocker is gone the saved progress is back. A damaged file is still
// moved aside (the tests above).
TEST_F(PrefsTest, ASoundStoreWhoseLogCannotBeOpenedIsKeptAndTheRunUsesMemory) {
    {
        // The saved progress that must still be there at the end. The scope closes the store so
        // that its content is complete in the main file.
        auto store = KeyValueStore::OpenFile(DbPath());
        store->SetInt("Level", 12);
        store->SetString("PlayerName", "Ann");
    }
    ASSERT_FALSE(fs::exists(folder_ / "prefs.db-wal")) << "the last close checkpoints the log";
    const std::string original = ReadBytes(DbPath());
    // SQLite needs a regular file at this path for its write-ahead log, so a folder with that name
    // makes opening fail although the database itself is sound.
    fs::create_directory(folder_ / "prefs.db-wal");

    auto store = KeyValueStore::OpenFile(DbPath());
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->Path().empty()) << "in memory";
    EXPECT_TRUE(store->All().empty());
    // Differs from the saved 12 on purpose: it must work for this run and must not reach the file,
    // whose bytes are compared below.
    store->SetInt("Level", 1);
    store->Flush();
    EXPECT_EQ(store->GetInt("Level"), 1);
    store.reset();
    EXPECT_TRUE(FilesStartingWith(folder_.Path(), "prefs.db.corrupt-").empty());
    EXPECT_TRUE(SameBytes(ReadBytes(DbPath()), original));
    ASSERT_EQ(Log::Count(LogLevel::Error), 1u);
    const std::string line = Log::Entries().back().text;
    EXPECT_NE(line.find(DbPath().string()), std::string::npos) << line;
    EXPECT_NE(line.find("memory"), std::string::npos) << line;
    EXPECT_NE(line.find("left as it is"), std::string::npos) << line;

    fs::remove(folder_ / "prefs.db-wal");
    auto again = KeyValueStore::OpenFile(DbPath());
    EXPECT_EQ(again->Path(), DbPath());
    EXPECT_EQ(again->GetInt("Level"), 12);
    EXPECT_EQ(again->GetString("PlayerName"), "Ann");
    // The count is unchanged, so the second open succeeded without logging another error.
    EXPECT_EQ(Log::Count(LogLevel::Error), 1u);
}

TEST_F(PrefsTest, AnUnwritableLocationFallsBackToMemory) {
    // A regular file where a folder is needed makes creating the path fail for any user;
    // permission bits would not stop root.
    WriteBytes(folder_ / "blocker", "a file, not a folder");
    const fs::path path = folder_ / "blocker" / "sub" / "prefs.db";
    auto store = KeyValueStore::OpenFile(path);
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->Path().empty());
    EXPECT_EQ(Log::Count(LogLevel::Error), 1u);
    auto entries = Log::Entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_NE(entries.back().text.find(path.string()), std::string::npos) << entries.back().text;
    EXPECT_NE(entries.back().text.find("memory"), std::string::npos) << entries.back().text;
    store->SetInt("x", 4);
    store->Flush();
    EXPECT_EQ(store->GetInt("x"), 4);
    // Flushing works in memory too and clears the dirty flag, so callers need not know which kind
    // of store they have.
    EXPECT_FALSE(store->Dirty());
    EXPECT_EQ(ReadBytes(folder_ / "blocker"), "a file, not a folder");
}

TEST_F(PrefsTest, PrefsStoreIsAnInMemoryStoreUntilOneIsInstalled) {
    Prefs::SetInt("a", 1);
    EXPECT_TRUE(Prefs::Store().Path().empty());
    EXPECT_EQ(Prefs::GetInt("a"), 1);

    // Installing replaces the current store and carries nothing over, so "a", set in the in-memory
    // store, is gone afterwards.
    Prefs::Install(KeyValueStore::OpenFile(DbPath()));
    EXPECT_EQ(Prefs::Store().Path(), DbPath());
    EXPECT_FALSE(Prefs::HasKey("a"));
    Prefs::SetString("s", "v");
    Prefs::SetFloat("f", 0.5f);
    Prefs::Save();
    EXPECT_FALSE(Prefs::Store().Dirty());

    // Goes back to an empty in-memory store. The values saved to the file stay there, as the next
    // install shows.
    Prefs::Reset();
    EXPECT_FALSE(Prefs::HasKey("s"));
    EXPECT_TRUE(Prefs::Store().Path().empty());

    Prefs::Install(KeyValueStore::OpenFile(DbPath()));
    EXPECT_EQ(Prefs::GetString("s"), "v");
    EXPECT_EQ(Prefs::GetFloat("f"), 0.5f);
    Prefs::DeleteKey("s");
    EXPECT_FALSE(Prefs::HasKey("s"));
    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::HasKey("f"));

    Prefs::Install(nullptr);  // same as Reset
    EXPECT_TRUE(Prefs::Store().Path().empty());
}

// Other nonzero integers are false, and so are the float 1.0 and the text "1", because only a key
// stored as an int can match.
TEST_F(PrefsTest, GetBoolIsTrueOnlyForTheInteger1) {
    Prefs::SetInt("one", 1);
    Prefs::SetInt("zero", 0);
    Prefs::SetInt("two", 2);
    Prefs::SetInt("minus", -1);
    Prefs::SetFloat("float1", 1.0f);
    Prefs::SetString("text1", "1");
    struct Case {
        const char* key;
        bool expected;
    };
    for (const Case& c :
         {Case{"one", true}, Case{"zero", false}, Case{"two", false}, Case{"minus", false},
          Case{"float1", false}, Case{"text1", false}, Case{"absent", false}}) {
        EXPECT_EQ(Prefs::GetBool(c.key), c.expected) << c.key;
    }
    Prefs::SetBool("flag", true);
    EXPECT_EQ(Prefs::GetInt("flag"), 1);
    Prefs::SetBool("flag", false);
    // The default of 9 proves that false is stored as a 0 and does not remove the key.
    EXPECT_EQ(Prefs::GetInt("flag", 9), 0);
    EXPECT_TRUE(Prefs::HasKey("flag"));
}

// A list is kept as a text value: a JSON object with a single "List" member. The same key can
// therefore be read with GetString, which is how the exact format is checked.
TEST_F(PrefsTest, ListsAreWrittenAsTheListObject) {
    Prefs::SetIntList("scores", {100, 75, 50, 25});
    EXPECT_EQ(Prefs::GetString("scores"), R"({"List":[100,75,50,25]})");
    EXPECT_EQ(Prefs::GetIntList("scores"), (std::vector<int>{100, 75, 50, 25}));

    // An empty list is written as such; the key is not deleted.
    Prefs::SetIntList("empty", {});
    EXPECT_EQ(Prefs::GetString("empty"), R"({"List":[]})");
    EXPECT_TRUE(Prefs::GetIntList("empty").empty());

    Prefs::SetIntList("extremes", {INT_MIN, -1, 0, INT_MAX});
    EXPECT_EQ(Prefs::GetIntList("extremes"), (std::vector<int>{INT_MIN, -1, 0, INT_MAX}));

    Prefs::SetStringList("names", {"Ana", "B\"o", "\xc3\xa9"});
    // Only the quote is escaped; the non-ASCII character is stored as its UTF-8 bytes and not as
    // an escape sequence.
    EXPECT_EQ(Prefs::GetString("names"), "{\"List\":[\"Ana\",\"B\\\"o\",\"\xc3\xa9\"]}");
    EXPECT_EQ(Prefs::GetStringList("names"), (std::vector<std::string>{"Ana", "B\"o", "\xc3\xa9"}));

    // Texts are written whatever their bytes; invalid UTF-8 becomes U+FFFD rather than failing.
    Prefs::SetStringList("bad", {"\xff"});
    EXPECT_EQ(Prefs::GetStringList("bad"), (std::vector<std::string>{"\xef\xbf\xbd"}));
}

TEST_F(PrefsTest, ListsReadEmptyFromAnythingElse) {
    struct Case {
        const char* text;
        bool ints;  // read as an int list (else as a string list)
    };
    // One unsuitable element empties the whole result instead of being skipped: [1,"2"] does not
    // read as a list of just 1. The member name is case-sensitive, fractions and null are not
    // ints, and 99999999999 does not fit in an int.
    const Case cases[] = {
        {"", true},
        {"not json", true},
        {"[1,2,3]", true},
        {"{}", true},
        {R"({"list":[1]})", true},
        {R"({"List":5})", true},
        {R"({"List":"1,2"})", true},
        {R"({"List":[1,"2"]})", true},
        {R"({"List":[1.5]})", true},
        {R"({"List":[1,null]})", true},
        {R"({"List":[99999999999]})", true},
        {R"({"List":[1,2])", true},
        {R"({"List":[1]} trailing)", true},
        {"null", true},
        {R"({"List":[1]})", false},
        {R"({"List":["a",2]})", false},
        {R"({"List":[["a"]]})", false},
        {"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]"
         "]]"
         "]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
         false},
    };
    for (const Case& c : cases) {
        // Each case overwrites the same key, so a value left from the case before cannot hide a
        // failure.
        Prefs::SetString("k", c.text);
        if (c.ints) {
            EXPECT_TRUE(Prefs::GetIntList("k").empty()) << c.text;
        } else {
            EXPECT_TRUE(Prefs::GetStringList("k").empty()) << c.text;
        }
    }
    EXPECT_TRUE(Prefs::GetIntList("absent").empty());
    EXPECT_TRUE(Prefs::GetStringList("absent").empty());
    // The key exists but is not text, which must read as an empty list just like a missing key.
    Prefs::SetInt("number", 5);
    EXPECT_TRUE(Prefs::GetIntList("number").empty());

    // Other members beside "List" are ignored.
    Prefs::SetString("k", R"({"Other":true,"List":[3,4]})");
    EXPECT_EQ(Prefs::GetIntList("k"), (std::vector<int>{3, 4}));
    // Unreadable list text is an ordinary outcome for a caller and logs no error.
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace eng
