#include "app/service/HttpIntake.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/service/ConnectionBook.h"
#include "app/service/RequestHead.h"

namespace service {
namespace {

using Clock = std::chrono::steady_clock;
using Id = ConnectionBook::Id;

constexpr Id kListenId = 0;
constexpr Id kWakeId = ~Id{0};
constexpr std::size_t kReadChunk = 16 * 1024;
constexpr std::size_t kReadPerWake = 64 * 1024;
constexpr std::size_t kWriteFlushAt = 64 * 1024;
// After a refusal the intake reads (and drops) what the client still sends for this long, so
// the answer is not lost to a reset from unread bytes.
constexpr auto kLinger = std::chrono::milliseconds(1000);

const char* StatusText(int status) {
    switch (status) {
        case 400: return "Bad Request";
        case 408: return "Request Timeout";
        case 431: return "Request Header Fields Too Large";
        case 503: return "Service Unavailable";
        default: return "Error";
    }
}

std::string Seconds(std::chrono::milliseconds duration) {
    const auto ms = duration.count();
    if (ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
    return std::to_string(ms) + " ms";
}

void AddressOf(const sockaddr_storage& address, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = "";
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    ip = text;
}

// Waits until the socket is ready for `events` or the deadline passes.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
    while (true) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, events, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
}

struct Connection {
    enum class Phase { Head, Body, Busy, Closing };

    Id id = 0;
    int fd = -1;
    std::string remoteIp;
    int remotePort = 0;
    std::string localIp;
    int localPort = 0;
    std::string address;  // as the book counts it
    std::string buffer;   // received and not yet consumed, from the start of the current request
    RequestHead head;     // the scan of `buffer` so far
    Phase phase = Phase::Head;
    bool idle = false;  // kept alive, nothing of the next request yet
    Clock::time_point deadline;
    bool hasDeadline = false;
    std::size_t served = 0;
    bool peerDone = false;  // the client has closed its side: answer what it sent, then close
    bool keep = false;      // the worker's verdict: serve further requests on this connection
};

// What a worker reads the request from and writes the answer to: the bytes the intake has
// read first, then the socket, within the body's deadline. The answer is gathered and sent at
// once (and before any wait for more input), so small answers leave in one segment.
class IntakeStream final : public httplib::Stream {
public:
    IntakeStream(Connection& connection, const IntakeLimits& limits)
        : c_(connection), limits_(limits), bodyDeadline_(Clock::now() + limits.bodyTimeout) {}

    bool is_readable() const override {
        return pos_ < c_.buffer.size() || (Flush() && WaitFor(c_.fd, POLLIN, bodyDeadline_));
    }
    bool is_writable() const override {
        return WaitFor(c_.fd, POLLOUT, Clock::now() + limits_.writeTimeout);
    }
    ssize_t read(char* ptr, size_t size) override {
        if (pos_ >= c_.buffer.size() && !Fill()) return failed_ ? -1 : 0;
        const std::size_t n = std::min(size, c_.buffer.size() - pos_);
        std::memcpy(ptr, c_.buffer.data() + pos_, n);
        pos_ += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        out_.append(ptr, size);
        if (out_.size() >= kWriteFlushAt && !Flush()) return -1;
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = c_.remoteIp;
        port = c_.remotePort;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = c_.localIp;
        port = c_.localPort;
    }
    // The library answers 500 for a descriptor it could not select() on; this stream never
    // selects, so a high descriptor is not reported as one.
    socket_t socket() const override { return c_.fd < FD_SETSIZE ? c_.fd : INVALID_SOCKET; }

