// The service under clients that misbehave, over raw loopback sockets: heads the service must
// not pass on (a bare CR, a NUL byte, too long), clients that connect and send slowly or not at
// all, and one address holding many connections. None of them may keep a signed request of
// anybody else waiting, nor reach a handler with a head another reader would split otherwise.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/json.h"
#include "service_fixture.h"
#include "tests/engine/platform/temp_folder.h"
#include "tools/loadtest/LoopbackClient.h"

namespace service_test {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using eng::Json;
using loadtest::LoopbackClient;

constexpr const char* kKey = "T0rusRunTestKey1";

std::string Post(const std::string& session) {
    return R"({"idfa":"0","bundle_id":"com.torusrun.game","session_id":")" + session +
           R"(","os":"Linux","build":"1","metrics":[{"evt":"Win","value":"1","ts":"1"}]})";
}

// A signed post with `extra` header lines as they are.
std::string SignedPost(const LoopbackClient& client, const std::string& body,
                       const std::string& extra = "") {
    return "POST /v1/tracking HTTP/1.1\r\nHost: " + client.Host() + "\r\n" + extra +
           "Authorization: " + loadtest::SignedPost(kKey, body) +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

class HostileClientTest : public ::testing::Test {
protected:
    service::ServiceConfig Config(service::IntakeLimits limits = {}) const {
        auto config = ConfigWith(kKey, Json::array());
        config.limits = limits;
        return config;
    }
    // The answer to raw bytes on a new connection from `source`.
    static std::optional<loadtest::Answer> Exchange(int port, const std::string& bytes,
                                                    const std::string& source = "127.0.0.1") {
        LoopbackClient client(port, source, 5s);
        std::string error;
        if (!client.Send(bytes, &error)) return std::nullopt;
        auto answer = client.Read(&error);
        EXPECT_TRUE(answer) << error;
        return answer;
    }
    eng::test::TempFolder dir_;
};

TEST_F(HostileClientTest, AHeadWithABareCrOrANulByteNeverReachesAHandler) {
    RunningService s(Config(), dir_ / "events.sqlite");
    struct Case {
        const char* name;
        std::string extra;  // header lines before the signature
        std::string target;
        int status;
        const char* reason;
    } cases[] = {
        {"a bare CR in a value", "X-Note: a\rb\r\n", "/v1/tracking", 400,
         "the request header holds a bare CR"},
        {"a bare CR in a name", "X-\rNote: a\r\n", "/v1/tracking", 400,
         "the request header holds a bare CR"},
        {"a line ending in CR CR LF", "X-Note: a\r\r\n", "/v1/tracking", 400,
         "the request header holds a bare CR"},
        {"a NUL in a value", "X-Note: a\0b\r\n"s, "/v1/tracking", 400,
         "the request header holds a NUL byte"},
        {"a NUL in the request line", "", "/v1/tracking\0x"s, 400,
         "the request header holds a NUL byte"},
        {"a head over the cap", "X-Note: " + std::string(20000, 'a') + "\r\n", "/v1/tracking", 431,
         "the request head is over 16384 bytes"},
        {"every line ending in CR LF", "X-Note: a\r\n", "/v1/tracking", 200, ""},
    };
    int stored = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackClient client(s.Port(), "127.0.0.1", 5s);
        const std::string body = Post(c.name);
        std::string request = SignedPost(client, body, c.extra);
        request.replace(5, std::string("/v1/tracking").size(), c.target);
        std::string error;
        ASSERT_TRUE(client.Send(request, &error)) << error;
        const auto answer = client.Read(&error);
        ASSERT_TRUE(answer) << error;
        EXPECT_EQ(answer->status, c.status);
        if (c.status == 200) {
            ++stored;
            continue;
        }
        EXPECT_EQ(answer->body, std::string(c.reason) + "\n");
        EXPECT_TRUE(answer->closes);
    }
    EXPECT_EQ(static_cast<int>(s.Events().All().size()), stored);
    const auto lines = s.LinesWhenAtLeast(std::size(cases));
    for (const char* expected : {"POST /v1/tracking 400 0B the request header holds a bare CR",
                                 "POST /v1/tracking 400 0B the request header holds a NUL byte",
                                 "POST /v1/tracking 431 0B the request head is over"}) {
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(expected) != std::string::npos;
        })) << expected;
    }
}

// One worker, and more silent, half-sent and half-bodied connections than it could ever wait
// out: a signed post is still answered (within the client's patience, far below any time-out).
TEST_F(HostileClientTest, IdleAndHalfSentConnectionsHoldNoWorker) {
    service::IntakeLimits limits;
    limits.workers = 1;
    limits.headTimeout = limits.bodyTimeout = 60s;
    RunningService s(Config(limits), dir_ / "events.sqlite");
    std::vector<LoopbackClient> idle;
    const std::string halfHead = "POST /v1/tracking HTTP/1.1\r\nHost: x\r\nContent-Length: 90\r\n";
    const std::string halfBody = halfHead + "\r\n{\"idfa\":";
    for (int i = 0; i < 30; ++i) {
        idle.emplace_back(s.Port(), "127.0.6." + std::to_string(i + 1), 5s);
        std::string error;
        ASSERT_TRUE(idle.back().Connect(&error)) << error;
        if (i % 3 == 1) idle.back().Send(halfHead, &error);
        if (i % 3 == 2) idle.back().Send(halfBody, &error);
    }
    for (int round = 0; round < 3; ++round) {
        const auto answer = Exchange(
            s.Port(), SignedPost(LoopbackClient(s.Port()), Post("r" + std::to_string(round))));
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
    }
    EXPECT_EQ(s.Events().All().size(), 3u);
}

