#pragma once
// The configuration and tracking service that studios run for their game and the tests run on
// loopback:
//   GET  /v1/abtests/<package id>  signed "HMAC" over the request address; answers the app's
//                                  configurations and the device's A/B test (x-device-id)
//   POST /v1/tracking              signed "hmac" over the body; stores every event, and
//                                  answers 2xx only once they are committed
//   GET  /v1/geo                   {"countryCode", "region"} of the client's own address (the
//                                  connection's, never a header), or 404 when none is known
//   GET  /v1/health                {"status": "ok"}, for connectivity probes
// The look-up and the probe take no credentials and read no header: a client that sends its
// signature or device id along anyway has them neither used nor logged.
// A wrong or missing signature gets 401 and stores nothing; a body over the cap or not JSON
// gets 400 with a one-line reason. A signed post whose very body was stored less than the
// replay window ago is answered 200 ({"stored": 0, "replayed": n}) and not stored again. One
// log line per request, without headers or secrets. Connections are taken in by HttpIntake:
// slow or idle clients hold no worker.
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/service/AbTestCatalog.h"
#include "app/service/EventStore.h"
#include "app/service/HttpIntake.h"
#include "app/service/RequestAuth.h"
#include "app/service/ServiceConfig.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace service {

class Router;

class TorusService {
public:
    using LogSink = std::function<void(const std::string& line)>;

    TorusService(ServiceConfig config, std::unique_ptr<EventStore> events, LogSink log);
    ~TorusService();  // stops and waits for the server
    TorusService(const TorusService&) = delete;
    TorusService& operator=(const TorusService&) = delete;

    // Binds to host:port (0: a free port); the bound port, or -1 with the reason logged.
    int Bind(const std::string& host, int port);
    void Run();    // serves until Stop
    void Start();  // serves on a thread of its own (tests)
    void Stop();
    int Port() const { return port_; }
    EventStore& Events() { return *events_; }

private:
    void ServeAbTests(const httplib::Request& request, httplib::Response& response);
    void ServeTracking(const httplib::Request& request, httplib::Response& response);
    void ServeGeo(const httplib::Request& request, httplib::Response& response);
    void LogRequest(const httplib::Request& request, const httplib::Response& response);
    void LogRefusal(const HttpIntake::Refusal& refusal);
    std::string SignedAddress(const httplib::Request& request) const;

    ServiceConfig config_;
    AbTestCatalog catalog_;
    RequestAuth auth_;
    std::unique_ptr<EventStore> events_;
    LogSink log_;
    std::unique_ptr<Router> router_;
    std::unique_ptr<HttpIntake> intake_;
    std::thread thread_;
    int port_ = -1;
};

}  // namespace service
