// The vendors' outboxes on disk: what is recorded comes back in order, survives the process,
// and a damaged file costs the outbox, never the run.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/platform/wall_clock.h"
#include "sdk/vendors/VendorOutbox.h"
#include "tests/engine/platform/temp_folder.h"
#include "tests/sdk/sdk_test.h"

namespace {

namespace fs = std::filesystem;
using eng::Json;
using eng::Log;
using eng::LogLevel;
using Vendors::VendorOutbox;

// Gives the whole file, byte for byte. A file that can't be opened yields an empty string rather
// than an error.
std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces what was there. The folder must already exist, since a stream creates none, and the
// bytes are flushed when the stream closes on return.
void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The folder must exist, or directory_iterator throws. Names come in no particular order, so
// callers check the count before using an index.
std::vector<std::string> NamesStartingWith(const fs::path& folder, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(prefix, 0) == 0) out.push_back(name);
    }
    return out;
}

class VendorOutboxTest : public sdk_test::SdkTest {
protected:
    // The base version is called by hand because overriding replaces it, and the reset would be
    // lost. The fixed clock makes the time stored in a row predictable.
    void SetUp() override {
        SdkTest::SetUp();
        eng::WallClock::SetFixed(*eng::WallClock::ParseIso8601("2026-03-01T09:30:00Z"));
    }
    // A subfolder the fixture doesn't create, so tests can tell whether the outbox code made it.
    fs::path Outbox() const { return folder_ / "outbox"; }
    fs::path File(const std::string& vendor) const { return Outbox() / (vendor + ".db"); }

    eng::test::TempFolder folder_;
};

TEST_F(VendorOutboxTest, RowsComeBackInOrderAndLastBeyondTheProcess) {
    VendorOutbox::SetFolder(Outbox());
    VendorOutbox::Record("analytics-a", "progression", {{"status", "Start"}, {"level", "Level 1"}});
    VendorOutbox::Record("attribution", "session", Json::object());
    // Moved on by 65 seconds, so the second row must carry the time of its own recording.
    eng::WallClock::SetFixed(*eng::WallClock::ParseIso8601("2026-03-01T09:31:05Z"));
    VendorOutbox::Record("analytics-a", "design", {{"event", "Win:\"quoted\""}, {"value", 2.5}});

    EXPECT_EQ(VendorOutbox::List(Outbox()),
              (std::vector<std::string>{"analytics-a", "attribution"}));
    EXPECT_EQ(VendorOutbox::Summary(), Json::parse(R"({"analytics-a": 2, "attribution": 1})"));
    // No Reset comes first: a row must be readable as soon as Record has returned.
    const auto rows = VendorOutbox::Read(Outbox(), "analytics-a");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0],
              Json::parse(R"({"seq": 1, "at": "2026-03-01T09:30:00Z", "kind": "progression",
                                       "payload": {"status": "Start", "level": "Level 1"}})"));
    EXPECT_EQ(rows[1]["at"], "2026-03-01T09:31:05Z");
    EXPECT_EQ(rows[1]["payload"], Json::parse(R"({"event": "Win:\"quoted\"", "value": 2.5})"));

    // A later process appends after what is there; its summary counts only its own rows.
    VendorOutbox::Reset();
    EXPECT_EQ(VendorOutbox::Summary(), Json::object());
    VendorOutbox::SetFolder(Outbox());
    VendorOutbox::Record("analytics-a", "design", {{"event", "Again"}});
    const auto after = VendorOutbox::Read(Outbox(), "analytics-a");
    ASSERT_EQ(after.size(), 3u);
    // Numbering continues from the rows on disk and is separate for each vendor: this is the
    // fourth row recorded in the test but the third for analytics-a.
    EXPECT_EQ(after[2]["seq"], 3);
    EXPECT_EQ(VendorOutbox::Summary(), Json::parse(R"({"analytics-a": 1})"));
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

TEST_F(VendorOutboxTest, NothingIsWrittenWhileNoFolderIsSet) {
    VendorOutbox::Record("consent", "answer", {{"gdpr", true}});
    VendorOutbox::SetFolder(Outbox());
    VendorOutbox::SetFolder({});  // recording turned off again
    VendorOutbox::Record("consent", "answer", {{"gdpr", true}});
    // Setting a folder isn't enough to create it; no row was recorded while one was set.
    EXPECT_FALSE(fs::exists(Outbox()));
    EXPECT_EQ(VendorOutbox::Summary(), Json::object());
    EXPECT_TRUE(VendorOutbox::Folder().empty());
}