    // Sends what was written, within the write deadline.
    bool Flush() const {
        std::size_t sent = 0;
        const auto deadline = Clock::now() + limits_.writeTimeout;
        while (sent < out_.size()) {
            const ssize_t n =
                ::send(c_.fd, out_.data() + sent, out_.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                if (!WaitFor(c_.fd, POLLOUT, deadline)) break;
            } else {
                break;
            }
        }
        const bool all = sent == out_.size();
        out_.clear();
        if (!all) failed_ = true;
        return all;
    }
    std::size_t Consumed() const { return pos_; }
    bool Failed() const { return failed_; }

private:
    bool Fill() {
        if (!Flush()) return false;
        char chunk[kReadChunk];
        while (true) {
            const ssize_t n = ::recv(c_.fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n > 0) {
                c_.buffer.append(chunk, static_cast<std::size_t>(n));
                return true;
            }
            if (n == 0) return false;  // the client closed
            if (errno == EINTR) continue;
            if ((errno != EAGAIN && errno != EWOULDBLOCK) ||
                !WaitFor(c_.fd, POLLIN, bodyDeadline_)) {
                failed_ = true;
                return false;
            }
        }
    }

    Connection& c_;
    const IntakeLimits& limits_;
    Clock::time_point bodyDeadline_;
    std::size_t pos_ = 0;
    mutable std::string out_;
    mutable bool failed_ = false;
};

}  // namespace

struct HttpIntake::Impl {
    IntakeLimits limits;
    Serve serve;
    Refused refused;
    ConnectionBook book;

    int listenFd = -1;
    int epollFd = -1;
    int wakeFd = -1;
    std::atomic<bool> stopping{false};
    Clock::time_point acceptPausedUntil;
    bool acceptPaused = false;

    // Owned by the intake's thread: every connection not with a worker.
    std::unordered_map<Id, std::unique_ptr<Connection>> open;
    std::set<std::pair<Clock::time_point, Id>> deadlines;
    Id nextId = 1;

    std::mutex jobsMutex;
    std::condition_variable jobsReady;
    std::deque<std::unique_ptr<Connection>> jobs;
    bool workersStop = false;
    std::vector<std::thread> workers;

    std::mutex returnedMutex;
    std::vector<std::unique_ptr<Connection>> returned;

    Impl(IntakeLimits l, Serve s, Refused r)
        : limits(l),
          serve(std::move(s)),
          refused(std::move(r)),
          book(l.connectionsPerAddress, l.connections) {
        wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    }

    ~Impl() {
        for (int fd : {listenFd, epollFd, wakeFd}) {
            if (fd >= 0) ::close(fd);
        }
    }

    void Wake() const {
        if (wakeFd < 0) return;
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto n = ::write(wakeFd, &one, sizeof one);
    }

    void SetDeadline(Connection& c, Clock::time_point when) {
        if (c.hasDeadline) deadlines.erase({c.deadline, c.id});
        c.deadline = when;
        c.hasDeadline = true;
        deadlines.insert({when, c.id});
    }

    void ClearDeadline(Connection& c) {
        if (c.hasDeadline) deadlines.erase({c.deadline, c.id});
        c.hasDeadline = false;
    }

    void Watch(Connection& c, bool on) const {
        epoll_event event{};
        event.events = EPOLLIN | EPOLLRDHUP;
        event.data.u64 = c.id;
        ::epoll_ctl(epollFd, on ? EPOLL_CTL_ADD : EPOLL_CTL_DEL, c.fd, &event);
    }

    void Close(Id id) {
        const auto it = open.find(id);
        if (it == open.end()) return;
        Connection& c = *it->second;
        ClearDeadline(c);
        Watch(c, false);
        ::close(c.fd);
        book.Remove(id);
        open.erase(it);
    }

    void Report(const std::string& ip, const RequestHead& head, int status,
                const std::string& reason) const {
        if (refused) refused({ip, head.method, head.target, status, reason});
    }

