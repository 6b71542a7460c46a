/*
 * Speaks HTTP/1.1 over a plain socket, with deadlines on sending and reading. Request formats the
 * bytes, connects when there is no connection, and passes them through Send and Read; the latter
 * two can also be called on their own with hand-made bytes. The descriptor, the buffer of bytes
 * received but not yet used, and the flag for an earlier answer describe one connection and are
 * reset together by Close. At the end are the helpers that build the signed Authorization values.
 */
#include "tools/loadtest/LoopbackClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "engine/platform/digest.h"

namespace loadtest {
namespace {

using Clock = std::chrono::steady_clock;

// Polls until the descriptor is ready or the deadline passes. The time left is worked out anew in
// each round, so signals cannot stretch the wait, and less than a whole millisecond counts as
// none. An error or hang-up also makes poll report ready; the send or recv that follows then tells
// which it is.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
    while (true) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, events, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
}

std::string Lower(std::string text) {
    // tolower is undefined for negative values, which a plain char above 127 may be, hence the
    // cast.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

LoopbackClient::LoopbackClient(int port, std::string source, std::chrono::milliseconds timeout)
    : port_(port), source_(std::move(source)), timeout_(timeout) {}

LoopbackClient::~LoopbackClient() { Close(); }

// The descriptor is exchanged for -1, so the moved-from client's destructor does not close the
// connection that now belongs here.
LoopbackClient::LoopbackClient(LoopbackClient&& other) noexcept
    : port_(other.port_),
      source_(std::move(other.source_)),
      timeout_(other.timeout_),
      fd_(std::exchange(other.fd_, -1)),
      buffer_(std::move(other.buffer_)),
      used_(other.used_) {}

LoopbackClient& LoopbackClient::operator=(LoopbackClient&& other) noexcept {
    // Without this check a self-assignment would close its own connection. For another object,
    // Close first gives up the descriptor held here, which would otherwise leak.
    if (this != &other) {
        Close();
        port_ = other.port_;
        source_ = std::move(other.source_);
        timeout_ = other.timeout_;
        fd_ = std::exchange(other.fd_, -1);
        buffer_ = std::move(other.buffer_);
        used_ = other.used_;
    }
    return *this;
}

// May be called repeatedly. Unread bytes go too, so the next connection cannot take them for the
// start of its own answer.
void LoopbackClient::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    buffer_.clear();
    used_ = false;
}

bool LoopbackClient::Connect(std::string* error) {
    Close();
    auto fail = [&](const std::string& what) {
        // The text is made before Close, whose system call may change errno.
        if (error) *error = what + ": " + std::strerror(errno);
        Close();
        return false;
    };
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return fail("socket");
    // Small requests go out at once instead of waiting for earlier data to be acknowledged, a
    // delay that would show in the measured times.
    const int on = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (!source_.empty()) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        if (::inet_pton(AF_INET, source_.c_str(), &local.sin_addr) != 1) {
            // inet_pton returns 0 for a malformed address without setting errno, so a value is put
            // there for the message.
            errno = EINVAL;
            return fail("source address " + source_);
        }
        // The port in the local address is 0, so the system picks a free one.
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            return fail("bind to " + source_);
        }
    }
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<std::uint16_t>(port_));
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A blocking connect to loopback is answered at once (refused or accepted into the
    // backlog).
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        return fail("connect to " + Host());
    }
    return true;
}

bool LoopbackClient::Send(std::string_view bytes, std::string* error) {
    if (fd_ < 0 && !Connect(error)) return false;
    // One deadline covers the whole send, however many pieces it takes. The socket itself is
    // blocking; MSG_DONTWAIT makes a full buffer return EAGAIN, so that the waiting happens in
    // WaitFor. MSG_NOSIGNAL turns a write to a closed connection into an error instead of a
    // SIGPIPE that would end the process.
    const auto deadline = Clock::now() + timeout_;
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n =
            ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!WaitFor(fd_, POLLOUT, deadline)) {
                if (error) *error = "sending timed out";
                return false;
            }
        } else {
            if (error) *error = std::string("send: ") + std::strerror(errno);
            return false;
        }
    }
    return true;
}

