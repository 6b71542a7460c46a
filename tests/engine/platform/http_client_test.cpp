/*
 * Exercises HttpClient end to end against a real httplib server on the loopback address. A test
 * makes requests with callbacks, then pumps MainThread::Drain, mostly through DrainUntil, until
 * those callbacks have run; the server meanwhile records the headers and bodies it received, so
 * both ends of an exchange can be checked. Server handlers run on other threads, so the records
 * and the release flag are shared under one mutex. Callbacks capture test locals by address, so
 * those locals must stay alive until the answer is delivered or the client is gone.
 */
#include "engine/platform/http_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "engine/base/log.h"
#include "engine/base/main_thread.h"

namespace eng {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A local HTTP server on 127.0.0.1 for one test. Handlers can hold their answer until the test
// releases them, to keep a request in flight.
class TestServer {
public:
    // Registers the handlers first, then binds, then listens on a separate thread, and finally
    // waits up to 5 seconds for the accept loop to run. A very short test therefore still has a
    // running server to stop in the destructor.
    TestServer() {
        // One request per connection: a client that keeps its connection open cannot occupy a
        // server thread between requests.
        server_.set_keep_alive_max_count(1);
        server_.Get("/hello", [this](const httplib::Request& req, httplib::Response& res) {
            Record("/hello", req);
            res.set_content("hi there", "text/plain");
        });
        server_.Get("/a", [this](const httplib::Request& req, httplib::Response& res) {
            Record("/a", req);
            res.set_content("a", "text/plain");
        });
        server_.Get("/b", [this](const httplib::Request& req, httplib::Response& res) {
            Record("/b", req);
            res.set_content("b", "text/plain");
        });
        // Answers 201 rather than 200 so that a test can see another 2xx status count as success,
        // and prefixes the body so the answer cannot be mistaken for the request.
        server_.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            Record("/echo", req);
            res.status = 201;
            res.set_content("got:" + req.body, "text/plain");
        });
        server_.Get("/denied", [](const httplib::Request&, httplib::Response& res) {
            res.status = 401;
            res.set_content("denied", "text/plain");
        });
        server_.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/hello");
        });
        server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(4096, 'x'), "text/plain");
        });
        server_.Get("/exact", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(1000, 'y'), "text/plain");
        });
        // A chunked answer carries no Content-Length, so a client learns its size only by counting
        // the bytes as they arrive. /big sends the same number of bytes with the length announced.
        server_.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain",
                                             [](size_t offset, httplib::DataSink& sink) {
                                                 // The offset grows by what has been written: eight
                                                 // chunks of 512 bytes reach 4096, and the ninth call
                                                 // ends the stream.
                                                 if (offset >= 4096) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 std::string chunk(512, 'z');
                                                 return sink.write(chunk.data(), chunk.size());
                                             });
        });
        // Announces its arrival before it blocks, so WaitForSlowRequest can return while the
        // request is still in flight. The inner scope gives up the mutex before WaitReleased takes
        // it again; the mutex is not recursive.
        server_.Get("/slow", [this](const httplib::Request& req, httplib::Response& res) {
            Record("/slow", req);
            {
                std::lock_guard lock(mutex_);
                ++slowEntered_;
            }
            changed_.notify_all();
            // The limit ends the handler even if no test calls Release; the answer is then sent
            // late instead of never.
            WaitReleased(10s);
            res.set_content("late", "text/plain");
        });
        // The system picks a free port. Binding before the thread starts means port_ is set once
        // and can be read by Url without a lock.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        const auto deadline = Clock::now() + 5s;
        while (!server_.is_running() && Clock::now() < deadline) std::this_thread::sleep_for(1ms);
    }

    // The order matters: a handler parked in /slow has to be released first, or shutting down
    // could wait out its 10 seconds. Stopping makes the listening call return, and only then can
    // the join finish.
    ~TestServer() {
        Release();
        server_.stop();
        thread_.join();
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    // The release is permanent: released_ is not set back to false, so later /slow requests on the
    // same server pass straight through.
    void Release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }

    // Returns false when the limit passes first. Because the predicate looks at a counter, a
    // request that arrived before this call is noticed too.
    bool WaitForSlowRequest(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [this] { return slowEntered_ > 0; });
    }

    // What one path has received: the headers and body of the latest request, and the number of
    // requests so far.
    struct Seen {
        httplib::Headers headers;
        std::string body;
        int count = 0;
    };
    // Returns a copy made under the lock, so a test can inspect it while server threads go on
    // recording. A path not requested yet yields an empty entry with count 0, which lets tests
    // poll for the first request.
    Seen SeenAt(const std::string& path) {
        std::lock_guard lock(mutex_);
        return seen_[path];
    }

