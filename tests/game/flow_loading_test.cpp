// The loading scene: the splash shows while the SDK's start-up chain runs, then the game scene
// is entered, with the configuration service answering and with no answer at all.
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
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "content/consent_ui.h"
#include "content/scenes.h"
#include "engine/base/log.h"
#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/json.h"
#include "engine/platform/prefs.h"
#include "game/flow/ControlLoading.h"
#include "game/flow/CustomResolution.h"
#include "game/flow/SplashScreen.h"
#include "sdk/KFCallRecord.h"
#include "sdk/KFServiceSettings.h"
#include "sdk/KFSettingsAsset.h"
#include "sdk/KFTrackingAutorization.h"
#include "tests/sdk/scratch_env.h"

namespace {

constexpr float kFrame = 1.0f / 30.0f;
constexpr const char* kKey = "T0rusRunTestKey1";

// A socket listening on the loopback interface.
int Listen(int& port) {
    // Opens the socket, stores the port it got in the argument and hands the descriptor to the
    // caller, who must close it.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one, so tests running side by side do not compete for a
    // fixed number. The choice is read back below with getsockname.
    a.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, 8);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

// A configuration service on the loopback interface that answers every request with an
// empty configuration list.
class LoopbackService {
public:
    // Starts a thread that serves one connection at a time until the destructor stops it.
    LoopbackService() {
        fd_ = Listen(port_);
        thread_ = std::thread([this] {
            while (!stop_) {
                const int client = ::accept(fd_, nullptr, nullptr);
                // A negative result is the way out of a blocked accept: the destructor shuts the
                // socket down and the thread ends here.
                if (client < 0) return;
                std::string request;
                char buffer[1024];
                // Reads up to the blank line that ends the HTTP headers, which may arrive in
                // several pieces. A closed or failed connection leaves the loop early.
                while (request.find("\r\n\r\n") == std::string::npos) {
                    const auto n = ::recv(client, buffer, sizeof buffer, 0);
                    if (n <= 0) break;
                    request.append(buffer, static_cast<std::size_t>(n));
                }
                // Content-Length is 2 for the two characters of the empty list. The answer is sent
                // with MSG_NOSIGNAL so that a client that has already hung up does not end the
                // process with a signal.
                const std::string answer =
                    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
                    "Connection: close\r\n\r\n[]";
                ::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
                ::close(client);
            }
        });
    }
    ~LoopbackService() {
        // The flag is set first, then the shutdown wakes a waiting accept, and the join comes
        // last. Joining before the shutdown could wait forever, and destroying a thread that was
        // not joined ends the program.
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    int fd_ = -1;
    int port_ = 0;
    // Atomic because the test's thread writes it while the service thread reads it.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// An address that takes the connection and never answers.
class SilentAddress {
public:
    // Listening is enough for a client to connect, as the system completes connections into the
    // queue without an accept. The request then waits for an answer until the client's own
    // time-out.
    SilentAddress() { fd_ = Listen(port_); }
    ~SilentAddress() { ::close(fd_); }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    int fd_ = -1;
    int port_ = 0;
};

class LoadingSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir_ / "data");
        // The game's own settings assets, but no service settings unless a test writes them.
        std::filesystem::copy(TORUS_ASSETS_DIR, dir_ / "assets",
                              std::filesystem::copy_options::recursive);
        std::filesystem::remove_all(dir_ / "assets" / "Kitefly" / "Service");
        eng::ResetProcessState();
        eng::Log::Clear();
        eng::DataFolder::SetPath(dir_ / "data");
        KiteflySdk::KFSettingsAsset::SetRoot(dir_ / "assets");
        KiteflySdk::KFCallRecord::Enable(true);
    }
    void TearDown() override {
        engine_.reset();
        eng::ResetProcessState();
        KiteflySdk::KFSettingsAsset::Reset();
        eng::DataFolder::Reset();
    }

