#pragma once
// A loopback server that answers the service's routes the way a broken network or a hostile
// host would. The first segment of a request's path names the fault ("/truncated/v1/geo"), so
// one server serves every case at once; Base(fault) is the service address a client is given.
// Where a fault leaves room for it, the answer carries the body the real service would send,
// so only the fault itself can make a client refuse it.
//
// Raw sockets: a library server would not send a short body, a body without a length, or
// something that is not HTTP at all.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace net_test {

enum class Fault {
    Healthy,      // the service's own answer: the row that shows a client can succeed
    Down,         // nothing listens
    Silent,       // the connection is taken and nothing is ever sent
    Drip,         // a good status and length, then one byte now and then, past any time-out
    Status500,    // the service's body under a 500
    Garbage,      // 200, JSON by its type, bytes that are no JSON
    NotHttp,      // a line of another protocol, then the connection closes
    Truncated,    // the service's body, a Content-Length longer than it, then the close
    Huge,         // 5 MiB of valid JSON with its Content-Length
    HugeUnsized,  // 5 MiB of valid JSON without a length, ended by the close
    Redirect,     // 302 to the same route on another origin
    WrongType,    // the service's body as text/html
};

struct FaultCase {
    Fault fault;
    const char* name;  // also the first path segment
};

inline constexpr FaultCase kFaults[] = {
    {Fault::Healthy, "healthy"},     {Fault::Down, "down"},
    {Fault::Silent, "silent"},       {Fault::Drip, "drip"},
    {Fault::Status500, "status500"}, {Fault::Garbage, "garbage"},
    {Fault::NotHttp, "nothttp"},     {Fault::Truncated, "truncated"},
    {Fault::Huge, "huge"},           {Fault::HugeUnsized, "hugeunsized"},
    {Fault::Redirect, "redirect"},   {Fault::WrongType, "wrongtype"},
};

inline constexpr std::size_t kHugeBytes = 5 * 1024 * 1024;

// Under the base "mixed" each route has a fault of its own, so that one start of the game
// meets several at once: the configuration drips past its time-out, the location is 5 MiB,
// the tracking answer is cut short and the health answer is of the wrong type.
inline std::string MixedFault(std::string_view route) {
    if (route.starts_with("/v1/abtests/")) return "drip";
    if (route == "/v1/geo") return "huge";
    if (route == "/v1/tracking") return "truncated";
    return "wrongtype";
}

// What the real service answers on each route (the part of the path after the fault).
inline std::string ServiceBody(std::string_view route) {
    if (route.starts_with("/v1/abtests/"))
        return R"([{"type":"CONFIG","name":"Cfg","params":{"Variable1":10}}])";
    if (route == "/v1/geo") return R"({"countryCode":"JP","region":"AS"})";
    if (route == "/v1/tracking") return R"({"stored":1})";
    if (route == "/v1/health") return R"({"status":"ok"})";
    return {};
}

class HostileServer {
public:
    HostileServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 64);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        acceptor_ = std::thread([this] { Accept(); });
    }
    ~HostileServer() {
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        acceptor_.join();
        ::close(fd_);
        std::vector<std::thread> connections;
        {
            std::lock_guard lock(mutex_);
            connections.swap(connections_);
        }
        for (auto& t : connections) t.join();
    }
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    std::string Origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string Base(std::string_view fault) const { return Origin() + "/" + std::string(fault); }
    // Where the redirect fault sends clients (by default this server under the name
    // "localhost", another origin by its name).
    void RedirectTo(std::string origin) {
        std::lock_guard lock(mutex_);
        redirectOrigin_ = std::move(origin);
    }
    // Requests received whose path starts with prefix ("/healthy/v1/geo").
    int Requests(std::string_view prefix = "/") const {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const auto& [path, count] : requests_) n += path.starts_with(prefix) ? count : 0;
        return n;
    }