private:
    // Called on server threads, before the handler sets its answer. A nonzero count therefore
    // means the request arrived, not that the client already has the response.
    void Record(const std::string& path, const httplib::Request& req) {
        std::lock_guard lock(mutex_);
        auto& s = seen_[path];
        s.headers = req.headers;
        s.body = req.body;
        ++s.count;
    }
    void WaitReleased(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, limit, [this] { return released_; });
    }

    httplib::Server server_;
    int port_ = -1;
    std::thread thread_;
    std::mutex mutex_;
    // Serves two conditions, the /slow arrival count and the release flag, so its waiters use
    // predicates and its signals go to all of them.
    std::condition_variable changed_;
    bool released_ = false;
    int slowEntered_ = 0;
    std::map<std::string, Seen> seen_;
};

// Returns the first match only, so a test that cares about duplicates must count the name as well.
// The marker for a missing header keeps it distinct from one sent with an empty value.
std::string Header(const httplib::Headers& headers, const std::string& name) {
    auto it = headers.find(name);  // httplib compares header names case-insensitively
    return it == headers.end() ? std::string("<absent>") : it->second;
}

// Runs the main-thread queue, as the frame loop does, until done() or the limit.
template <typename Pred>
bool DrainUntil(Pred done, std::chrono::milliseconds limit = 10s) {
    // The predicate is checked after each drain, on the same thread that ran the callbacks, so it
    // may read what they wrote without locking.
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        MainThread::Drain();
        if (done()) return true;
        std::this_thread::sleep_for(2ms);
    }
    // One last drain and check catch a completion that was queued during the final sleep.
    MainThread::Drain();
    return done();
}

// One awaited answer.
struct Answer {
    std::optional<HttpResponse> response;
    // The thread the callback ran on, to be compared with the one that drains.
    std::thread::id thread;
    // Counts deliveries, because a second call would simply overwrite the response and go
    // unnoticed.
    int calls = 0;
    // The returned callback holds a pointer to this Answer, so the object must not move or be
    // destroyed while its request may still be answered.
    HttpClient::Callback Callback() {
        return [this](const HttpResponse& r) {
            response = r;
            thread = std::this_thread::get_id();
            ++calls;
        };
    }
    bool Arrived() const { return response.has_value(); }
};

// Finds a port number where a connection is refused at once instead of timing out: binding to port
// 0 makes the kernel choose a free port, getsockname reads the choice, and closing the socket
// leaves nothing there.
int ClosedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);  // bound, never listened: nothing accepts there
    return ntohs(addr.sin_port);
}

// A port that takes connections (the kernel completes them) and never answers.
class SilentPort {
public:
    // Listens but does not accept. The kernel completes the handshake for connections in the
    // backlog, so a client connects, sends its request and then waits for bytes that do not come;
    // only its own time-out ends the exchange.
    SilentPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 8);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~SilentPort() { ::close(fd_); }
    // The object owns the descriptor; a copy would close the same number twice.
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Gives each test its own server, and clears the queue and the log, which are shared by the whole
// process, so that nothing from an earlier test is delivered or counted here.
class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainThread::Clear();
        Log::Clear();
    }
    void TearDown() override { MainThread::Clear(); }
    TestServer server_;  // declared first: outlives the clients made in a test
};