    void Settings(const std::string& url, double timeoutSeconds) {
        const eng::Json asset{
            {"serviceUrl", url}, {"serviceKey", kKey}, {"timeoutSeconds", timeoutSeconds}};
        ASSERT_TRUE(eng::WriteTextFileAtomic(
            KiteflySdk::KFSettingsAsset::FileFor(KiteflySdk::KFServiceSettings::path),
            asset.dump(2)));
    }
    eng::Engine& Start() {
        engine_.emplace();
        content::SetUpEngine(*engine_);
        engine_->screen().SetResolution(1080, 2340);
        engine_->LoadSceneNow(content::kLoadingScene);
        return *engine_;
    }
    // Steps the frame loop as the game does while the exchange runs on the network, up to a
    // bound far beyond any time-out used here.
    bool StepUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 3000; ++i) {
            consent_.BeforeFrame(*engine_);
            engine_->Step(kFrame);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    bool InGame() const { return engine_->ActiveSceneIndex() == content::kGameScene; }
    bool SplashShown() const {
        const eng::GameObject* splash = engine_->Find("Splash");
        return splash && splash->GetComponent<SplashScreen>();
    }
    int Calls(std::string_view hook) const {
        int n = 0;
        for (const auto& e : KiteflySdk::KFCallRecord::Entries()) n += e["hook"] == hook ? 1 : 0;
        return n;
    }
    // After the hand-over: one entry, the banner shown, a fresh entry for the screen set-up, and
    // the loading scene's handler gone with its scene.
    void ExpectEnteredOnce() {
        EXPECT_EQ(Calls("KFTrackingAutorization.OnInitialized"), 1);
        EXPECT_EQ(Calls("KFMediation.ShowBan"), 1);
        engine_->RunFrames(4, kFrame);
        auto* setUp = engine_->FindObjectOfType<CustomResolution>(true);
        ASSERT_NE(setUp, nullptr);
        EXPECT_TRUE(setUp->Ran());
        EXPECT_EQ(engine_->FindObjectOfType<ControlLoading>(true), nullptr);
        eng::Ref<eng::GameObject> hub(engine_->Find("GameManager"));
        ASSERT_TRUE(hub);
        KiteflySdk::TrackingAutorization::KFTrackingAutorization::Initialized();
        engine_->RunFrames(2, kFrame);
        EXPECT_TRUE(hub) << "a second signal must not load the game scene again";
        EXPECT_EQ(Calls("KFMediation.ShowBan"), 1);
        // The only errors: no location and no tracking service here, which these services do
        // not offer.
        for (const auto& e : eng::Log::Entries()) {
            if (e.level != eng::LogLevel::Error) continue;
            EXPECT_TRUE(e.text.find("country code") != std::string::npos ||
                        e.text.find("[KF APIManager]") != std::string::npos)
                << e.text;
        }
        EXPECT_EQ(consent_.taps(), 1) << "an unknown location asks for consent once";
    }

    sdk_test::ServiceEnvCleared env_;
    sdk_test::ScratchFolder scratch_{"torus-loading-test"};
    const std::filesystem::path& dir_ = scratch_.path();
    std::optional<eng::Engine> engine_;
    content::ConsentAnswerer consent_;
};

TEST_F(LoadingSceneTest, EntersTheGameSceneOnceTheServiceHasAnswered) {
    LoopbackService service;
    Settings(service.Url(), 5.0);
    Start();
    // Start loads the scene without stepping a frame, so the splash can be seen before anything
    // moves on.
    EXPECT_FALSE(InGame());
    EXPECT_TRUE(SplashShown());
    ASSERT_TRUE(StepUntil([&] { return InGame(); }));
    // The game is entered in either case, so the log line is what tells an answered fetch from a
    // failed one.
    EXPECT_TRUE(eng::Log::Contains("[Remote Config] Fetch OK", eng::LogLevel::Info));
    ExpectEnteredOnce();
}

TEST_F(LoadingSceneTest, WithoutAnAnswerTheSplashShowsUntilTheTimeOutThenTheGameStarts) {
    SilentAddress silent;
    // Half a second keeps the test short while still outlasting the few frames checked below.
    Settings(silent.Url(), 0.5);
    Start();
    // The splash shows while the fetch waits, however many frames that takes.
    engine_->RunFrames(3, kFrame);
    EXPECT_FALSE(InGame());
    EXPECT_TRUE(SplashShown());
    ASSERT_TRUE(StepUntil([&] { return InGame(); }));
    EXPECT_TRUE(eng::Log::Contains("[Remote Config] Fetch KO", eng::LogLevel::Info));
    ExpectEnteredOnce();
}

TEST_F(LoadingSceneTest, WithoutServiceSettingsTheGameStartsOnceConsentIsAnswered) {
    Start();
    // No fetch to wait for: the consent panel shows at once, and its tap takes two frames.
    ASSERT_TRUE(StepUntil([&] { return InGame(); }));
    EXPECT_LE(engine_->time().FrameCount(), 4);
    ExpectEnteredOnce();
}

}  // namespace
