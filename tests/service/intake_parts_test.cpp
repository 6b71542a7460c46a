// The two pieces the service's front door decides with, on their own: reading a request head
// off the wire as it arrives, and the book of connections per client address.
#include <gtest/gtest.h>

#include <string>

#include "app/service/ConnectionBook.h"
#include "app/service/RequestHead.h"

namespace service_test {
namespace {

using namespace std::string_literals;
using service::ConnectionBook;
using service::RequestHead;
using State = RequestHead::State;

TEST(RequestHeadTest, AHeadIsCompleteMalformedOrTooLargeAndSaysWhatBodyFollows) {
    struct Case {
        const char* name;
        std::string bytes;
        State state;
        std::size_t size;
        std::optional<std::size_t> contentLength;
        bool chunked;
        bool expectsContinue;
    } cases[] = {
        {"no blank line yet",
         "GET / HTTP/1.1\r\nHost: x\r\n",
         State::Incomplete,
         0,
         {},
         false,
         false},
        {"a whole head and what follows",
         "GET / HTTP/1.1\r\nHost: x\r\n\r\nGET",
         State::Complete,
         27,
         {},
         false,
         false},
        {"a length, in any case, first one counts",
         "POST /p HTTP/1.1\r\ncontent-LENGTH:  12 \r\nContent-Length: 99\r\n\r\n", State::Complete,
         62, 12, false, false},
        {"a length that is no number",
         "POST /p HTTP/1.1\r\nContent-Length: 1e3\r\n\r\n",
         State::Complete,
         41,
         {},
         false,
         false},
        {"chunked",
         "POST /p HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n",
         State::Complete,
         48,
         {},
         true,
         false},
        {"waits for a go-ahead",
         "POST /p HTTP/1.1\r\nExpect: 100-Continue\r\n\r\n",
         State::Complete,
         42,
         {},
         false,
         true},
        {"a bare CR", "GET / HTTP/1.1\r\nX: a\rb\r\n\r\n", State::Malformed, 0, {}, false, false},
        {"a NUL", "GET / HTTP/1.1\r\nX: a\0b\r\n\r\n"s, State::Malformed, 0, {}, false, false},
        {"a bare CR in a line not yet ended is not judged yet",
         "GET / HTTP/1.1\r\nX: a\rb",
         State::Incomplete,
         0,
         {},
         false,
         false},
        {"over the cap without an end",
         "GET / HTTP/1.1\r\nX: " + std::string(100, 'a'),
         State::TooLarge,
         0,
         {},
         false,
         false},
        {"over the cap with its end",
         "GET / HTTP/1.1\r\nX: " + std::string(100, 'a') + "\r\n\r\n",
         State::TooLarge,
         0,
         {},
         false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto head = RequestHead::Scan(c.bytes, 0, 100);
        EXPECT_EQ(head.state, c.state);
        if (c.state == State::Complete) {
            EXPECT_EQ(head.size, c.size);
            EXPECT_EQ(head.contentLength, c.contentLength);
            EXPECT_EQ(head.chunked, c.chunked);
            EXPECT_EQ(head.expectsContinue, c.expectsContinue);
        }
    }
    const auto bad = RequestHead::Scan("POST /v1/tracking?x=1 HTTP/1.1\r\nX: \0\r\n\r\n"s, 0, 100);
    EXPECT_EQ(bad.problem, "the request header holds a NUL byte");
    EXPECT_EQ(bad.method, "POST");
    EXPECT_EQ(bad.target, "/v1/tracking?x=1");
}

// Fed a byte at a time, the scan resumes where it stopped and ends as a scan of all at once.
TEST(RequestHeadTest, AHeadArrivingAByteAtATimeReadsAsTheWhole) {
    for (const std::string& whole : {"POST /p HTTP/1.1\r\nContent-Length: 5\r\nX: y\r\n\r\n"s,
                                     "GET / HTTP/1.1\r\nX: a\0b\r\n\r\n"s}) {
        const auto once = RequestHead::Scan(whole, 0, 1000);
        RequestHead head;
        for (std::size_t n = 1; n <= whole.size() && head.state == State::Incomplete; ++n) {
            head = RequestHead::Scan(std::string_view(whole).substr(0, n), head.resumeAt, 1000);
        }
        EXPECT_EQ(head.state, once.state);
        EXPECT_EQ(head.size, once.size);
        EXPECT_EQ(head.contentLength, once.contentLength);
        EXPECT_EQ(head.problem, once.problem);
    }
}

TEST(ConnectionBookTest, AConnectionOverACapDisplacesTheLongestWaitingOrIsRefused) {
    using Clock = ConnectionBook::Clock;
    const auto t0 = Clock::now();
    auto at = [&](int ms) { return t0 + std::chrono::milliseconds(ms); };

    ConnectionBook book(2, 4);
    EXPECT_TRUE(book.Admit(1, "a", at(0)).admitted);
    EXPECT_TRUE(book.Admit(2, "a", at(1)).admitted);
    // A third from "a": the one waiting longest goes.
    auto third = book.Admit(3, "a", at(2));
    EXPECT_TRUE(third.admitted);
    EXPECT_EQ(third.displaced, 1u);
    // Being served, a connection is never displaced: with both of "a" busy, the next is refused.
    book.SetWaiting(2, false, at(3));
    book.SetWaiting(3, false, at(3));
    auto refused = book.Admit(4, "a", at(4));
    EXPECT_FALSE(refused.admitted);
    EXPECT_FALSE(refused.displaced);
    // Other addresses are counted apart, up to the total.
    EXPECT_TRUE(book.Admit(5, "b", at(5)).admitted);
    EXPECT_TRUE(book.Admit(6, "c", at(6)).admitted);
    auto overTotal = book.Admit(7, "d", at(7));
    EXPECT_TRUE(overTotal.admitted);
    EXPECT_EQ(overTotal.displaced, 5u);  // the longest waiting of any address
    EXPECT_EQ(book.Size(), 4u);
    // Once one of "a" is done, "a" may connect again without displacing anyone.
    book.Remove(2);
    auto again = book.Admit(8, "a", at(8));
    EXPECT_TRUE(again.admitted);
    EXPECT_FALSE(again.displaced);

    ConnectionBook uncapped(0, 0);
    for (ConnectionBook::Id id = 1; id <= 100; ++id) {
        EXPECT_FALSE(uncapped.Admit(id, "a", at(0)).displaced);
    }
}

TEST(ConnectionBookTest, AClientIsCountedByItsAddressAndAnIpv6ClientByItsNetwork) {
    struct Case {
        const char* address;
        const char* key;
    } cases[] = {
        {"203.0.113.7", "203.0.113.7"},
        {"::ffff:203.0.113.7", "203.0.113.7"},
        {"2001:db8:1:2:aaaa::1", "2001:db8:1:2::/64"},
        {"2001:db8:1:2:bbbb::9", "2001:db8:1:2::/64"},
        {"not an address", "not an address"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ConnectionBook::AddressKey(c.address), c.key) << c.address;
    }
}

}  // namespace
}  // namespace service_test