// Covers the plain success path: status, body and an empty error on the client side, and the
// default headers as the server received them.
TEST_F(HttpClientTest, GetReturnsTheBodyAndSendsTheDefaultHeaders) {
    HttpClient client;
    client.SetDefaultHeader("X-Token", "abc");
    client.SetDefaultHeader("User-Agent", "Desktop x86_64");
    client.SetDefaultHeader("x-token", "replaced");  // same name, other case: replaces
    Answer answer;
    client.Get(server_.Url("/hello"), answer.Callback());
    ASSERT_TRUE(DrainUntil([&] { return answer.Arrived(); }));
    const HttpResponse& r = *answer.response;
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "hi there");
    EXPECT_EQ(r.error, "");
    auto seen = server_.SeenAt("/hello");
    EXPECT_EQ(seen.count, 1);
    EXPECT_EQ(Header(seen.headers, "X-Token"), "replaced");
    // Header shows just the first value, so this count is what proves that the second spelling
    // replaced the first instead of being sent beside it.
    EXPECT_EQ(seen.headers.count("X-Token"), 1u);
    EXPECT_EQ(Header(seen.headers, "User-Agent"), "Desktop x86_64");
}

// A header passed with the request wins over a default of the same name, whatever its case, while
// the other defaults are still sent.
TEST_F(HttpClientTest, PostSendsTheBodyAndTheExtraHeaders) {
    HttpClient client;
    client.SetDefaultHeader("Content-Type", "text/plain");
    client.SetDefaultHeader("Authorization", "hmac id sig");
    Answer answer;
    const std::string body = R"({"event":"Level 1","value":3})";
    client.Post(server_.Url("/echo"), body, answer.Callback(),
                {{"content-type", "application/json"}});
    ASSERT_TRUE(DrainUntil([&] { return answer.Arrived(); }));
    const HttpResponse& r = *answer.response;
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.status, 201);
    EXPECT_EQ(r.body, "got:" + body);
    auto seen = server_.SeenAt("/echo");
    EXPECT_EQ(seen.body, body);
    EXPECT_EQ(Header(seen.headers, "Content-Type"), "application/json");
    EXPECT_EQ(seen.headers.count("Content-Type"), 1u);
    EXPECT_EQ(Header(seen.headers, "Authorization"), "hmac id sig");
    // With an Expect header curl would hold back the body until the server sends an interim answer
    // or a wait runs out.
    EXPECT_EQ(Header(seen.headers, "Expect"), "<absent>");
}

// The body is far larger than one network packet, so it has to go out in several pieces. The
// echoed answer is 200004 bytes with its prefix, and must also fit the default cap on answers.
TEST_F(HttpClientTest, ALargePostBodyArrivesWhole) {
    HttpClient client;
    Answer answer;
    std::string body(200000, 'q');
    // (Without a Content-Type curl sends a form type, which this test server caps at 8 KiB.)
    client.Post(server_.Url("/echo"), body, answer.Callback(),
                {{"Content-Type", "application/octet-stream"}});
    ASSERT_TRUE(DrainUntil([&] { return answer.Arrived(); }));
    EXPECT_TRUE(answer.response->ok) << answer.response->status << " " << answer.response->error;
    EXPECT_EQ(server_.SeenAt("/echo").body.size(), body.size());
}

// An error status is still a complete exchange: the caller gets the status and the server's body,
// with ok false and the status repeated in the error text.
TEST_F(HttpClientTest, A401IsNotOk) {
    HttpClient client;
    Answer answer;
    client.Get(server_.Url("/denied"), answer.Callback());
    ASSERT_TRUE(DrainUntil([&] { return answer.Arrived(); }));
    EXPECT_FALSE(answer.response->ok);
    EXPECT_EQ(answer.response->status, 401);
    EXPECT_EQ(answer.response->error, "HTTP 401");
    EXPECT_EQ(answer.response->body, "denied");
}

