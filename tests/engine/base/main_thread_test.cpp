// Work handed to the main thread runs at the frame's drain in the order the main thread asked
// for it, not in the order other threads finished it.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/main_thread.h"

namespace {

using eng::MainThread;

class MainThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainThread::Clear();
        eng::Log::Clear();
    }
    void TearDown() override { MainThread::Clear(); }
};

TEST_F(MainThreadTest, WorkFinishedElsewhereRunsAtThePlaceItTookWhenItBegan) {
    std::vector<std::string> order;
    const MainThread::Place first = MainThread::Reserve();   // begun, finished last
    MainThread::Post([&] { order.push_back("posted"); });    // the main thread's own
    const MainThread::Place second = MainThread::Reserve();  // begun, finished first
    std::thread([&] {
        MainThread::Post(second, [&] { order.push_back("second"); });
        MainThread::Post([&] { order.push_back("unreserved"); });  // after all of the above
        MainThread::Post(first, [&] { order.push_back("first"); });
    }).join();
    EXPECT_EQ(MainThread::Drain(), 4);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "posted", "second", "unreserved"}));
    EXPECT_EQ(MainThread::Drain(), 0);
}

// A frame drains only the work begun before it; what was begun since waits for the next
// drain, still ahead of what is begun after it.
TEST_F(MainThreadTest, ADrainTakesOnlyTheWorkBegunBeforeItsMark) {
    std::vector<std::string> order;
    const MainThread::Place before = MainThread::Reserve();
    const MainThread::Place mark = MainThread::Next();
    const MainThread::Place since = MainThread::Reserve();
    std::thread([&] {
        MainThread::Post(since, [&] { order.push_back("since"); });
        MainThread::Post(before, [&] { order.push_back("before"); });
    }).join();
    MainThread::Post([&] { order.push_back("posted"); });
    EXPECT_EQ(MainThread::Drain(mark), 2);
    EXPECT_EQ(order, (std::vector<std::string>{"before", "posted"}));
    const MainThread::Place later = MainThread::Reserve();
    MainThread::Post(later, [&] { order.push_back("later"); });
    EXPECT_EQ(MainThread::Drain(MainThread::Next()), 2);
    EXPECT_EQ(order, (std::vector<std::string>{"before", "posted", "since", "later"}));
}

TEST_F(MainThreadTest, WorkPostedWhileDrainingWaitsForTheNextDrainAndAThrowDoesNotStopIt) {
    std::vector<std::string> order;
    MainThread::Post([&] {
        order.push_back("outer");
        MainThread::Post([&] { order.push_back("inner"); });
    });
    MainThread::Post([] { throw std::runtime_error("boom"); });
    MainThread::Post([&] { order.push_back("after"); });
    EXPECT_EQ(MainThread::Drain(), 3);
    EXPECT_EQ(order, (std::vector<std::string>{"outer", "after"}));
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error), 1u);
    EXPECT_EQ(MainThread::Drain(), 1);
    EXPECT_EQ(order.back(), "inner");
}

}  // namespace
