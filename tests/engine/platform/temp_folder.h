/*
 * The constructor builds the name and creates the directory, the path accessors only compute names
 * inside it, and the destructor deletes the whole tree.
 */
#pragma once
// A fresh folder under the system temp folder for one test, removed when the test ends.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <random>
#include <string>

namespace eng::test {

class TempFolder {
public:
    TempFolder() {
        static std::atomic<unsigned> counter{0};
        // The process id separates parallel test runs, the counter separates instances within one
        // run, and the random number guards against a leftover folder when an id is reused.
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("torus-platform-test-" + std::to_string(::getpid()) + "-" +
                 std::to_string(counter++) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        // The error_code overload reports failure without throwing, as an exception leaving a
        // destructor would end the process.
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would be a second owner deleting the same folder.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace eng::test