// Unfollowed, the 302 itself is the answer and counts as not ok.
TEST_F(HttpClientTest, RedirectsAreNotFollowedByDefault) {
    HttpClient client;
    Answer answer;
    client.Get(server_.Url("/redirect"), answer.Callback());
    ASSERT_TRUE(DrainUntil([&] { return answer.Arrived(); }));
    EXPECT_FALSE(answer.response->ok);
    EXPECT_EQ(answer.response->status, 302);
    EXPECT_EQ(answer.response->error, "HTTP 302");

    // The setting is changed on a client that has already been used and must apply to its next
    // request.
    client.SetFollowRedirects(true);
    Answer followed;
    client.Get(server_.Url("/redirect"), followed.Callback());
    ASSERT_TRUE(DrainUntil([&] { return followed.Arrived(); }));
    EXPECT_TRUE(followed.response->ok) << followed.response->error;
    EXPECT_EQ(followed.response->body, "hi there");
}

// The handler would hold its answer for 10 seconds, so finishing within 5 shows that the client's
// 200 ms limit ended the exchange. The status is 0 because no response line ever arrived.
TEST_F(HttpClientTest, ASlowAnswerTimesOut) {
    HttpClient client;
    client.SetTimeout(200ms);
    Answer answer;
    const auto start = Clock::now();
    client.Get(server_.Url("/slow"), answer.Callback());
    ASSERT_TRUE(DrainUntil([&] { return answer.Arrived(); }));
    EXPECT_LT(Clock::now() - start, 5s);
    EXPECT_FALSE(answer.response->ok);
    EXPECT_EQ(answer.response->status, 0);
    EXPECT_NE(answer.response->error.find("time-out"), std::string::npos) << answer.response->error;
    EXPECT_TRUE(answer.response->body.empty());
}

// The cap has to hold both when the length is announced up front (/big) and when it shows only
// while reading (/big-chunked). An answer over the cap is dropped whole, not cut to 1000 bytes.
TEST_F(HttpClientTest, ABodyOverTheCapIsAnError) {
    HttpClient client;
    client.SetMaxBodyBytes(1000);
    for (const char* path : {"/big", "/big-chunked"}) {
        Answer answer;
        client.Get(server_.Url(path), answer.Callback());
        ASSERT_TRUE(DrainUntil([&] { return answer.Arrived(); })) << path;
        EXPECT_FALSE(answer.response->ok) << path;
        EXPECT_NE(answer.response->error.find("larger than the cap of 1000 bytes"),
                  std::string::npos)
            << path << ": " << answer.response->error;
        EXPECT_TRUE(answer.response->body.empty()) << path;
    }
    // The cap is inclusive: exactly 1000 bytes still pass.
    Answer exact;
    client.Get(server_.Url("/exact"), exact.Callback());
    ASSERT_TRUE(DrainUntil([&] { return exact.Arrived(); }));
    EXPECT_TRUE(exact.response->ok) << exact.response->error;
    EXPECT_EQ(exact.response->body.size(), 1000u);
}

// A failure below HTTP is reported through the same callback, with status 0 and a reason that
// stays on one line.
TEST_F(HttpClientTest, ARefusedConnectionIsAnError) {
    HttpClient client;
    Answer answer;
    client.Get("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/", answer.Callback());
    ASSERT_TRUE(DrainUntil([&] { return answer.Arrived(); }));
    EXPECT_FALSE(answer.response->ok);
    EXPECT_EQ(answer.response->status, 0);
    EXPECT_FALSE(answer.response->error.empty());
    EXPECT_EQ(answer.response->error.find('\n'), std::string::npos);
}

