/*
 * Wires an HTTP router, a connection intake and an event store into one server. The intake hands
 * each stream to the router, which picks a handler, fills the response and then calls the logger;
 * what the intake refuses by itself reaches the log by a second path. The signed handlers check
 * the signature before they look at any other input. The constructor sets up the routes before it
 * makes the intake, so a caller needs only Bind, then Run or Start, and Stop at the end.
 */
#include "app/service/TorusService.h"

#include <httplib.h>
#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <utility>

#include "engine/platform/json.h"
#include "engine/platform/text_format.h"

namespace service {

// The routes and their handlers; the intake hands it each request read whole.
class Router : public httplib::Server {
public:
    // process_request is protected in httplib::Server, so it takes a derived class to call it on a
    // stream that httplib did not accept itself. The null argument is the optional hook that may
    // adjust the request first.
    bool Serve(httplib::Stream& stream, bool closeConnection, bool& connectionClosed) {
        return process_request(stream, closeConnection, connectionClosed, nullptr);
    }
};

namespace {

constexpr const char* kJson = "application/json";
constexpr const char* kText = "text/plain";

// The reason becomes the body as a line of plain text. LogRequest later takes it back from there
// for the log, and the error handler leaves a body that is already set alone.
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

std::string Sha256Hex(const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    // Two digits for each byte, the high half first: 0xA7 gives 10 and 7, so "a7". A SHA-256
    // digest of 32 bytes becomes 64 characters.
    for (unsigned int i = 0; i < length; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 15];
    }
    return out;
}

}  // namespace

// Members are built in the order of their declaration, so config_ is filled first and catalog_ and
// auth_ can read it; the parameter has been moved from by then.
TorusService::TorusService(ServiceConfig config, std::unique_ptr<EventStore> events, LogSink log)
    : config_(std::move(config)),
      catalog_(config_.entries),
      auth_(config_.key),
      events_(std::move(events)),
      router_(std::make_unique<Router>()) {
    // The server's threads log concurrently; lines must not interleave.
    auto lock = std::make_shared<std::mutex>();
    // std::function needs a copyable callable and a mutex cannot be copied, hence the shared
    // pointer. Without a sink the line is dropped, as calling an empty std::function would throw.
    log_ = [lock, sink = std::move(log)](const std::string& line) {
        if (!sink) return;
        std::lock_guard guard(*lock);
        sink(line);
    };

    IntakeLimits limits = config_.limits;
    // One cap for both the intake and the router, whatever the limits held before.
    limits.maxBodyBytes = config_.maxBodyBytes;
    router_->set_payload_max_length(config_.maxBodyBytes);
    // Only for the "Keep-Alive" header of the answers: the intake keeps these.
    router_->set_keep_alive_timeout(std::max<time_t>(
        1, std::chrono::duration_cast<std::chrono::seconds>(limits.idleTimeout).count()));
    router_->set_keep_alive_max_count(limits.requestsPerConnection);
    // The group is what ServeAbTests reads as matches[1]. The pattern must match the whole path,
    // so an empty id or one with a slash finds no route and gets a 404.
    router_->Get(R"(/v1/abtests/([A-Za-z0-9._\-]+))",
                 [this](const httplib::Request& q, httplib::Response& r) { ServeAbTests(q, r); });
    router_->Get("/v1/geo",
                 [this](const httplib::Request& q, httplib::Response& r) { ServeGeo(q, r); });
    router_->Get("/v1/health", [](const httplib::Request&, httplib::Response& r) {
        r.status = 200;
        r.set_header("Cache-Control", "no-store");
        r.set_content(R"({"status":"ok"})", kJson);
    });
    router_->Post("/v1/tracking",
                  [this](const httplib::Request& q, httplib::Response& r) { ServeTracking(q, r); });
    router_->set_error_handler([this](const httplib::Request&, httplib::Response& r) {
        // httplib sets 413 itself when a body is over the cap set above; the client is told 400
        // and the cap instead.
        if (r.status == 413) {
            Reject(r, 400, "the body is over " + std::to_string(config_.maxBodyBytes) + " bytes");
        } else if (r.body.empty()) {
            // Reached only with no body set, for example when no route matched; a handler's own
            // reason is kept.
            Reject(r, r.status, r.status == 404 ? "no such resource" : "request refused");
        }
    });
    router_->set_exception_handler([](const httplib::Request&, httplib::Response& r,
                                      std::exception_ptr) { Reject(r, 500, "internal error"); });
    router_->set_logger(
        [this](const httplib::Request& q, const httplib::Response& r) { LogRequest(q, r); });

    // Made last, because its callbacks use router_ and log_. It is also declared after them, so it
    // is destroyed before them.
    intake_ = std::make_unique<HttpIntake>(
        limits,
        [this](httplib::Stream& stream, bool closeConnection, bool& connectionClosed) {
            return router_->Serve(stream, closeConnection, connectionClosed);
        },
        [this](const HttpIntake::Refusal& refusal) { LogRefusal(refusal); });
}

