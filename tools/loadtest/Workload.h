#pragma once
// What the probe and the load test send and to whom: a key made up for the run, a
// configuration with one running A/B test, tracking posts told apart by their session, and the
// service processes started with them. Everything lives in a temporary folder, removed at the
// end.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/loadtest/LoopbackClient.h"
#include "tools/loadtest/ServiceProcess.h"

namespace loadtest {

class Workload {
public:
    static constexpr const char* kApp = "com.torusrun.game";
    static constexpr int kEventsPerPost = 2;

    static std::unique_ptr<Workload> Make(std::string* error);
    ~Workload();
    Workload(const Workload&) = delete;
    Workload& operator=(const Workload&) = delete;

    const std::filesystem::path& Folder() const { return folder_; }
    const std::string& Key() const { return key_; }

    // A post of kEventsPerPost events of the session.
    static std::string Post(const std::string& session);

    // A service on `db`; `pgPassword` goes to it as PGPASSWORD, never on its command line.
    std::unique_ptr<ServiceProcess> StartService(const std::filesystem::path& binary,
                                                 const std::string& db, const std::string& name,
                                                 const std::vector<std::string>& extraArgs,
                                                 const std::string& pgPassword,
                                                 std::string* error) const;

    // Signed requests.
    std::optional<Answer> SendPost(LoopbackClient& client, const std::string& body,
                                   std::string* error) const;
    std::optional<Answer> Fetch(LoopbackClient& client, const std::string& device,
                                std::string* error) const;

private:
    Workload() = default;
    std::filesystem::path folder_;
    std::filesystem::path config_;
    std::string key_;
};

}  // namespace loadtest
