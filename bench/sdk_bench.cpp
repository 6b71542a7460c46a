// The remote-config cache applied at start-up with no network: a cache of many configurations
// (and every tenth an A/B test) read, ordered and merged over the defaults.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/base/log.h"
#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/json.h"
#include "engine/platform/prefs.h"
#include "sdk/KFLumoraRC.h"
#include "sdk/KFProcessState.h"
#include "sdk/KFRemoteConfig.h"
#include "sdk/KFServiceSettings.h"

namespace {

namespace fs = std::filesystem;
using KiteflySdk::RemoteConfig::KFLumoraRC;
using KiteflySdk::RemoteConfig::KFRemoteConfig;

// A loopback port nothing listens on: the fetch fails at once and the cache is applied.
int ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port is left at zero, so bind has the system pick a free one and getsockname reads it
    // back. The socket never listens, and closing it releases the number for the caller to aim at.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    // The port is filled in network byte order; the caller prints it in decimal, so it is
    // converted to host order.
    return ntohs(addr.sin_port);
}

// Written as text: building it as a JSON object would itself take longer than the run measured.
std::string Cache(int entries) {
    std::string text = "{";
    for (int i = 0; i < entries; ++i) {
        const std::string name = "Entry" + std::to_string(i);
        // The first entry alone goes without a leading comma. Entry 59, for example, is an ABTEST
        // (59 % 10 is 9) on Variable9 (59 % 50) with value 59, so the A/B tests fall only on
        // variables whose number ends in 9.
        text += (i ? ",\"" : "\"") + name + R"(":{"name":")" + name + R"(","type":")" +
                (i % 10 == 9 ? "ABTEST" : "CONFIG") +
                R"(","endTs":"2099-01-01T00:00:00.000Z","param_name":"Variable)" +
                std::to_string(i % 50) + R"(","param_value":)" + std::to_string(i) + "}";
    }
    return text + "}";
}

void BM_RemoteConfigCacheApplied(benchmark::State& state) {
    const fs::path dir =
        fs::temp_directory_path() / ("torus-sdk-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string text = Cache(static_cast<int>(state.range(0)));
    ::setenv(KiteflySdk::KFServiceSettings::kUrlVariable,
             ("http://127.0.0.1:" + std::to_string(ClosedPort())).c_str(), 1);
    ::setenv(KiteflySdk::KFServiceSettings::kKeyVariable, "BenchKeyOfTheLoopback", 1);
    KiteflySdk::KFValueTable defaults;
    // These are the same fifty names that Cache cycles through, so each default has many entries
    // competing for it: 600 with 30,000 entries, 2,000 with 100,000.
    for (int v = 0; v < 50; ++v) defaults.emplace("Variable" + std::to_string(v), std::string("0"));

    for (auto _ : state) {
        state.PauseTiming();
        KiteflySdk::RegisterProcessState();
        eng::ResetProcessState();
        eng::DataFolder::SetPath(dir);
        eng::WriteTextFileAtomic(dir / KFLumoraRC::kCacheFileName, text);
        eng::Engine engine;
        int fetched = 0;
        // Subscribed before the fetch starts, so its end cannot be missed; the count is what stops
        // the frame loop below.
        KFRemoteConfig::OnValueFetched.Subscribe([&fetched] { ++fetched; });
        state.ResumeTiming();

        engine.CreateObject("KFLumoraRC").AddComponent<KFLumoraRC>();
        KFRemoteConfig::Init();
        KFRemoteConfig::SetDefaultValues(defaults);
        KFRemoteConfig::FetchValue();
        // The end of the fetch is seen only through the event, so frames are stepped until it
        // fires. The cap turns a fetch that never ends into a reported error instead of a hang.
        for (int frame = 0; frame < 100000 && fetched == 0; ++frame) engine.Step(1.0f / 30.0f);
        if (fetched == 0) state.SkipWithError("the fetch never ended");
    }
    ::unsetenv(KiteflySdk::KFServiceSettings::kUrlVariable);
    ::unsetenv(KiteflySdk::KFServiceSettings::kKeyVariable);
    eng::ResetProcessState();
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_RemoteConfigCacheApplied)
    ->Arg(30000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
