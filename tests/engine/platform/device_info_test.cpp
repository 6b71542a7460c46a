/*
 * Checks the facts reported about the device and the game: a lasting device id, descriptive names,
 * the package name and an advertising id delivered by callback. The device id is kept both in
 * memory and in a file in the data folder, so tests use DeviceInfo::Reset to stand for a new run
 * and change the folder or the file to see which one answers. The advertising id travels through
 * the main-thread queue and is seen after a drain.
 */
#include "engine/platform/device_info.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/base/log.h"
#include "engine/base/main_thread.h"
#include "engine/platform/data_folder.h"
#include "tests/engine/platform/temp_folder.h"

namespace eng {
namespace {

// True for exactly 32 characters from 0-9 and a-f; upper-case digits fail.
bool IsLowerHex32(const std::string& s) {
    return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

class DeviceInfoTest : public ::testing::Test {
protected:
    // The id, the queue, the log and the folder are shared by the whole process. Pointing the data
    // folder at a temporary one keeps the tests away from the player's real id file.
    void SetUp() override {
        DeviceInfo::Reset();
        MainThread::Clear();
        Log::Clear();
        DataFolder::SetPath(folder_.Path());
    }
    void TearDown() override {
        DeviceInfo::Reset();
        // Callbacks still queued here may refer to locals of a test that has ended, so they are
        // dropped rather than run.
        MainThread::Clear();
        DataFolder::Reset();
    }
    test::TempFolder folder_;
};

TEST_F(DeviceInfoTest, TheDeviceIdIsMadeOnceAndKept) {
    const std::string id = DeviceInfo::DeviceUniqueIdentifier();
    EXPECT_TRUE(IsLowerHex32(id)) << id;
    EXPECT_EQ(DeviceInfo::DeviceUniqueIdentifier(), id);
    auto file = ReadTextFile(folder_ / "device-id");
    ASSERT_TRUE(file.has_value());
    // The file has 33 characters, the id and a line break, which must be stripped again when it is
    // read.
    EXPECT_EQ(*file, id + "\n");

    DeviceInfo::Reset();  // as a new run: read back from the folder
    EXPECT_EQ(DeviceInfo::DeviceUniqueIdentifier(), id);
}

TEST_F(DeviceInfoTest, AnotherFolderGetsAnotherId) {
    const std::string first = DeviceInfo::DeviceUniqueIdentifier();
    test::TempFolder other;
    DataFolder::SetPath(other.Path());
    // No Reset comes before this call: changing the folder is enough to get another id, and going
    // back finds the first one again.
    const std::string second = DeviceInfo::DeviceUniqueIdentifier();
    EXPECT_TRUE(IsLowerHex32(second));
    EXPECT_NE(first, second);
    DataFolder::SetPath(folder_.Path());
    EXPECT_EQ(DeviceInfo::DeviceUniqueIdentifier(), first);
}

TEST_F(DeviceInfoTest, AnUnreadableIdFileIsReplaced) {
    ASSERT_TRUE(WriteTextFileAtomic(folder_ / "device-id", "not an id"));
    const std::string id = DeviceInfo::DeviceUniqueIdentifier();
    EXPECT_TRUE(IsLowerHex32(id));
    EXPECT_EQ(ReadTextFile(folder_ / "device-id"), id + "\n");
    // An id written by hand (no line break, upper-case is not ours) is read as it is.
    ASSERT_TRUE(WriteTextFileAtomic(folder_ / "device-id", "0123456789abcdef0123456789abcdef"));
    // Makes the next call look at the file again instead of answering with the id it already
    // knows.
    DeviceInfo::Reset();
    EXPECT_EQ(DeviceInfo::DeviceUniqueIdentifier(), "0123456789abcdef0123456789abcdef");
}

TEST_F(DeviceInfoTest, AnUnwritableFolderStillGivesAnIdForThisRun) {
    ASSERT_TRUE(WriteTextFileAtomic(folder_ / "blocker", "file"));
    // A regular file stands where a parent folder would be needed, so the id cannot be saved.
    DataFolder::SetPath(folder_ / "blocker" / "data");
    const std::string id = DeviceInfo::DeviceUniqueIdentifier();
    EXPECT_TRUE(IsLowerHex32(id));
    // With nothing on disk, the same answer has to come from memory. The single error shows that
    // the second call does not report the failed save again.
    EXPECT_EQ(DeviceInfo::DeviceUniqueIdentifier(), id);
    EXPECT_EQ(Log::Count(LogLevel::Error), 1u);
}

TEST_F(DeviceInfoTest, DescriptiveAnswers) {
    // Searching backwards from position 0 can match at the very start alone, so this tests for a
    // prefix.
    EXPECT_EQ(DeviceInfo::DeviceModel().rfind("Desktop ", 0), 0u) << DeviceInfo::DeviceModel();
    EXPECT_GT(DeviceInfo::DeviceModel().size(), std::string("Desktop ").size());
    EXPECT_EQ(DeviceInfo::OperatingSystem().rfind("Linux ", 0), 0u)
        << DeviceInfo::OperatingSystem();
    EXPECT_EQ(DeviceInfo::AppVersion(), TORUS_VERSION);
    EXPECT_FALSE(DeviceInfo::AppVersion().empty());
    EXPECT_FALSE(DeviceInfo::IsEditor());
    // A fixed answer, independent of the operating system string, which starts with Linux in the
    // same run.
    EXPECT_EQ(DeviceInfo::PlatformName(), "Android");
}

TEST_F(DeviceInfoTest, PackageIdentifierCanBeOverridden) {
    EXPECT_EQ(DeviceInfo::PackageIdentifier(), "com.torusrun.game");
    DeviceInfo::SetPackageIdentifier("com.example.test");
    EXPECT_EQ(DeviceInfo::PackageIdentifier(), "com.example.test");
    DeviceInfo::Reset();
    EXPECT_EQ(DeviceInfo::PackageIdentifier(), "com.torusrun.game");
}

TEST_F(DeviceInfoTest, TheAdvertisingIdArrivesOnTheMainThread) {
    std::vector<std::string> answers;
    DeviceInfo::AdvertisingIdentifier([&](std::string id) { answers.push_back(std::move(id)); });
    EXPECT_TRUE(answers.empty()) << "not answered inside the call";
    // Drain returns how many queued tasks it ran, here the one callback.
    EXPECT_EQ(MainThread::Drain(), 1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], "00000000-0000-0000-0000-000000000000");

    // The new value counts for requests made after it, and Reset below drops it again.
    DeviceInfo::SetAdvertisingIdentifier("11111111-2222-3333-4444-555555555555");
    DeviceInfo::AdvertisingIdentifier([&](std::string id) { answers.push_back(std::move(id)); });
    MainThread::Drain();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1], "11111111-2222-3333-4444-555555555555");
    DeviceInfo::Reset();
    DeviceInfo::AdvertisingIdentifier([&](std::string id) { answers.push_back(std::move(id)); });
    MainThread::Drain();
    EXPECT_EQ(answers.back(), "00000000-0000-0000-0000-000000000000");
    DeviceInfo::AdvertisingIdentifier({});  // no callback: nothing posted
    EXPECT_EQ(MainThread::Drain(), 0);
}

}  // namespace
}  // namespace eng
