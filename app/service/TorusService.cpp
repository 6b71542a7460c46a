#include "app/service/TorusService.h"

#include <httplib.h>

#include <chrono>
#include <mutex>
#include <utility>

#include "engine/platform/json.h"
#include "engine/platform/text_format.h"

namespace service {
namespace {

constexpr const char* kJson = "application/json";
constexpr const char* kText = "text/plain";

void Reject(httplib::Response& response, int status, const std::string& reason) {
    response.status = status;
    response.set_content(reason + "\n", kText);
}

// A path as it may be logged: printable, one line, bounded.
std::string Printable(const std::string& text) {
    std::string out;
    for (char c : text.substr(0, 200)) {
        const auto u = static_cast<unsigned char>(c);
        out += (u >= 0x20 && u < 0x7f) ? c : '?';
    }
    if (text.size() > 200) out += "...";
    return out;
}

}  // namespace

TorusService::TorusService(ServiceConfig config, std::unique_ptr<EventStore> events, LogSink log)
    : config_(std::move(config)),
      catalog_(config_.entries),
      auth_(config_.key),
      events_(std::move(events)),
      server_(std::make_unique<httplib::Server>()) {
    // The server's threads log concurrently; lines must not interleave.
    auto lock = std::make_shared<std::mutex>();
    log_ = [lock, sink = std::move(log)](const std::string& line) {
        if (!sink) return;
        std::lock_guard guard(*lock);
        sink(line);
    };

    server_->set_payload_max_length(config_.maxBodyBytes);
    server_->set_read_timeout(std::chrono::seconds(10));
    server_->set_write_timeout(std::chrono::seconds(10));
    // A stop waits for idle kept-alive connections to time out: keep that short.
    server_->set_keep_alive_timeout(1);
    server_->Get(R"(/v1/abtests/([A-Za-z0-9._\-]+))",
                 [this](const httplib::Request& q, httplib::Response& r) { ServeAbTests(q, r); });
    server_->Get("/v1/geo",
                 [this](const httplib::Request& q, httplib::Response& r) { ServeGeo(q, r); });
    server_->Get("/v1/health", [](const httplib::Request&, httplib::Response& r) {
        r.status = 200;
        r.set_header("Cache-Control", "no-store");
        r.set_content(R"({"status":"ok"})", kJson);
    });
    server_->Post("/v1/tracking",
                  [this](const httplib::Request& q, httplib::Response& r) { ServeTracking(q, r); });
    server_->set_error_handler([this](const httplib::Request&, httplib::Response& r) {
        if (r.status == 413) {
            Reject(r, 400, "the body is over " + std::to_string(config_.maxBodyBytes) + " bytes");
        } else if (r.body.empty()) {
            Reject(r, r.status, r.status == 404 ? "no such resource" : "request refused");
        }
    });
    server_->set_exception_handler([](const httplib::Request&, httplib::Response& r,
                                      std::exception_ptr) { Reject(r, 500, "internal error"); });
    server_->set_logger(
        [this](const httplib::Request& q, const httplib::Response& r) { LogRequest(q, r); });
}

TorusService::~TorusService() { Stop(); }

int TorusService::Bind(const std::string& host, int port) {
    const bool bound = port == 0 ? (port_ = server_->bind_to_any_port(host)) > 0
                                 : server_->bind_to_port(host, port);
    if (!bound) {
        log_("cannot listen on " + host + ":" + std::to_string(port));
        port_ = -1;
        return -1;
    }
    if (port != 0) port_ = port;
    return port_;
}

void TorusService::Run() { server_->listen_after_bind(); }

void TorusService::Start() {
    if (port_ < 0 || thread_.joinable()) return;
    thread_ = std::thread([this] { Run(); });
    // Returns once the server accepts, so a test's first request is not refused.
    for (int i = 0; i < 5000 && !server_->is_running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void TorusService::Stop() {
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string TorusService::SignedAddress(const httplib::Request& request) const {
    const std::string base = config_.publicUrl.empty()
                                 ? "http://" + request.get_header_value("Host")
                                 : config_.publicUrl;
    return base + request.target;
}

void TorusService::ServeAbTests(const httplib::Request& request, httplib::Response& response) {
    if (!auth_.Verify(request.get_header_value("Authorization"), "HMAC", SignedAddress(request))) {
        Reject(response, 401, "missing or wrong signature");
        return;
    }
    const std::string deviceId = request.get_header_value("x-device-id");
    if (deviceId.empty()) {
        Reject(response, 400, "the x-device-id header is missing");
        return;
    }
    const eng::Json answer =
        catalog_.ResponseFor(request.matches[1].str(), deviceId, eng::NowUtc());
    response.status = 200;
    response.set_content(eng::DumpJson(answer), kJson);
}

void TorusService::ServeTracking(const httplib::Request& request, httplib::Response& response) {
    if (!auth_.Verify(request.get_header_value("Authorization"), "hmac", request.body)) {
        Reject(response, 401, "missing or wrong signature");
        return;
    }
    const auto body = eng::ParseJson(request.body);
    if (!body) {
        Reject(response, 400, "the body is not JSON");
        return;
    }
    std::string problem;
    const auto batch = TrackingBatch::FromJson(*body, &problem);
    if (!batch) {
        Reject(response, 400, problem);
        return;
    }
    if (!events_->Add(*batch, eng::FormatIso8601Utc(eng::NowUtc()), &problem)) {
        log_("storing events failed: " + problem);
        Reject(response, 500, "the events could not be stored");
        return;
    }
    response.status = 200;
    response.set_content(eng::DumpJson({{"stored", batch->metrics.size()}}), kJson);
}

void TorusService::ServeGeo(const httplib::Request& request, httplib::Response& response) {
    // The answer depends on who asks: no cache in between may hand it to somebody else.
    response.set_header("Cache-Control", "no-store");
    const auto location = config_.geo.Lookup(request.remote_addr);
    if (!location) {
        Reject(response, 404, "no location is known for this address");
        return;
    }
    response.status = 200;
    response.set_content(eng::DumpJson(location->ToJson()), kJson);
}

void TorusService::LogRequest(const httplib::Request& request, const httplib::Response& response) {
    std::string line = request.remote_addr + " " + Printable(request.method) + " " +
                       Printable(request.path) + " " + std::to_string(response.status) + " " +
                       std::to_string(request.body.size()) + "B";
    if (response.status >= 400) {
        std::string reason = response.body;
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) {
            reason.pop_back();
        }
        line += " " + Printable(reason);
    }
    log_(line);
}

}  // namespace service
