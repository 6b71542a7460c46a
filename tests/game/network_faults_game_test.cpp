// The game's side of the network fault matrix (the SDK's clients are in
// tests/sdk/network_faults_test.cpp): the connectivity probe finds the game offline on every
// fault of the service, and the game still starts, from the loading scene into the game
// scene, when every client meets a fault of its own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/consent_ui.h"
#include "content/scenes.h"
#include "engine/base/log.h"
#include "engine/base/main_thread.h"
#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/http_client.h"
#include "engine/platform/json.h"
#include "game/ads/CheckInternet.h"
#include "sdk/KFCallRecord.h"
#include "sdk/KFServiceSettings.h"
#include "sdk/KFSettingsAsset.h"
#include "tests/sdk/hostile_server.h"
#include "tests/sdk/scratch_env.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using net_test::Fault;
using net_test::HostileServer;
using net_test::kFaults;

// Two tests run the game's network code against a local server that answers with faults. The first
// asks one connectivity probe per entry of kFaults and drains the main-thread queue until each
// slot of a shared answer list is filled. The second writes the server's address into a scratch
// copy of the assets, starts the engine at the loading scene and steps frames until the game scene
// is active and its probe has answered, then checks the log and the request counts. Both wait
// loops give up after kGenerous, so an answer that never comes ends in a failed assertion.
constexpr std::chrono::milliseconds kTimeout{300};
constexpr std::chrono::seconds kGenerous{30};  // far beyond every time-out here
constexpr float kFrame = 1.0f / 30.0f;

TEST(NetworkFaultsProbe, OnlyTheServicesOwnHealthAnswerCountsAsOnline) {
    eng::MainThread::Clear();
    HostileServer elsewhere;
    HostileServer service;
    service.RedirectTo(elsewhere.Origin());
    // Sized before the first probe starts, since the callbacks hold a reference to it and write by
    // index. An empty slot means "not answered yet", which must stay distinct from an offline
    // answer.
    std::vector<std::optional<bool>> answers(std::size(kFaults));
    std::vector<CheckInternet::Probe> probes;  // each with its own client, all asked at once
    const Clock::time_point start = Clock::now();
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const auto& c = kFaults[i];
        // The Down case needs a connection that fails, so it goes to a loopback port where no
        // listener is expected instead of to the running server.
        probes.push_back(CheckInternet::ServiceProbe(
            c.fault == Fault::Down ? "http://127.0.0.1:1/down" : service.Base(c.name), kTimeout));
        probes.back()([&answers, i](bool online) { answers[i] = online; });
    }
    const auto all = [&] {
        for (const auto& a : answers)
            if (!a) return false;
        return true;
    };
    // The answers come through the main-thread queue, so the finished exchanges still need the
    // Drain to run their callbacks.
    while (!all() && Clock::now() - start < kGenerous) {
        eng::HttpClient::WaitWhileInFlight();
        eng::MainThread::Drain();
    }
    for (std::size_t i = 0; i < answers.size(); ++i) {
        SCOPED_TRACE(kFaults[i].name);
        ASSERT_TRUE(answers[i].has_value()) << "the probe never answered";
        EXPECT_EQ(*answers[i], kFaults[i].fault == Fault::Healthy);
    }
    EXPECT_EQ(elsewhere.Requests(), 0) << "a redirect was followed";
    probes.clear();
    eng::MainThread::Clear();
}

class FaultyServiceStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir_ / "data");
        // A copy, because the test overwrites the service settings inside the assets folder.
        fs::copy(TORUS_ASSETS_DIR, dir_ / "assets", fs::copy_options::recursive);
        // Resets what an earlier test left before the folders and the call recording are set, so
        // that these settings stand.
        eng::ResetProcessState();
        eng::Log::Clear();
        eng::DataFolder::SetPath(dir_ / "data");
        KiteflySdk::KFSettingsAsset::SetRoot(dir_ / "assets");
        KiteflySdk::KFCallRecord::Enable(true);
    }
    void TearDown() override {
        // The engine goes first, while the process state and folders it ran on are still in place.
        engine_.reset();
        eng::ResetProcessState();
        KiteflySdk::KFSettingsAsset::Reset();
        eng::DataFolder::Reset();
    }

    sdk_test::ServiceEnvCleared env_;
    sdk_test::ScratchFolder scratch_{"torus-faulty-start"};
    // Refers into scratch_, so it must stay declared after it: members are built in declaration
    // order.
    const fs::path& dir_ = scratch_.path();
    std::optional<eng::Engine> engine_;
};

TEST_F(FaultyServiceStartTest, TheGameSceneIsReachedWhenEveryClientMeetsAFault) {
    HostileServer service;
    const std::string base = service.Base("mixed");
    // Written before the engine exists, so that the clients start from these values. The time-out
    // is in seconds: 300 / 1000.0 gives 0.3, where an integer division would give 0.
    ASSERT_TRUE(eng::WriteTextFileAtomic(
        KiteflySdk::KFSettingsAsset::FileFor(KiteflySdk::KFServiceSettings::path),
        eng::Json{{"serviceUrl", base},
                  {"serviceKey", "T0rusRunTestKey1"},
                  {"timeoutSeconds", kTimeout.count() / 1000.0}}
            .dump(2)));
    engine_.emplace();
    content::SetUpEngine(*engine_);
    // Set after SetUpEngine and before the first scene loads, so that the game's check asks this
    // server with the short time-out.
    ConnectivityProbe::Of(*engine_).probe = CheckInternet::ServiceProbe(base, kTimeout);
    engine_->LoadSceneNow(content::kLoadingScene);

    content::ConsentAnswerer consent;
    // Waiting for HasAnswer makes sure that the connected value read further down comes from a
    // finished probe. The splash screen's own check is left out.
    const auto probed = [&] {
        for (const CheckInternet* check : engine_->FindObjectsOfType<CheckInternet>(true))
            if (!check->splashScreen && check->HasAnswer()) return true;
        return false;
    };
    const Clock::time_point start = Clock::now();
    // As a headless run steps: each frame waits for the exchanges in flight.
    while (!(engine_->ActiveSceneIndex() == content::kGameScene && probed()) &&
           Clock::now() - start < kGenerous) {
        consent.BeforeFrame(*engine_);
        eng::HttpClient::WaitWhileInFlight();
        engine_->Step(kFrame);
    }
    ASSERT_EQ(engine_->ActiveSceneIndex(), content::kGameScene);
    ASSERT_TRUE(probed());
    for (int i = 0; i < 30; ++i) {  // the tracking start's answers
        eng::HttpClient::WaitWhileInFlight();
        engine_->Step(kFrame);
    }
    for (const CheckInternet* check : engine_->FindObjectsOfType<CheckInternet>(true)) {
        if (!check->splashScreen) {
            EXPECT_FALSE(check->connected);
        }
    }
    EXPECT_TRUE(eng::Log::Contains("[Remote Config] Fetch KO", eng::LogLevel::Info));
    // These show that the clients really asked. A lower bound leaves room for repeated requests.
    EXPECT_GE(service.Requests("/mixed/v1/abtests/"), 1);
    EXPECT_GE(service.Requests("/mixed/v1/geo"), 1);
    EXPECT_GE(service.Requests("/mixed/v1/tracking"), 1);
    EXPECT_GE(service.Requests("/mixed/v1/health"), 1);
    // Each fault is reported by the client that met it.
    const auto errorMentions = [](std::string_view fragment) {
        for (const auto& e : eng::Log::Entries()) {
            if (e.level == eng::LogLevel::Error && e.text.find(fragment) != std::string::npos)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(errorMentions("country code : answer body larger than the cap"));
    EXPECT_TRUE(errorMentions("[KF APIManager]"));
    EXPECT_EQ(consent.taps(), 1) << "an unknown location asks for consent";
}

}  // namespace