    // Answers by itself and closes once the client has stopped sending (or the linger ends).
    void Refuse(Connection& c, int status, const std::string& reason) {
        Report(c.remoteIp, c.head, status, reason);
        const std::string body = reason + "\n";
        const std::string answer =
            "HTTP/1.1 " + std::to_string(status) + " " + StatusText(status) +
            "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\nConnection: close\r\n\r\n" + body;
        [[maybe_unused]] auto n =
            ::send(c.fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        ::shutdown(c.fd, SHUT_WR);
        c.phase = Connection::Phase::Closing;
        c.buffer.clear();
        SetDeadline(c, Clock::now() + kLinger);
    }

    void Dispatch(std::unique_ptr<Connection> c) {
        ClearDeadline(*c);
        Watch(*c, false);
        c->phase = Connection::Phase::Busy;
        book.SetWaiting(c->id, false, Clock::now());
        {
            std::lock_guard lock(jobsMutex);
            jobs.push_back(std::move(c));
        }
        jobsReady.notify_one();
    }

    // Moves the connection on with the bytes it holds: refused, handed to a worker, or left
    // waiting for more.
    void Advance(Id id) {
        const auto it = open.find(id);
        if (it == open.end()) return;
        Connection& c = *it->second;
        const auto now = Clock::now();
        if (c.phase == Connection::Phase::Closing) {
            c.buffer.clear();
            return;
        }
        if (c.buffer.empty()) return;
        if (c.idle) {
            c.idle = false;
            SetDeadline(c, now + limits.headTimeout);
        }
        if (c.phase == Connection::Phase::Head) {
            c.head = RequestHead::Scan(c.buffer, c.head.resumeAt, limits.maxHeadBytes);
            switch (c.head.state) {
                case RequestHead::State::Incomplete: return;
                case RequestHead::State::Malformed: Refuse(c, 400, c.head.problem); return;
                case RequestHead::State::TooLarge:
                    Refuse(c, 431,
                           "the request head is over " + std::to_string(limits.maxHeadBytes) +
                               " bytes");
                    return;
                case RequestHead::State::Complete: break;
            }
            const bool readBodyHere = c.head.contentLength && !c.head.chunked &&
                                      !c.head.expectsContinue &&
                                      *c.head.contentLength <= limits.maxBodyBytes;
            if (readBodyHere && c.buffer.size() < c.head.size + *c.head.contentLength) {
                c.phase = Connection::Phase::Body;
                SetDeadline(c, now + limits.bodyTimeout);
                return;
            }
        } else if (c.phase == Connection::Phase::Body &&
                   c.buffer.size() < c.head.size + *c.head.contentLength) {
            return;
        }
        auto owned = std::move(it->second);
        open.erase(it);
        Dispatch(std::move(owned));
    }

    void OnReadable(Id id) {
        const auto it = open.find(id);
        if (it == open.end()) return;
        Connection& c = *it->second;
        char chunk[kReadChunk];
        std::size_t total = 0;
        while (total < kReadPerWake) {
            const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n > 0) {
                total += static_cast<std::size_t>(n);
                if (c.phase != Connection::Phase::Closing) {
                    c.buffer.append(chunk, static_cast<std::size_t>(n));
                }
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            if (n < 0 || c.phase == Connection::Phase::Closing) {
                Close(id);
                return;
            }
            // The client has closed its side: a whole request it sent is still answered.
            c.peerDone = true;
            Watch(c, false);
            Advance(id);
            if (open.count(id)) Close(id);
            return;
        }
        Advance(id);
    }

    void Accept() {
        while (true) {
            sockaddr_storage peer{};
            socklen_t length = sizeof peer;
            const int fd = ::accept4(listenFd, reinterpret_cast<sockaddr*>(&peer), &length,
                                     SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                    // Out of descriptors: stop accepting for a moment rather than spin.
                    epoll_event event{};
                    ::epoll_ctl(epollFd, EPOLL_CTL_DEL, listenFd, &event);
                    acceptPaused = true;
                    acceptPausedUntil = Clock::now() + std::chrono::milliseconds(100);
                }
                return;
            }
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            auto c = std::make_unique<Connection>();
            c->id = nextId++;
            c->fd = fd;
            AddressOf(peer, c->remoteIp, c->remotePort);
            sockaddr_storage local{};
            socklen_t localLength = sizeof local;
            if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) == 0) {
                AddressOf(local, c->localIp, c->localPort);
            }
            c->address = ConnectionBook::AddressKey(c->remoteIp);
            const auto now = Clock::now();
            const auto decision = book.Admit(c->id, c->address, now);
            if (decision.displaced) {
                const Id displaced = *decision.displaced;
                // The book has let it go already; only the socket is left to close.
                if (const auto victim = open.find(displaced); victim != open.end()) {
                    ClearDeadline(*victim->second);
                    Watch(*victim->second, false);
                    ::close(victim->second->fd);
                    open.erase(victim);
                }
            }
            if (!decision.admitted) {
                Report(c->remoteIp, {}, 503, "too many connections from this address");
                static constexpr char kBusy[] =
                    "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\n"
                    "Content-Length: 39\r\nConnection: close\r\nRetry-After: 1\r\n\r\n"
                    "too many connections from this address\n";
                [[maybe_unused]] auto n =
                    ::send(fd, kBusy, sizeof kBusy - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                ::close(fd);
                continue;
            }
            SetDeadline(*c, now + limits.headTimeout);
            Watch(*c, true);
            open.emplace(c->id, std::move(c));
        }
    }

