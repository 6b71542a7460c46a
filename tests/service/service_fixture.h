#pragma once
// Runs the configuration and tracking service in this process on a free loopback port, with
// its events in the store at `db` (an SQLite file, or a PostgreSQL address: store_fixture.h),
// and collects its log lines.
#include <gtest/gtest.h>
#include <chrono>
#include <thread>

#include <httplib.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/service/EventStore.h"
#include "app/service/ServiceConfig.h"
#include "app/service/TorusService.h"
#include "engine/platform/digest.h"
#include "engine/platform/json.h"

namespace service_test {

class RunningService {
public:
    RunningService(service::ServiceConfig config, const std::string& db) {
        std::string error;
        auto events = service::EventStore::Open(db, &error);
        EXPECT_NE(events, nullptr) << error;
        service_ = std::make_unique<service::TorusService>(std::move(config), std::move(events),
                                                           [this](const std::string& line) {
                                                               std::lock_guard lock(mutex_);
                                                               lines_.push_back(line);
                                                           });
        port_ = service_->Bind("127.0.0.1", 0);
        EXPECT_GT(port_, 0);
        service_->Start();
    }
    ~RunningService() { service_->Stop(); }
    RunningService(const RunningService&) = delete;
    RunningService& operator=(const RunningService&) = delete;

    int Port() const { return port_; }
    std::string Url(const std::string& path = "") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    service::EventStore& Events() { return service_->Events(); }
    std::vector<std::string> Lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // The server writes a request's line after its answer has gone out, so a client can read
    // the answer before the line exists: wait (boundedly) for the lines expected.
    std::vector<std::string> LinesWhenAtLeast(std::size_t n) const {
        for (int i = 0; i < 500; ++i) {
            auto lines = Lines();
            if (lines.size() >= n) return lines;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return Lines();
    }
    httplib::Client Client() const {
        httplib::Client client("127.0.0.1", port_);
        client.set_read_timeout(5, 0);
        return client;
    }

private:
    std::unique_ptr<service::TorusService> service_;
    int port_ = -1;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

inline service::ServiceConfig ConfigWith(const std::string& key, eng::Json entries) {
    std::string error;
    auto config = service::ServiceConfig::FromJson({{"entries", std::move(entries)}}, &error);
    EXPECT_TRUE(config.has_value()) << error;
    if (!config) return {};
    config->key = key;
    return *config;
}

inline std::string Authorization(const std::string& scheme, const std::string& key,
                                 const std::string& signedText) {
    return scheme + " " + eng::Md5Hex(key) + " " + eng::SignatureHmacBase64NoPad(key, signedText);
}

}  // namespace service_test