TEST_F(VendorOutboxTest, ADamagedOutboxIsMovedAsideAndAFreshOneStarted) {
    std::string garbage(5000, '\0');
    // A fixed seed gives the same bytes on every run.
    std::mt19937 rng(99);
    for (auto& c : garbage) c = static_cast<char>(rng());
    // A real outbox cut in half: SQLite finds its pages missing.
    VendorOutbox::SetFolder(Outbox());
    // 300 events of 300 characters make at least 90,000 bytes, well over the 32,768 required
    // below. Half of the file then still keeps SQLite's header and several pages, so it looks like
    // a database until the missing pages are needed.
    for (int i = 0; i < 300; ++i)
        VendorOutbox::Record("analytics-b", "design", {{"event", std::string(300, 'x')}});
    // Closes the database first, so that the rows are in the main file and not in its write-ahead
    // log.
    VendorOutbox::Reset();
    std::string truncated = ReadBytes(File("analytics-b"));
    ASSERT_GT(truncated.size(), 8u * 4096);
    truncated.resize(truncated.size() / 2);

    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {{"not a database", garbage}, {"truncated", truncated}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the log and the recorder between cases. With the folder emptied as well, the
        // counts of one error and one file set aside hold for each case alone.
        ResetSdk();
        fs::remove_all(Outbox());
        fs::create_directories(Outbox());
        WriteBytes(File("analytics-b"), c.bytes);
        // Reading reports damage by throwing, while Record below recovers from it and logs. It has
        // to run before Record replaces the file.
        EXPECT_THROW(VendorOutbox::Read(Outbox(), "analytics-b"), std::runtime_error);

        VendorOutbox::SetFolder(Outbox());
        VendorOutbox::Record("analytics-b", "design", {{"event", "fresh"}});
        const auto aside = NamesStartingWith(Outbox(), "analytics-b.db.corrupt-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadBytes(Outbox() / aside[0]), c.bytes) << "kept exactly as found";
        const auto rows = VendorOutbox::Read(Outbox(), "analytics-b");
        // The row that ran into the damage is itself kept, as the first of the fresh file.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0]["payload"]["event"], "fresh");
        ASSERT_EQ(Log::Count(LogLevel::Error), 1u);
        const std::string line = Log::Entries().back().text;
        EXPECT_NE(line.find("moved aside"), std::string::npos) << line;
        EXPECT_NE(line.find(File("analytics-b").string()), std::string::npos) << line;
    }
}

// A sound outbox SQLite cannot open (its write-ahead log blocked), or somebody else's database
// under the name, is not damaged: left exactly as it is, and the vendor records nothing.
TEST_F(VendorOutboxTest, AnOutboxThatIsNotDamagedIsNeverMovedAside) {
    VendorOutbox::SetFolder(Outbox());
    VendorOutbox::Record("consent", "answer", {{"gdpr", true}});
    VendorOutbox::Reset();
    // The next two steps rely on this: rows left in the log would be missing from the saved bytes,
    // and the name must be free for a folder.
    ASSERT_FALSE(fs::exists(Outbox() / "consent.db-wal")) << "the last close checkpoints the log";
    const std::string sound = ReadBytes(File("consent"));
    // A folder can't be opened as a log file, so SQLite fails although the database itself is
    // intact.
    fs::create_directory(Outbox() / "consent.db-wal");

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(File("attribution").c_str(), &db), SQLITE_OK);
    // A valid database with the right table name but other columns, so finding a table called
    // outbox doesn't prove the file is an outbox.
    ASSERT_EQ(
        sqlite3_exec(db, "CREATE TABLE outbox (other INTEGER); INSERT INTO outbox VALUES (7);",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    const std::string foreign = ReadBytes(File("attribution"));

    VendorOutbox::SetFolder(Outbox());
    // Three rounds over two failing vendors: logging per row would give 6 errors instead of the 2
    // expected. The analytics-a row after them shows that these failures don't stop another
    // vendor.
    for (int i = 0; i < 3; ++i) {
        VendorOutbox::Record("consent", "answer", {{"gdpr", false}});
        VendorOutbox::Record("attribution", "session", Json::object());
    }
    VendorOutbox::Record("analytics-a", "design", {{"event", "still recorded"}});
    EXPECT_TRUE(NamesStartingWith(Outbox(), "consent.db.corrupt-").empty());
    EXPECT_TRUE(NamesStartingWith(Outbox(), "attribution.db.corrupt-").empty());
    EXPECT_EQ(ReadBytes(File("attribution")), foreign);
    EXPECT_EQ(VendorOutbox::Summary(), Json::parse(R"({"analytics-a": 1})"));
    EXPECT_EQ(Log::Count(LogLevel::Error), 2u) << "one line per vendor, not one per row";

    VendorOutbox::Reset();
    fs::remove(Outbox() / "consent.db-wal");
    // Compared before Read opens the database again. The single row found next is the one saved at
    // the start; the three refused ones were dropped, not held back for later.
    EXPECT_EQ(ReadBytes(File("consent")), sound);
    EXPECT_EQ(VendorOutbox::Read(Outbox(), "consent").size(), 1u) << "the saved row is still there";
}

TEST_F(VendorOutboxTest, ReadingChangesNothingAndNamesStayInsideTheFolder) {
    // A missing folder counts as an empty outbox, not as an error.
    EXPECT_TRUE(VendorOutbox::Read(Outbox(), "analytics-a").empty());
    EXPECT_TRUE(VendorOutbox::List(Outbox()).empty());
    EXPECT_FALSE(fs::exists(Outbox())) << "reading creates nothing";

    VendorOutbox::SetFolder(Outbox());
    // Joined to the folder unchecked, "../prefs" would become outbox/../prefs.db, which is the
    // prefs.db looked for below. The others cover an empty name, a capital, a separator and a
    // leading dash.
    for (const char* bad : {"../prefs", "", "Analytics", "a/b", "-x"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(VendorOutbox::IsValidVendorName(bad));
        VendorOutbox::Record(bad, "design", Json::object());
        EXPECT_THROW(VendorOutbox::Read(Outbox(), bad), std::runtime_error);
    }
    EXPECT_FALSE(fs::exists(folder_ / "prefs.db"));
    // The folder itself may or may not have been created by the refused calls, but it must hold
    // nothing.
    EXPECT_TRUE(!fs::exists(Outbox()) || fs::is_empty(Outbox()));
    EXPECT_EQ(VendorOutbox::Summary(), Json::object());
    // Files that are not outboxes are not listed.
    fs::create_directories(Outbox());
    WriteBytes(Outbox() / "notes.txt", "x");
    // Has the right extension, but its capital makes the name invalid, as with "Analytics" above,
    // so the extension alone doesn't get a file listed.
    WriteBytes(Outbox() / "Upper.db", "x");
    VendorOutbox::Record("analytics-a", "design", Json::object());
    EXPECT_EQ(VendorOutbox::List(Outbox()), std::vector<std::string>{"analytics-a"});
}

}  // namespace