std::optional<Answer> LoopbackClient::Read(std::string* error) {
    auto fail = [&](const std::string& what) -> std::optional<Answer> {
        if (error) *error = what;
        // After a failure the position in the byte stream is unknown, and what follows could be
        // mistaken for the next answer, so the connection is given up.
        Close();
        return std::nullopt;
    };
    if (fd_ < 0) return fail("not connected");
    const auto deadline = Clock::now() + timeout_;
    bool closed = false;
    // More bytes, or false at the close, a time-out or an error.
    auto more = [&]() {
        if (!WaitFor(fd_, POLLIN, deadline)) return false;
        char chunk[16384];
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) {
            closed = true;
            return false;
        }
        buffer_.append(chunk, static_cast<std::size_t>(n));
        return true;
    };
    std::size_t headEnd;
    // The buffer may already hold bytes that arrived behind the previous answer, so it is searched
    // before anything is received.
    while ((headEnd = buffer_.find("\r\n\r\n")) == std::string::npos) {
        if (!more()) {
            return fail(closed ? (buffer_.empty() ? "closed without an answer"
                                                  : "closed in the middle of an answer")
                               : "no answer in time");
        }
    }
    Answer answer;
    const std::string head = buffer_.substr(0, headEnd);
    std::size_t lineEnd = head.find("\r\n");
    const std::string statusLine = head.substr(0, lineEnd);
    if (statusLine.rfind("HTTP/1.", 0) != 0 || statusLine.size() < 12) {
        return fail("not an HTTP answer");
    }
    // In "HTTP/1.1 200 OK" the three digits stand at positions 9 to 11, which is why 12 characters
    // are required above.
    std::from_chars(statusLine.data() + 9, statusLine.data() + 12, answer.status);
    while (lineEnd != std::string::npos) {
        const std::size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        // The last header line has no line end within head; lineEnd is then npos, substr takes the
        // rest, and the loop stops. When a name comes twice, the later value replaces the earlier
        // one.
        const std::string line = head.substr(start, lineEnd - start);
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        answer.headers[Lower(line.substr(0, colon))] = value;
    }
    buffer_.erase(0, headEnd + 4);
    const auto length = answer.headers.find("content-length");
    if (length != answer.headers.end()) {
        std::size_t size = 0;
        std::from_chars(length->second.data(), length->second.data() + length->second.size(), size);
        while (buffer_.size() < size) {
            if (!more()) return fail("the answer's body was cut short");
        }
        // Bytes beyond the body stay in the buffer for the next Read.
        answer.body = buffer_.substr(0, size);
        buffer_.erase(0, size);
    } else {
        // Without a Content-Length nothing marks the end of the body, so it takes in whatever
        // comes until more() gives nothing. No further answer can be told apart on this
        // connection, and it is dropped below.
        while (more()) {
        }
        answer.body = std::move(buffer_);
        buffer_.clear();
        closed = true;
    }
    const auto connection = answer.headers.find("connection");
    answer.closes =
        closed || (connection != answer.headers.end() && Lower(connection->second) == "close");
    // Set before Close, which clears it again when the connection ends here.
    used_ = true;
    if (answer.closes) Close();
    return answer;
}

bool LoopbackClient::ClosedWithin(std::chrono::milliseconds wait) {
    // A connection already closed on this side counts as closed. Below, a recv error such as a
    // reset counts as well as an orderly end.
    if (fd_ < 0) return true;
    const auto deadline = Clock::now() + wait;
    while (WaitFor(fd_, POLLIN, deadline)) {
        char chunk[4096];
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) {
            Close();
            return true;
        }
    }
    return false;
}

std::string LoopbackClient::Format(const std::string& method, const std::string& target,
                                   const std::string& host, const Headers& headers,
                                   const std::string& body) {
    std::string out = method + " " + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const auto& [name, value] : headers) out += name + ": " + value + "\r\n";
    // A POST without a body still states a length of 0. Host and Content-Length are added here, so
    // a caller that also lists them in headers would send them twice.
    if (!body.empty() || method == "POST") {
        out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    out += "\r\n" + body;
    return out;
}

std::optional<Answer> LoopbackClient::Request(const std::string& method, const std::string& target,
                                              const Headers& headers, const std::string& body,
                                              std::string* error) {
    const std::string request = Format(method, target, Host(), headers, body);
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Noted before Connect, which clears used_. After a failure on a reused connection the
        // second round starts on a fresh one, so reused is then false and the loop ends there. Go
        // by the returned value, not by error: when the second try succeeds, error still holds the
        // first one's problem.
        const bool reused = fd_ >= 0 && used_;
        if (fd_ < 0 && !Connect(error)) return std::nullopt;
        std::string problem;
        if (Send(request, &problem)) {
            auto answer = Read(&problem);
            if (answer) return answer;
        }
        Close();
        if (error) *error = problem;
        // Only a kept-alive connection closed by the service while idle is worth a second try.
        if (!reused) break;
    }
    return std::nullopt;
}

// The value has three parts: the scheme word, the MD5 of the key in hex in place of the key
// itself, and the signature. The word is in capitals here and in small letters for a post.
std::string SignedGet(const std::string& key, const std::string& address) {
    return "HMAC " + eng::Md5Hex(key) + " " + eng::SignatureHmacBase64NoPad(key, address);
}

std::string SignedPost(const std::string& key, const std::string& body) {
    return "hmac " + eng::Md5Hex(key) + " " + eng::SignatureHmacBase64NoPad(key, body);
}

}  // namespace loadtest