    void Expire() {
        const auto now = Clock::now();
        while (!deadlines.empty() && deadlines.begin()->first <= now) {
            const Id id = deadlines.begin()->second;
            deadlines.erase(deadlines.begin());
            const auto it = open.find(id);
            if (it == open.end()) continue;
            Connection& c = *it->second;
            c.hasDeadline = false;
            if (c.phase == Connection::Phase::Body) {
                Refuse(c, 408,
                       "the request body did not arrive within " + Seconds(limits.bodyTimeout));
            } else if (c.phase == Connection::Phase::Head && !c.buffer.empty()) {
                Refuse(c, 408,
                       "the request head did not arrive within " + Seconds(limits.headTimeout));
            } else {
                Close(id);  // nothing sent, or the linger after a refusal is over
            }
        }
    }

    void TakeReturned() {
        std::vector<std::unique_ptr<Connection>> back;
        {
            std::lock_guard lock(returnedMutex);
            back.swap(returned);
        }
        const auto now = Clock::now();
        for (auto& c : back) {
            const Id id = c->id;
            if (!c->keep || stopping) {
                ::close(c->fd);
                book.Remove(id);
                continue;
            }
            c->phase = Connection::Phase::Head;
            c->idle = c->buffer.empty();
            book.SetWaiting(id, true, now);
            SetDeadline(*c, now + (c->idle ? limits.idleTimeout : limits.headTimeout));
            Watch(*c, true);
            open.emplace(id, std::move(c));
            Advance(id);  // a request the client sent along already
        }
    }

    void ServeOne(Connection& c) {
        IntakeStream stream(c, limits);
        const bool last = c.served + 1 >= limits.requestsPerConnection || c.peerDone || stopping;
        bool closed = false;
        bool ok = false;
        try {
            ok = serve(stream, last, closed);
        } catch (...) {
            ok = false;
        }
        ok = stream.Flush() && ok && !stream.Failed();
        ++c.served;
        // A request is framed by its length; whatever the handler left unread of it (or an
        // unknown length) would be taken for the next request, so such a connection ends.
        const std::size_t expected = c.head.size + c.head.contentLength.value_or(0);
        const bool framed = !c.head.chunked && stream.Consumed() == expected;
        c.buffer.erase(0, std::min(stream.Consumed(), c.buffer.size()));
        c.head = {};
        c.keep = ok && !closed && !last && framed;
    }

    void Work() {
        while (true) {
            std::unique_ptr<Connection> c;
            {
                std::unique_lock lock(jobsMutex);
                jobsReady.wait(lock, [this] { return workersStop || !jobs.empty(); });
                if (jobs.empty()) return;
                c = std::move(jobs.front());
                jobs.pop_front();
            }
            if (stopping) {
                c->keep = false;
            } else {
                ServeOne(*c);
            }
            {
                std::lock_guard lock(returnedMutex);
                returned.push_back(std::move(c));
            }
            Wake();
        }
    }

