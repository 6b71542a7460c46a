#pragma once
// The service's front door. One thread waits on every connection at once and reads each
// request whole (its head, and its body when the head gives a length within the cap) before a
// worker is given it; after the answer a kept-alive connection goes back to that thread. So a
// client that connects and sends slowly, or nothing at all, holds a little memory but never a
// worker, and a whole request from anybody else is served at once.
// Every phase has its deadline: the head must arrive within `headTimeout` of the connection
// (or of its first byte after a kept-alive answer), the body within `bodyTimeout` of the head,
// and a kept-alive connection is closed after `idleTimeout` without a request. The intake
// answers by itself, on one line of the log each: a head with a bare CR or a NUL byte (400), a
// head over `maxHeadBytes` (431), a late head or body (408), a client address over its
// connection cap with nothing of its own to displace (503; see ConnectionBook).
#include <httplib.h>

#include <functional>
#include <memory>
#include <string>

#include "app/service/IntakeLimits.h"

namespace service {

class HttpIntake {
public:
    // Answers the one request whose head the stream holds (httplib's request processing).
    using Serve =
        std::function<bool(httplib::Stream& stream, bool closeConnection, bool& connectionClosed)>;
    struct Refusal {
        std::string remoteAddress;
        std::string method;  // from the request line, when one was read
        std::string target;
        int status = 0;
        std::string reason;  // one line
    };
    using Refused = std::function<void(const Refusal&)>;

    HttpIntake(IntakeLimits limits, Serve serve, Refused refused);
    ~HttpIntake();
    HttpIntake(const HttpIntake&) = delete;
    HttpIntake& operator=(const HttpIntake&) = delete;

    // Listens on host:port (0: a free port); the bound port, or -1 with the reason in *error.
    // Connections wait in the backlog until Run.
    int Bind(const std::string& host, int port, std::string* error);
    // Serves until Stop; returns once every worker has finished its request.
    void Run();
    void Stop();  // from any thread

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace service