// Bad addresses are reported through the callback as well, so callers have a single error path.
// The file named here exists on Unix-like systems, so the empty body shows that it was not read.
TEST_F(HttpClientTest, OtherSchemesAndBadAddressesAreErrors) {
    HttpClient client;
    Answer file;
    client.Get("file:///etc/passwd", file.Callback());
    Answer garbage;
    client.Get("not a url", garbage.Callback());
    ASSERT_TRUE(DrainUntil([&] { return file.Arrived() && garbage.Arrived(); }));
    EXPECT_FALSE(file.response->ok);
    EXPECT_TRUE(file.response->body.empty());
    EXPECT_FALSE(file.response->error.empty());
    EXPECT_FALSE(garbage.response->ok);
    EXPECT_FALSE(garbage.response->error.empty());
}

TEST_F(HttpClientTest, CompletionsRunOnlyInDrainOnTheDrainingThread) {
    HttpClient client;
    Answer answer;
    client.Get(server_.Url("/hello"), answer.Callback());
    // Give the worker ample time to finish the exchange; without a drain nothing runs.
    const auto deadline = Clock::now() + 5s;
    // The server records the request before it answers, so the further sleep below leaves time for
    // the response to travel back and the completion to be queued.
    while (server_.SeenAt("/hello").count == 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(2ms);
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(answer.Arrived());
    ASSERT_TRUE(DrainUntil([&] { return answer.Arrived(); }));
    EXPECT_EQ(answer.thread, std::this_thread::get_id());
    EXPECT_EQ(answer.calls, 1);
}

// Three requests are made without waiting in between, and their bodies must come back in the same
// order. The vector needs no lock because the callbacks run inside the drain on this thread.
TEST_F(HttpClientTest, RequestsAreAnsweredInOrder) {
    HttpClient client;
    std::vector<std::string> bodies;
    for (const char* path : {"/a", "/b", "/hello"}) {
        client.Get(server_.Url(path), [&](const HttpResponse& r) { bodies.push_back(r.body); });
    }
    ASSERT_TRUE(DrainUntil([&] { return bodies.size() == 3; }));
    EXPECT_EQ(bodies, (std::vector<std::string>{"a", "b", "hi there"}));
}

TEST_F(HttpClientTest, DestroyingTheClientCancelsWithoutCallingBack) {
    int calls = 0;
    auto client = std::make_unique<HttpClient>();
    client->Get(server_.Url("/slow"), [&](const HttpResponse&) { ++calls; });
    client->Get(server_.Url("/hello"), [&](const HttpResponse&) { ++calls; });  // still queued
    // Once /slow has arrived, the first request is certainly in flight and the second is still
    // waiting behind it, so the reset below meets one request of each kind.
    ASSERT_TRUE(server_.WaitForSlowRequest(5s));
    const auto start = Clock::now();
    client.reset();
    EXPECT_LT(Clock::now() - start, 2s) << "the request in flight is cancelled, not waited for";
    // Released only after the timing check: had the destructor waited for the answer, it would
    // have been stuck until the handler's 10 second limit.
    server_.Release();
    // The predicate is never true, so this drains for the full 200 ms and gives a stray callback
    // every chance to show itself.
    DrainUntil([] { return false; }, 200ms);
    EXPECT_EQ(calls, 0);
    // The queued request was discarded before it was sent.
    EXPECT_EQ(server_.SeenAt("/hello").count, 0);
}

// Covers the narrow case where the exchange is over and its completion already sits in the
// main-thread queue when the client is destroyed. The drain must then skip the callback, since its
// owner may be gone too.
TEST_F(HttpClientTest, AnAnswerPostedBeforeTheClientWentIsDropped) {
    int calls = 0;
    auto client = std::make_unique<HttpClient>();
    client->Get(server_.Url("/hello"), [&](const HttpResponse&) { ++calls; });
    const auto deadline = Clock::now() + 5s;
    while (server_.SeenAt("/hello").count == 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(2ms);
    std::this_thread::sleep_for(200ms);  // the completion is queued by now
    client.reset();
    MainThread::Drain();
    EXPECT_EQ(calls, 0);
}

// Destruction must not wait on a worker that has nothing to do.
TEST_F(HttpClientTest, AClientThatNeverSentAnythingIsDestroyedAtOnce) {
    const auto start = Clock::now();
    { HttpClient client; }
    EXPECT_LT(Clock::now() - start, 1s);
}

// Default headers belong to one client, so credentials set on one are not sent by another.
TEST_F(HttpClientTest, TwoClientsKeepTheirOwnDefaultHeaders) {
    HttpClient service;
    HttpClient probe;
    service.SetDefaultHeader("Authorization", "HMAC key sig");
    probe.SetDefaultHeader("X-Probe", "1");
    Answer a, b;
    service.Get(server_.Url("/a"), a.Callback());
    probe.Get(server_.Url("/b"), b.Callback());
    ASSERT_TRUE(DrainUntil([&] { return a.Arrived() && b.Arrived(); }));
    auto seenA = server_.SeenAt("/a");
    auto seenB = server_.SeenAt("/b");
    EXPECT_EQ(Header(seenA.headers, "Authorization"), "HMAC key sig");
    EXPECT_EQ(Header(seenA.headers, "X-Probe"), "<absent>");
    EXPECT_EQ(Header(seenB.headers, "X-Probe"), "1");
    EXPECT_EQ(Header(seenB.headers, "Authorization"), "<absent>");
}

// The defaults are cleared right after the first request is made, possibly before it has been
// sent. That request must still carry the token, and the second one must not.
TEST_F(HttpClientTest, HeadersAreCopiedWhenTheRequestIsMadeAndCanBeCleared) {
    HttpClient client;
    client.SetDefaultHeader("X-Token", "first");
    Answer one;
    client.Get(server_.Url("/a"), one.Callback());
    client.ClearDefaultHeaders();
    Answer two;
    client.Get(server_.Url("/b"), two.Callback());
    ASSERT_TRUE(DrainUntil([&] { return one.Arrived() && two.Arrived(); }));
    EXPECT_EQ(Header(server_.SeenAt("/a").headers, "X-Token"), "first");
    EXPECT_EQ(Header(server_.SeenAt("/b").headers, "X-Token"), "<absent>");
}

TEST_F(HttpClientTest, HeaderValuesNeverReachTheLog) {
    HttpClient client;
    const std::string secret = "HMAC 0123456789abcdef s3cr3t-signature";
    client.SetDefaultHeader("Authorization", secret);
    // The line break would end this header and start another one on the wire. The whole value is
    // refused, so neither name may reach the server.
    client.SetDefaultHeader("X-Injected", "v\r\nX-Evil: 1 " + secret);  // refused
    client.SetDefaultHeader("Bad Name", secret);                        // refused
    Answer ok;
    client.Get(server_.Url("/hello"), ok.Callback());
    Answer refused;
    client.Get("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/", refused.Callback());
    ASSERT_TRUE(DrainUntil([&] { return ok.Arrived() && refused.Arrived(); }));
    auto seen = server_.SeenAt("/hello");
    EXPECT_EQ(Header(seen.headers, "Authorization"), secret);
    EXPECT_EQ(Header(seen.headers, "X-Injected"), "<absent>");
    EXPECT_EQ(Header(seen.headers, "X-Evil"), "<absent>");
    // At least one warning for each of the two refused headers; the failed connection may log
    // more, hence no exact count.
    EXPECT_GE(Log::Count(LogLevel::Warning), 2u);
    for (const auto& e : Log::Entries()) {
        EXPECT_EQ(e.text.find("s3cr3t"), std::string::npos) << e.text;
    }
    EXPECT_EQ(refused.response->error.find("s3cr3t"), std::string::npos);
}

// A scripted run waits between frames while exchanges are in flight: once the wait returns,
// the very next drain delivers every answer, whether it came back, timed out or failed.
TEST_F(HttpClientTest, AfterTheWaitForExchangesInFlightOneDrainDeliversEveryAnswer) {
    // The count covers the whole process, not one client, so it also shows that earlier tests left
    // nothing behind.
    EXPECT_EQ(HttpClient::InFlight(), 0);
    EXPECT_TRUE(HttpClient::WaitWhileInFlight()) << "nothing in flight: returns at once";

    HttpClient client;
    HttpClient impatient;
    impatient.SetTimeout(200ms);
    SilentPort silent;
    Answer held, hello, slow, refused;
    // One request at a time on a client: the held one keeps the other two in flight, however
    // fast or slow the machine is.
    client.Get(server_.Url("/slow"), held.Callback());
    client.Get(server_.Url("/hello"), hello.Callback());
    client.Get("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/", refused.Callback());
    // Checked before the impatient client starts, whose request could end on its own and make the
    // number depend on timing.
    EXPECT_EQ(HttpClient::InFlight(), 3);
    impatient.Get(silent.Url(), slow.Callback());  // never answered: ends at its time-out
    server_.Release();

    ASSERT_TRUE(HttpClient::WaitWhileInFlight());
    EXPECT_EQ(HttpClient::InFlight(), 0);
    // Zero in flight means that the exchanges have ended and their completions are queued, not
    // that callbacks have run.
    EXPECT_FALSE(hello.Arrived()) << "answers still wait for the frame loop's drain";
    MainThread::Drain();
    // A single drain has to be enough, with no polling. That holds only if a completion is queued
    // before its exchange stops being counted.
    ASSERT_TRUE(held.Arrived() && hello.Arrived() && slow.Arrived() && refused.Arrived());
    EXPECT_EQ(held.response->body, "late");
    EXPECT_EQ(hello.response->body, "hi there");
    EXPECT_NE(slow.response->error.find("time-out"), std::string::npos) << slow.response->error;
    EXPECT_FALSE(refused.response->ok);
}

// Answers and the main thread's own posts run in the order they were asked for, whichever
// exchange ends first: a scripted run plays the same on a fast or a slow machine.
TEST_F(HttpClientTest, ADrainRunsAnswersInTheOrderTheirRequestsWereMade) {
    HttpClient slowClient;
    HttpClient quickClient;
    std::vector<std::string> order;
    slowClient.Get(server_.Url("/slow"), [&](const HttpResponse&) { order.push_back("slow"); });
    quickClient.Get(server_.Url("/hello"), [&](const HttpResponse&) { order.push_back("quick"); });
    // Posted last, after both requests, so it must also run last although it is ready at once.
    MainThread::Post([&] { order.push_back("posted"); });
    ASSERT_TRUE(server_.WaitForSlowRequest(10s));
    const auto deadline = Clock::now() + 10s;  // the quick answer comes back first
    while (HttpClient::InFlight() > 1 && Clock::now() < deadline) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(HttpClient::InFlight(), 1);
    server_.Release();
    ASSERT_TRUE(HttpClient::WaitWhileInFlight());
    // The result is the number of entries run: two answers and one post, all in this drain.
    EXPECT_EQ(MainThread::Drain(), 3);
    EXPECT_EQ(order, (std::vector<std::string>{"slow", "quick", "posted"}));
}

TEST_F(HttpClientTest, ExchangesOfADestroyedClientAreNoLongerInFlight) {
    auto client = std::make_unique<HttpClient>();
    client->Get(server_.Url("/slow"), [](const HttpResponse&) {});
    client->Get(server_.Url("/hello"), [](const HttpResponse&) {});  // still queued
    ASSERT_TRUE(server_.WaitForSlowRequest(5s));
    // One exchange is running and one is waiting its turn; both count.
    EXPECT_EQ(HttpClient::InFlight(), 2);
    client.reset();
    EXPECT_EQ(HttpClient::InFlight(), 0);
    // Would block or fail if cancelled exchanges were still counted, and a scripted run would then
    // hang between frames.
    EXPECT_TRUE(HttpClient::WaitWhileInFlight());
}

}  // namespace
}  // namespace eng