TorusService::~TorusService() { Stop(); }

int TorusService::Bind(const std::string& host, int port) {
    std::string error;
    port_ = intake_->Bind(host, port, &error);
    if (port_ < 0) log_("cannot listen on " + host + ":" + std::to_string(port) + ": " + error);
    return port_;
}

void TorusService::Run() { intake_->Run(); }

void TorusService::Start() {
    // Does nothing without a bound port or when already started: assigning to a thread that is
    // still joinable would end the process.
    if (port_ < 0 || thread_.joinable()) return;
    // Connections made before the thread runs wait in the listening socket's backlog.
    thread_ = std::thread([this] { Run(); });
}

// The intake is told first, so that Run returns and the join can end; the other way round the join
// would wait for good. It may be called again, as the destructor does after an explicit Stop.
void TorusService::Stop() {
    intake_->Stop();
    if (thread_.joinable()) thread_.join();
}

// Must give the very text the client signed, query included. Behind a proxy that ends TLS the Host
// form would say http where the client signed https, so publicUrl has to be set there. The target
// starts with a slash, so the base must not end in one.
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
    // The signature covers the bytes as they were sent, so it is checked before parsing; JSON
    // written out again could differ in spacing or key order.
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
    const eng::DateTime now = eng::NowUtc();
    // Both forms of the time come from one reading of the clock, so they agree. The digest is of
    // the raw body: the same events with other spacing count as a new post.
    const EventStore::Arrival arrival{eng::FormatIso8601Utc(now), Sha256Hex(request.body),
                                      eng::ToUnixSeconds(now), config_.replayWindowSeconds};
    switch (events_->Add(*batch, arrival, &problem)) {
        case EventStore::Outcome::Failed:
            // The store's reason goes to the log only; the client gets a fixed text.
            log_("storing events failed: " + problem);
            Reject(response, 500, "the events could not be stored");
            return;
        case EventStore::Outcome::Replayed:
            // Accepted, so that a client that missed the first answer stops sending it.
            response.status = 200;
            // LogRequest looks for this header to mark its line as a replay.
            response.set_header("X-Replayed", "true");
            response.set_content(
                eng::DumpJson({{"stored", 0}, {"replayed", batch->metrics.size()}}), kJson);
            return;
        case EventStore::Outcome::Stored:
            response.status = 200;
            response.set_content(eng::DumpJson({{"stored", batch->metrics.size()}}), kJson);
            return;
    }
}

void TorusService::ServeGeo(const httplib::Request& request, httplib::Response& response) {
    // The answer depends on who asks: no cache in between may hand it to somebody else.
    response.set_header("Cache-Control", "no-store");
    // The header is set by now, so the 404 below carries it as well.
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
        // Reject ends its reason with a line break, which Printable would turn into a stray "?".
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) {
            reason.pop_back();
        }
        line += " " + Printable(reason);
    } else if (response.get_header_value("X-Replayed") == "true") {
        line += " replayed, not stored again";
    }
    log_(line);
}

void TorusService::LogRefusal(const HttpIntake::Refusal& refusal) {
    // Like the path of a served request: without its query.
    const std::string path = refusal.target.substr(0, refusal.target.find('?'));
    // A "-" for an empty method or path keeps the columns the same as in LogRequest's lines.
    log_(refusal.remoteAddress + " " + (refusal.method.empty() ? "-" : Printable(refusal.method)) +
         " " + (path.empty() ? "-" : Printable(path)) + " " + std::to_string(refusal.status) +
         " 0B " + Printable(refusal.reason));
}

}  // namespace service
