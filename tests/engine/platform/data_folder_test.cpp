/*
 * Checks how the data folder is chosen and how text files are read, written and replaced in it.
 * The folder override and the log are static state shared by the whole process, so the fixture
 * resets both around each test. Tests that change environment variables hold guards that put them
 * back, and file tests work in a temporary folder of their own. Failed writes are checked through
 * the return value, the count of logged errors and what is left on disk.
 */
#include "engine/platform/data_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/base/log.h"
#include "tests/engine/platform/temp_folder.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

// Restores one environment variable when it goes out of scope, even if an ASSERT leaves the test
// early. The optional tells a variable that was unset from one that was set to nothing.
class EnvGuard {
public:
    // The name is kept as a pointer, so it must outlive the guard; the tests pass literals.
    explicit EnvGuard(const char* name) : name_(name) {
        const char* v = std::getenv(name);
        // Copied into a string, because the buffer from getenv may be changed by a later setenv.
        if (v) saved_ = v;
    }
    ~EnvGuard() {
        if (saved_)
            setenv(name_, saved_->c_str(), 1);
        else
            unsetenv(name_);
    }
    void Set(const char* value) { setenv(name_, value, 1); }
    void Unset() { unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        DataFolder::Reset();
        Log::Clear();
    }
    void TearDown() override {
        DataFolder::Reset();
        Log::Clear();
    }
    test::TempFolder folder_;
};

TEST_F(DataFolderTest, DefaultFollowsXdgThenHomeThenTemp) {
    EnvGuard xdg("XDG_DATA_HOME");
    EnvGuard home("HOME");
    xdg.Set("/data/xdg");
    home.Set("/home/player");
    EXPECT_EQ(DataFolder::Path(), fs::path("/data/xdg/torusrun"));
    xdg.Set("relative/xdg");  // not absolute: ignored, as the XDG rules say
    EXPECT_EQ(DataFolder::Path(), fs::path("/home/player/.local/share/torusrun"));
    xdg.Unset();
    // The path follows the environment at each call, with no Reset in between, so it is not
    // remembered from the first one.
    EXPECT_EQ(DataFolder::Path(), fs::path("/home/player/.local/share/torusrun"));
    home.Unset();
    EXPECT_EQ(DataFolder::Path(), fs::temp_directory_path() / "torusrun");
}

TEST_F(DataFolderTest, SetPathOverridesAndResetForgets) {
    EnvGuard xdg("XDG_DATA_HOME");
    xdg.Set("/data/xdg");
    DataFolder::SetPath(folder_.Path());
    // A path set by hand is used as it stands, with no game folder appended.
    EXPECT_EQ(DataFolder::Path(), folder_.Path());
    EXPECT_EQ(DataFolder::File("remoteConfig.json"), folder_.Path() / "remoteConfig.json");
    DataFolder::Reset();
    EXPECT_EQ(DataFolder::Path(), fs::path("/data/xdg/torusrun"));
}

TEST_F(DataFolderTest, WriteThenReadBack) {
    // Neither sub nor dir exists yet: the write has to make both.
    const fs::path file = folder_ / "sub" / "dir" / "cache.json";
    EXPECT_FALSE(FileExists(file));
    EXPECT_EQ(ReadTextFile(file), std::nullopt);
    ASSERT_TRUE(WriteTextFileAtomic(file, "{\"a\":1}"));
    EXPECT_TRUE(FileExists(file));
    EXPECT_EQ(ReadTextFile(file), "{\"a\":1}");
    // The explicit length keeps the zero byte and what follows; a plain literal would stop after
    // "bin".
    ASSERT_TRUE(WriteTextFileAtomic(file, std::string("bin\0ary", 7)));
    EXPECT_EQ(ReadTextFile(file), std::string("bin\0ary", 7));
    ASSERT_TRUE(WriteTextFileAtomic(file, ""));
    EXPECT_EQ(ReadTextFile(file), "");
    // No temporary file is left behind.
    int count = 0;
    for (const auto& e : fs::directory_iterator(file.parent_path())) {
        (void)e;
        ++count;
    }
    EXPECT_EQ(count, 1);
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

TEST_F(DataFolderTest, FoldersAreNotFiles) {
    // The folder does exist, so the answer depends on the kind of entry and not just on its
    // presence.
    EXPECT_FALSE(FileExists(folder_.Path()));
    EXPECT_EQ(ReadTextFile(folder_.Path()), std::nullopt);
}

TEST_F(DataFolderTest, AFailedWriteKeepsTheOldFileAndLogsOnce) {
    const fs::path file = folder_ / "kept.txt";
    ASSERT_TRUE(WriteTextFileAtomic(file, "old"));

    // The target is a folder: the rename cannot replace it.
    const fs::path folderTarget = folder_ / "a-folder";
    // The subfolder keeps the target from being empty, so it cannot simply be swapped for a file.
    fs::create_directories(folderTarget / "inside");
    EXPECT_FALSE(WriteTextFileAtomic(folderTarget, "new"));
    EXPECT_EQ(Log::Count(LogLevel::Error), 1u);
    EXPECT_NE(Log::Entries().back().text.find(folderTarget.string()), std::string::npos);

    // The parent is a file: the folder cannot be made.
    EXPECT_FALSE(WriteTextFileAtomic(file / "child.txt", "x"));
    EXPECT_EQ(Log::Count(LogLevel::Error), 2u);
    // The failed write used this file as if it were a folder, and must not have harmed it.
    EXPECT_EQ(ReadTextFile(file), "old");

    EXPECT_FALSE(WriteTextFileAtomic("", "x"));
    EXPECT_EQ(Log::Count(LogLevel::Error), 3u);

    // Only the kept file and the folder remain: no temporary files.
    int count = 0;
    for (const auto& e : fs::directory_iterator(folder_.Path())) {
        (void)e;
        ++count;
    }
    EXPECT_EQ(count, 2);
}

}  // namespace
}  // namespace eng
