// The remote-config module's exchange with any answer over any cache file: the answer comes
// from a loopback server as JSON, the cache file "remoteConfig.json" holds whatever it holds.
// The input is the answer's body, then (after a NUL byte, when there is one) the cache file.
// Each exchange ends with exactly one ValuesFetched, only names with a default get a value,
// and the cache the module wrote is one it reads back without complaint.
#include <httplib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "engine/base/log.h"
#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/http_client.h"
#include "engine/platform/json.h"
#include "engine/platform/prefs.h"
#include "fuzz_support.h"
#include "sdk/KFLumoraRC.h"
#include "sdk/KFProcessState.h"
#include "sdk/KFRemoteConfig.h"
#include "sdk/KFServiceSettings.h"
#include "sdk/KFSettingsAsset.h"

namespace {

using KiteflySdk::KFValueTable;
using KiteflySdk::RemoteConfig::KFLumoraRC;
using KiteflySdk::RemoteConfig::KFRemoteConfig;

// The service's stand-in: it answers every configuration request with the current body.
class Answerer {
public:
    Answerer() {
        server_.Get(R"(/v1/abtests/.*)", [this](const httplib::Request&, httplib::Response& r) {
            const std::lock_guard lock(mutex_);
            r.set_content(body_, "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) fuzz::Broken("no loopback port for the answering server");
        // Bound and listening already: a request made before the thread runs waits its turn.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~Answerer() {
        server_.stop();
        thread_.join();
    }
    void Set(std::string body) {
        const std::lock_guard lock(mutex_);
        body_ = std::move(body);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    httplib::Server server_;
    std::mutex mutex_;
    std::string body_;
    int port_ = 0;
    std::thread thread_;
};

Answerer& Service() {
    static Answerer answerer;
    return answerer;
}

const KFValueTable kDefaults = {
    {"Plat", std::string("0")}, {"EndLevel", std::string("1")}, {"Speed", 2.0}};

// One start of the game's remote config against the answer; false when it never ended.
bool Exchange(const std::filesystem::path& dataDir) {
    eng::ResetProcessState();
    KiteflySdk::RegisterProcessState();
    eng::ProcessState::ResetAll();
    eng::DataFolder::SetPath(dataDir);
    KiteflySdk::KFSettingsAsset::SetRoot(fuzz::ScratchDir() / "assets");
    int fetched = 0;
    {
        eng::Engine engine;
        KFRemoteConfig::OnValueFetched.Subscribe([&fetched] { ++fetched; });
        engine.CreateObject("KFLumoraRC").AddComponent<KFLumoraRC>();
        KFRemoteConfig::Init();
        KFRemoteConfig::SetDefaultValues(kDefaults);
        KFRemoteConfig::FetchValue();
        for (int frame = 0; frame < 100 && fetched == 0; ++frame) {
            eng::HttpClient::WaitWhileInFlight();
            engine.Step(1.0f / 30.0f);
        }
        engine.Step(1.0f / 30.0f);  // nothing more may arrive
        if (fetched != 1) fuzz::Broken("an exchange did not end with exactly one ValuesFetched");
        const auto& values = KFRemoteConfig::ValuesDictionary();
        if (!values || values->size() != kDefaults.size())
            fuzz::Broken("the answer changed which names have a value");
        for (const auto& [name, value] : *values) {
            if (!kDefaults.count(name)) fuzz::Broken("the answer added a name");
        }
    }
    return fetched == 1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::setenv(KiteflySdk::KFServiceSettings::kUrlVariable, Service().Url().c_str(), 1);
    ::setenv(KiteflySdk::KFServiceSettings::kKeyVariable, "FuzzServiceKey16", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::Bytes(data, size);
    const std::size_t nul = input.find('\0');
    Service().Set(std::string(input.substr(0, nul)));
    const auto dataDir = fuzz::ScratchDir() / "data";
    const auto cache = dataDir / std::string(KFLumoraRC::kCacheFileName);
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
    std::filesystem::create_directories(dataDir, ec);
    if (nul != std::string_view::npos) fuzz::WriteFile(cache, input.substr(nul + 1));

    Exchange(dataDir);
    const bool ok = eng::Log::Contains("[Remote Config] Fetch OK", eng::LogLevel::Info);
    if (ok) {
        // The module's own cache: the next start reads it as it was written.
        const auto text = eng::ReadTextFile(cache);
        const auto written = text ? eng::ParseJson(*text) : std::nullopt;
        if (!written || !written->is_object())
            fuzz::Broken("a successful exchange left a cache that is no JSON object");
        Exchange(dataDir);
        if (eng::Log::Count(eng::LogLevel::Error) != 0)
            fuzz::Broken("the cache the module wrote reads back with an error");
    }
    eng::ResetProcessState();
    return 0;
}
