#pragma once
// Fixture of the module suites: a fresh process with a running engine, its own data folder
// and settings assets in a temporary folder, and none of the service's environment variables
// (they are put back afterwards). NewProcess() is the next start of the game: the state is
// gone, the files stay.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/json.h"
#include "sdk/KFCallRecord.h"
#include "sdk/KFServiceSettings.h"
#include "sdk/KFSettingsAsset.h"
#include "sdk_test.h"
#include "tests/sdk/scratch_env.h"

namespace sdk_test {

// A key for the tests' own services; the game's key is a setting and is never in the code.
inline constexpr std::string_view kTestKey = "T0rusRunTestKey1";

class ModuleTest : public SdkTest {
protected:
    static constexpr float kFrame = 1.0f / 30.0f;

    void SetUp() override { NewProcess(); }

    void TearDown() override {
        engine_.reset();
        eng::ResetProcessState();
        SdkTest::TearDown();
    }

    void NewProcess() {
        engine_.reset();
        eng::ResetProcessState();
        ResetSdk();
        eng::DataFolder::SetPath(DataDir());
        KiteflySdk::KFSettingsAsset::SetRoot(dir_ / "assets");
        KiteflySdk::KFCallRecord::Enable(true);
        engine_.emplace();
    }

    eng::Engine& engine() { return *engine_; }
    std::filesystem::path DataDir() const { return dir_ / "data"; }
    std::filesystem::path CacheFile() const { return DataDir() / "remoteConfig.json"; }

    void WriteAsset(std::string_view path, const eng::Json& asset) const {
        ASSERT_TRUE(
            eng::WriteTextFileAtomic(KiteflySdk::KFSettingsAsset::FileFor(path), asset.dump(2)));
    }
    void WriteServiceSettings(const std::string& url, std::string_view key = kTestKey,
                              double timeoutSeconds = 5.0) const {
        WriteAsset(KiteflySdk::KFServiceSettings::path,
                   {{"serviceUrl", url}, {"serviceKey", key}, {"timeoutSeconds", timeoutSeconds}});
    }

    void Frames(int n) { engine_->RunFrames(n, kFrame); }
    // Steps the frame loop, as the game does, until done() or a generous bound.
    bool StepUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 5000; ++i) {
            engine_->Step(kFrame);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }

    // Texts of the log lines of one level, in order.
    static std::vector<std::string> Lines(eng::LogLevel level) {
        std::vector<std::string> out;
        for (const auto& e : eng::Log::Entries()) {
            if (e.level == level) out.push_back(e.text);
        }
        return out;
    }
    static int CountMentions(std::string_view fragment) {
        int n = 0;
        for (const auto& e : eng::Log::Entries()) {
            n += e.text.find(fragment) != std::string::npos ? 1 : 0;
        }
        return n;
    }
    // The design events sent, by id, in order (both forms).
    static std::vector<std::string> DesignEvents() {
        std::vector<std::string> out;
        for (const auto& e : KiteflySdk::KFCallRecord::Entries()) {
            if (e["hook"] == "KFAnalytics.DesignEventSimple" ||
                e["hook"] == "KFAnalytics.DesignEventDictio") {
                out.push_back(e["args"][0].get<std::string>());
            }
        }
        return out;
    }
    static int Calls(std::string_view hook) {
        int n = 0;
        for (const auto& e : KiteflySdk::KFCallRecord::Entries()) n += e["hook"] == hook ? 1 : 0;
        return n;
    }
    // Everything the process wrote where a secret must never go.
    static std::string LogAndRecordText() {
        std::string all;
        for (const auto& e : eng::Log::Entries()) all += e.text + "\n";
        return all + KiteflySdk::KFCallRecord::Entries().dump();
    }

    // A loopback port nothing listens on.
    static int ClosedPort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        ::close(fd);
        return ntohs(addr.sin_port);
    }

private:
    ServiceEnvCleared env_;
    ScratchFolder scratch_{"torus-module-test"};

protected:
    const std::filesystem::path& dir_ = scratch_.path();
    std::optional<eng::Engine> engine_;
};

// A loopback port that takes connections and never answers: requests to it hang.
class SilentPort {
public:
    SilentPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 8);  // the kernel completes the handshake; nobody reads or writes
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~SilentPort() { ::close(fd_); }
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

inline std::string LoopbackUrl(int port) { return "http://127.0.0.1:" + std::to_string(port); }

}  // namespace sdk_test