    void Loop() {
        epollFd = ::epoll_create1(EPOLL_CLOEXEC);
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = kListenId;
        ::epoll_ctl(epollFd, EPOLL_CTL_ADD, listenFd, &event);
        event.data.u64 = kWakeId;
        ::epoll_ctl(epollFd, EPOLL_CTL_ADD, wakeFd, &event);
        for (std::size_t i = 0; i < std::max<std::size_t>(1, limits.workers); ++i) {
            workers.emplace_back([this] { Work(); });
        }

        std::vector<epoll_event> events(256);
        while (!stopping) {
            auto wait = std::chrono::milliseconds(1000);
            const auto now = Clock::now();
            if (!deadlines.empty()) {
                wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(
                                          deadlines.begin()->first - now));
            }
            if (acceptPaused) {
                wait = std::min(
                    wait, std::chrono::ceil<std::chrono::milliseconds>(acceptPausedUntil - now));
            }
            const int ready = ::epoll_wait(epollFd, events.data(), static_cast<int>(events.size()),
                                           static_cast<int>(std::max<long long>(0, wait.count())));
            for (int i = 0; i < ready && !stopping; ++i) {
                const Id id = events[i].data.u64;
                if (id == kListenId) {
                    Accept();
                } else if (id == kWakeId) {
                    std::uint64_t count = 0;
                    [[maybe_unused]] auto n = ::read(wakeFd, &count, sizeof count);
                    TakeReturned();
                } else {
                    OnReadable(id);
                }
            }
            if (acceptPaused && Clock::now() >= acceptPausedUntil) {
                acceptPaused = false;
                epoll_event listen{};
                listen.events = EPOLLIN;
                listen.data.u64 = kListenId;
                ::epoll_ctl(epollFd, EPOLL_CTL_ADD, listenFd, &listen);
            }
            Expire();
        }

        ::close(listenFd);
        listenFd = -1;
        {
            std::lock_guard lock(jobsMutex);
            workersStop = true;
        }
        jobsReady.notify_all();
        for (auto& worker : workers) worker.join();
        workers.clear();
        TakeReturned();  // closes them all: stopping
        std::vector<Id> ids;
        for (const auto& [id, c] : open) ids.push_back(id);
        for (Id id : ids) Close(id);
    }
};

HttpIntake::HttpIntake(IntakeLimits limits, Serve serve, Refused refused)
    : impl_(std::make_unique<Impl>(limits, std::move(serve), std::move(refused))) {}

HttpIntake::~HttpIntake() = default;

int HttpIntake::Bind(const std::string& host, int port, std::string* error) {
    auto fail = [&](const std::string& reason) {
        if (error) *error = reason;
        return -1;
    };
    if (impl_->listenFd >= 0) return fail("already listening");
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int rc =
            ::getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &found);
        rc != 0) {
        return fail(std::string("cannot resolve the address: ") + ::gai_strerror(rc));
    }
    std::unique_ptr<addrinfo, void (*)(addrinfo*)> addresses(found, ::freeaddrinfo);
    std::string reason = "no usable address";
    for (const addrinfo* a = found; a; a = a->ai_next) {
        const int fd =
            ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 1024) == 0) {
            impl_->listenFd = fd;
            break;
        }
        reason = std::strerror(errno);
        ::close(fd);
    }
    if (impl_->listenFd < 0) return fail(reason);
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(impl_->listenFd, reinterpret_cast<sockaddr*>(&bound), &length);
    std::string ip;
    int boundPort = -1;
    AddressOf(bound, ip, boundPort);

    // Every connection takes a descriptor: keep the cap within what the process may open.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY) {
        const auto room = static_cast<std::size_t>(files.rlim_cur);
        const std::size_t reserve = 64 + impl_->limits.workers;
        const std::size_t cap = room > reserve + 16 ? room - reserve : 16;
        if (impl_->limits.connections == 0 || impl_->limits.connections > cap) {
            impl_->limits.connections = cap;
            impl_->book = ConnectionBook(impl_->limits.connectionsPerAddress, cap);
        }
    }
    return boundPort;
}

void HttpIntake::Run() {
    if (impl_->listenFd < 0 || impl_->stopping) return;
    impl_->Loop();
}

void HttpIntake::Stop() {
    impl_->stopping = true;
    impl_->Wake();
}

}  // namespace service
