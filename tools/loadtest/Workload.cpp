#include "tools/loadtest/Workload.h"

#include <unistd.h>

#include <random>

#include "engine/platform/data_folder.h"

namespace loadtest {
namespace fs = std::filesystem;

namespace {

constexpr const char* kConfig = R"({"entries": [
  {"type": "CONFIG", "name": "Base", "app_id": "com.torusrun.game", "params": {"Plat": 2}},
  {"type": "ABTEST", "name": "Length", "app_id": "com.torusrun.game",
   "cohorts": [{"params": {"EndLevel": 10}}, {"params": {"EndLevel": 20}},
               {"param_name": "", "param_value": ""}]}
]})";

std::string MadeUp(std::size_t length) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::string out;
    for (std::size_t i = 0; i < length; ++i) out += kAlphabet[random() % (sizeof kAlphabet - 1)];
    return out;
}

}  // namespace

std::unique_ptr<Workload> Workload::Make(std::string* error) {
    std::unique_ptr<Workload> w(new Workload());
    std::string pattern = (fs::temp_directory_path() / "torus-load-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        if (error) *error = "cannot make a temporary folder";
        return nullptr;
    }
    w->folder_ = pattern;
    w->config_ = w->folder_ / "config.json";
    w->key_ = MadeUp(16);
    if (!eng::WriteTextFileAtomic(w->config_, kConfig)) {
        if (error) *error = "cannot write " + w->config_.string();
        return nullptr;
    }
    return w;
}

Workload::~Workload() {
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
}

std::string Workload::Post(const std::string& session) {
    return R"({"idfa":"00000000-0000-0000-0000-000000000000","bundle_id":"com.torusrun.game",)"
           R"("session_id":")" +
           session +
           R"(","os":"Linux","build":"0.1.0","metrics":[)"
           R"({"evt":"Start","value":"Level 3-1","ts":"1767225600"},)"
           R"({"evt":"Complete","value":"Level 312","ts":"1767225660"}]})";
}

std::unique_ptr<ServiceProcess> Workload::StartService(const fs::path& binary,
                                                       const std::string& db,
                                                       const std::string& name,
                                                       const std::vector<std::string>& extraArgs,
                                                       const std::string& pgPassword,
                                                       std::string* error) const {
    ServiceProcess::Options options;
    options.binary = binary;
    options.args = {"--config", config_.string(), "--db", db};
    options.args.insert(options.args.end(), extraArgs.begin(), extraArgs.end());
    options.environment = {"KITEFLY_SERVICE_KEY=" + key_};
    if (!pgPassword.empty()) options.environment.push_back("PGPASSWORD=" + pgPassword);
    options.log = folder_ / (name + ".log");
    return ServiceProcess::Start(options, error);
}

std::optional<Answer> Workload::SendPost(LoopbackClient& client, const std::string& body,
                                         std::string* error) const {
    return client.Request(
        "POST", "/v1/tracking",
        {{"Authorization", SignedPost(key_, body)}, {"Content-Type", "application/json"}}, body,
        error);
}

std::optional<Answer> Workload::Fetch(LoopbackClient& client, const std::string& device,
                                      std::string* error) const {
    const std::string target = std::string("/v1/abtests/") + kApp;
    return client.Request("GET", target,
                          {{"Authorization", SignedGet(key_, "http://" + client.Host() + target)},
                           {"x-device-id", device}},
                          "", error);
}

}  // namespace loadtest