private:
    void Accept() {
        while (!stop_) {
            const int client = ::accept(fd_, nullptr, nullptr);
            if (client < 0) return;
            std::lock_guard lock(mutex_);
            connections_.emplace_back([this, client] {
                Serve(client);
                ::close(client);
            });
        }
    }

    // Waits for the socket to be ready for `events`; false once the server stops.
    bool Ready(int fd, short events) const {
        while (!stop_) {
            pollfd p{fd, events, 0};
            const int n = ::poll(&p, 1, 20);
            if (n > 0) return true;
            if (n < 0) return false;
        }
        return false;
    }
    // Sends everything unless the peer goes away or the server stops.
    bool Send(int fd, std::string_view data) const {
        while (!data.empty()) {
            if (!Ready(fd, POLLOUT)) return false;
            const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            if (n <= 0) return false;
            data.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }
    // The request's head and its body (as long as its Content-Length), or empty.
    std::string ReadRequest(int fd) const {
        std::string request;
        char buffer[4096];
        std::size_t want = std::string::npos;
        while (request.size() < want) {
            if (!Ready(fd, POLLIN)) return {};
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return {};
            request.append(buffer, static_cast<std::size_t>(n));
            const std::size_t head = request.find("\r\n\r\n");
            if (head == std::string::npos) continue;
            std::size_t length = 0;
            for (const char* name : {"Content-Length: ", "content-length: "}) {
                if (const auto at = request.find(name); at != std::string::npos && at < head)
                    length = std::stoul(request.substr(at + 16));
            }
            want = head + 4 + length;
        }
        return request;
    }
    // Keeps the connection open, sending nothing, until the peer closes it.
    void HoldUntilClosed(int fd) const {
        char buffer[256];
        while (Ready(fd, POLLIN) && ::recv(fd, buffer, sizeof buffer, 0) > 0) {
        }
    }

    static std::string Head(std::string_view status, std::string_view type,
                            std::string_view extra) {
        return "HTTP/1.1 " + std::string(status) + "\r\nContent-Type: " + std::string(type) +
               "\r\nConnection: close\r\n" + std::string(extra) + "\r\n";
    }
    static std::string Length(std::size_t n) {
        return "Content-Length: " + std::to_string(n) + "\r\n";
    }

    void Serve(int fd) {
        const std::string request = ReadRequest(fd);
        if (request.empty()) return;
        const std::size_t pathStart = request.find(' ') + 1;
        const std::string path =
            request.substr(pathStart, request.find(' ', pathStart) - pathStart);
        std::string origin;
        {
            std::lock_guard lock(mutex_);
            ++requests_[path];
            origin = redirectOrigin_;
        }
        const std::size_t split = path.find('/', 1);
        std::string fault = path.substr(1, split == std::string::npos ? split : split - 1);
        const std::string route = split == std::string::npos ? "" : path.substr(split);
        if (fault == "mixed") fault = MixedFault(route);
        const std::string body = ServiceBody(route);
        constexpr std::string_view kJson = "application/json";
        if (body.empty()) {
            Send(fd, Head("404 Not Found", "text/plain", Length(0)));
        } else if (fault == "healthy") {
            Send(fd, Head("200 OK", kJson, Length(body.size())) + body);
        } else if (fault == "silent") {
            HoldUntilClosed(fd);
        } else if (fault == "drip") {
            const std::string padded = body + std::string(100000, ' ');
            if (!Send(fd, Head("200 OK", kJson, Length(padded.size())))) return;
            for (char c : padded) {
                if (!Send(fd, std::string_view(&c, 1))) return;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        } else if (fault == "status500") {
            Send(fd, Head("500 Internal Server Error", kJson, Length(body.size())) + body);
        } else if (fault == "garbage") {
            constexpr char kJunk[] = "\x00\xff<html>{\"countryCode\":[1,";
            const std::string junk(kJunk, sizeof kJunk - 1);
            Send(fd, Head("200 OK", kJson, Length(junk.size())) + junk);
        } else if (fault == "nothttp") {
            Send(fd, "SSH-2.0-Hostile_1.0\r\n");
        } else if (fault == "truncated") {
            Send(fd, Head("200 OK", kJson, Length(body.size() + 100)) + body);
        } else if (fault == "huge" || fault == "hugeunsized") {
            const bool sized = fault == "huge";
            if (!Send(fd, Head("200 OK", kJson, sized ? Length(kHugeBytes) : ""))) return;
            // Valid JSON all the way: the service's body, then white space.
            if (!Send(fd, body)) return;
            const std::string spaces(64 * 1024, ' ');
            for (std::size_t sent = body.size(); sent < kHugeBytes; sent += spaces.size()) {
                if (!Send(fd, std::string_view(spaces).substr(
                                  0, std::min(spaces.size(), kHugeBytes - sent))))
                    return;
            }
        } else if (fault == "redirect") {
            const std::string to =
                (origin.empty() ? "http://localhost:" + std::to_string(port_) : origin) +
                "/healthy" + route;
            Send(fd,
                 Head("302 Found", kJson, "Location: " + to + "\r\n" + Length(body.size())) + body);
        } else if (fault == "wrongtype") {
            Send(fd, Head("200 OK", "text/html; charset=utf-8", Length(body.size())) + body);
        } else {
            Send(fd, Head("404 Not Found", "text/plain", Length(0)));
        }
        // Answers end with the close; a peer still sending is drained first, so that the
        // close does not reset the answer away before it is read.
        ::shutdown(fd, SHUT_WR);
        HoldUntilClosed(fd);
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::vector<std::thread> connections_;
    std::map<std::string, int> requests_;
    std::string redirectOrigin_;
};

}  // namespace net_test
