#pragma once
// An HTTP client on libcurl. Make one per service: its default headers (which may carry a
// signature) only ever travel with that client's own requests. Requests run one at a time on
// the client's worker thread; completions are posted to the main thread and so run inside the
// frame loop, at MainThread::Drain(), in the place the request took among the main thread's
// work (a fast or a slow network never changes that order). A client is used (configured,
// asked, destroyed) from one thread, the main thread.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

struct HttpResponse {
    bool ok = false;    // a 2xx status and the whole body
    long status = 0;    // 0 when no answer arrived
    std::string body;   // empty when the answer was cut off
    std::string error;  // one line when !ok: transport failure, "HTTP 401", time-out, size cap
    // The answer's Content-Type as the server sent it, in printable characters and at most
    // 128 of them (it may be quoted in a log); empty when it sent none. The client does not
    // judge it: what a service must answer is its caller's to check.
    std::string contentType;

    // True when contentType names mediaType ("application/json"), whatever its parameters
    // ("; charset=utf-8"); the names compare case-insensitively.
    bool HasMediaType(std::string_view mediaType) const;
};

class HttpClient {
public:
    using Callback = std::function<void(const HttpResponse&)>;
    using Headers = std::vector<std::pair<std::string, std::string>>;

    static constexpr std::chrono::milliseconds kDefaultTimeout{15000};
    static constexpr std::chrono::milliseconds kDefaultConnectTimeout{5000};
    static constexpr std::size_t kDefaultMaxBodyBytes = 1024 * 1024;
    static constexpr int kMaxRedirects = 5;

    HttpClient();
    // Stops the worker: queued requests are dropped, one in flight is cancelled, and no
    // callback of this client runs afterwards (not even one already posted).
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Headers sent with every later request; setting a name again replaces its value (names
    // compare case-insensitively). A request takes a copy of the headers, the time-out and the
    // cap when it is made. Values are never logged.
    void SetDefaultHeader(std::string_view name, std::string_view value);
    void ClearDefaultHeaders();
    void SetTimeout(std::chrono::milliseconds timeout);  // the whole exchange; default 15 s
    // Reaching the host (name, connection, TLS); default 5 s, never more than the whole
    // exchange's time-out.
    void SetConnectTimeout(std::chrono::milliseconds timeout);
    void SetMaxBodyBytes(std::size_t bytes);  // default 1 MiB; larger answers fail
    // Default off: a redirect is the answer (not ok). On, a GET follows up to kMaxRedirects
    // redirects that stay on its origin (scheme, host and port), within its one time-out; a
    // redirect to another origin, or of a POST, is never followed and fails.
    void SetFollowRedirects(bool follow);

    void Get(std::string_view url, Callback callback);
    // extraHeaders go with this request only and win over default headers of the same name.
    void Post(std::string_view url, std::string_view body, Callback callback,
              const Headers& extraHeaders = {});

    // Exchanges of every client whose answer has not yet been handed to the main thread
    // (queued, in transfer or being posted). Any thread.
    static int InFlight();
    // Blocks until no exchange is in flight, waiting at most the longest time-out among those
    // in flight when the wait begins (plus a moment for the answer to be posted). True when
    // none is left. Scripted runs call it between frames, so that an answer is delivered in
    // the same frame however fast the machine or the network is.
    static bool WaitWhileInFlight();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