// Each phase has one deadline for all of it: a client that trickles a byte at a time is cut
// off as surely as one that stops.
TEST_F(HostileClientTest, LateHeadsAndBodiesAreCutOffAtTheirDeadline) {
    service::IntakeLimits limits;
    limits.headTimeout = limits.bodyTimeout = limits.idleTimeout = 300ms;
    RunningService s(Config(limits), dir_ / "events.sqlite");
    struct Case {
        const char* name;
        std::string sent;
        bool trickle;  // then one more header byte every 50 ms
        int status;    // 0: closed without an answer
        const char* reason;
    } cases[] = {
        {"half a head", "POST /v1/tracking HTTP/1.1\r\nHost: x\r\n", false, 408,
         "the request head did not arrive within 300 ms"},
        {"a head trickling in", "POST /v1/tracking HTTP/1.1\r\nX-Slow: ", true, 408,
         "the request head did not arrive within 300 ms"},
        {"half a body", "POST /v1/tracking HTTP/1.1\r\nContent-Length: 50\r\n\r\n{\"a\"", false,
         408, "the request body did not arrive within 300 ms"},
        {"nothing", "", false, 0, ""},
        {"nothing after an answer", "GET /v1/health HTTP/1.1\r\nHost: x\r\n\r\n", false, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackClient client(s.Port(), "127.0.0.1", 5s);
        std::string error;
        ASSERT_TRUE(client.Connect(&error)) << error;
        if (!c.sent.empty()) {
            ASSERT_TRUE(client.Send(c.sent, &error)) << error;
        }
        if (c.sent.rfind("GET", 0) == 0) {
            const auto first = client.Read(&error);
            ASSERT_TRUE(first && first->status == 200) << error;
        }
        std::atomic<bool> answered{false};
        std::thread trickler([&] {
            while (c.trickle && !answered) {
                std::this_thread::sleep_for(50ms);
                if (!answered) client.Send("a", nullptr);
            }
        });
        if (c.status == 0) {
            EXPECT_TRUE(client.ClosedWithin(5s));
        } else {
            const auto answer = client.Read(&error);
            answered = true;
            ASSERT_TRUE(answer) << error;
            EXPECT_EQ(answer->status, c.status);
            EXPECT_EQ(answer->body, std::string(c.reason) + "\n");
        }
        answered = true;
        trickler.join();
    }
}

// Four connections a client address at most: the fifth takes the place of the one that has
// waited longest without a request; other addresses are not touched.
TEST_F(HostileClientTest, AnAddressOverItsCapDisplacesItsLongestWaitingConnection) {
    service::IntakeLimits limits;
    limits.connectionsPerAddress = 4;
    RunningService s(Config(limits), dir_ / "events.sqlite");
    const std::string health = "GET /v1/health HTTP/1.1\r\nHost: x\r\n\r\n";
    auto kept = [&](const std::string& source) {
        // Answered once, then idle and kept alive: waiting since its answer.
        LoopbackClient client(s.Port(), source, 5s);
        std::string error;
        EXPECT_TRUE(client.Send(health, &error)) << error;
        const auto answer = client.Read(&error);
        EXPECT_TRUE(answer && answer->status == 200) << error;
        return client;
    };
    std::vector<LoopbackClient> same;
    for (int i = 0; i < 4; ++i) same.push_back(kept("127.0.7.1"));
    LoopbackClient other = kept("127.0.7.2");

    LoopbackClient fifth = kept("127.0.7.1");
    EXPECT_TRUE(same[0].ClosedWithin(5s)) << "the longest waiting one makes room";
    for (int i = 1; i < 4; ++i) {
        SCOPED_TRACE(i);
        std::string error;
        const auto again = same[i].Request("GET", "/v1/health", {}, "", &error);
        ASSERT_TRUE(again) << error;
        EXPECT_EQ(again->status, 200);
    }
    std::string error;
    const auto untouched = other.Request("GET", "/v1/health", {}, "", &error);
    ASSERT_TRUE(untouched) << error;
    EXPECT_FALSE(untouched->closes);
}

// Requests sent together are answered in order; one whose body the handler did not read ends
// its connection, rather than have the body read as the next request.
TEST_F(HostileClientTest, RequestsSentTogetherAreAnsweredInOrder) {
    RunningService s(Config(), dir_ / "events.sqlite");
    LoopbackClient client(s.Port(), "127.0.0.1", 5s);
    const std::string body = Post("together");
    std::string error;
    ASSERT_TRUE(client.Send("GET /v1/health HTTP/1.1\r\nHost: x\r\n\r\n" +
                                SignedPost(client, body) +
                                "GET /nowhere HTTP/1.1\r\nHost: x\r\n\r\n"
                                "GET /v1/health HTTP/1.1\r\nHost: x\r\nContent-Length: 24\r\n\r\n"
                                "GET /v1/geo HTTP/1.1\r\n\r\n",
                            &error));
    for (int status : {200, 200, 404, 200}) {
        const auto answer = client.Read(&error);
        ASSERT_TRUE(answer) << error;
        EXPECT_EQ(answer->status, status);
    }
    EXPECT_TRUE(client.ClosedWithin(5s));
    EXPECT_EQ(s.Events().All().size(), 1u);
}

}  // namespace
}  // namespace service_test
