#pragma once
// What a test that starts the game or the SDK needs around it: a folder of its own under the
// system's temporary one (removed with everything in it), and none of the service's
// environment variables, so a developer's own settings never reach the test (they are put
// back afterwards).
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sdk/KFServiceSettings.h"

namespace sdk_test {

class ScratchFolder {
public:
    explicit ScratchFolder(std::string_view prefix) {
        static std::atomic<unsigned> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                (std::string(prefix) + "-" + std::to_string(::getpid()) + "-" +
                 std::to_string(counter++) + "-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

class ServiceEnvCleared {
public:
    ServiceEnvCleared() {
        for (const char* name : {KiteflySdk::KFServiceSettings::kUrlVariable,
                                 KiteflySdk::KFServiceSettings::kKeyVariable}) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
    }
    ~ServiceEnvCleared() {
        for (const auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
        }
    }
    ServiceEnvCleared(const ServiceEnvCleared&) = delete;
    ServiceEnvCleared& operator=(const ServiceEnvCleared&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace sdk_test
