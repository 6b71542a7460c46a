#pragma once
// A small HTTP/1.1 client over one TCP connection to a service on this machine, for the probe,
// the load test and the tests that need what an ordinary client never sends: a head cut off
// half-way, a bare CR, a NUL byte. It can connect from a chosen loopback address (127.x.y.z),
// so many clients look like many machines, and every wait is bounded by its time-out.
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace loadtest {

struct Answer {
    int status = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    bool closes = false;  // the service ends the connection after it
};

class LoopbackClient {
public:
    using Headers = std::vector<std::pair<std::string, std::string>>;

    // `source`: the local address to connect from; empty: the system's choice.
    explicit LoopbackClient(int port, std::string source = {},
                            std::chrono::milliseconds timeout = std::chrono::seconds(10));
    ~LoopbackClient();
    LoopbackClient(LoopbackClient&& other) noexcept;
    LoopbackClient& operator=(LoopbackClient&& other) noexcept;
    LoopbackClient(const LoopbackClient&) = delete;
    LoopbackClient& operator=(const LoopbackClient&) = delete;

    bool Connect(std::string* error);
    bool Connected() const { return fd_ >= 0; }
    void Close();
    void SetTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

    // Sends the bytes as they are.
    bool Send(std::string_view bytes, std::string* error);
    // Reads one answer (a body by its Content-Length, or up to the close).
    std::optional<Answer> Read(std::string* error);
    // True when the service closes the connection within `wait` (bytes it sends are dropped).
    bool ClosedWithin(std::chrono::milliseconds wait);

    // One request, connecting first when needed; when a kept-alive connection turns out to be
    // closed before any answer, it is opened again once.
    std::optional<Answer> Request(const std::string& method, const std::string& target,
                                  const Headers& headers, const std::string& body,
                                  std::string* error);
    // The Host header and the start of the address a GET is signed over.
    std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }

    // The whole request as Request sends it.
    static std::string Format(const std::string& method, const std::string& target,
                              const std::string& host, const Headers& headers,
                              const std::string& body);

private:
    int port_;
    std::string source_;
    std::chrono::milliseconds timeout_;
    int fd_ = -1;
    std::string buffer_;
    bool used_ = false;  // an answer came on this connection already
};

// The service's "Authorization" values: a GET signed over its address, a post over its body.
std::string SignedGet(const std::string& key, const std::string& address);
std::string SignedPost(const std::string& key, const std::string& body);

}  // namespace loadtest
