/*
 * Pins down a process-wide clock that can be stopped at a chosen instant, and its conversion to
 * and from ISO 8601 text. Expected instants are built with plain calendar arithmetic, so a parsing
 * error cannot hide in the expectation. The fixed instant is static state that outlives a test
 * body, so a test that sets it must also reset it.
 */
#include "engine/platform/wall_clock.h"

#include <gtest/gtest.h>

#include "engine/platform/text_format.h"

namespace eng {
namespace {

using namespace std::chrono;

// Nothing here rejects a bad day: 30 February would roll over into March.
WallClock::TimePoint Utc(int y, unsigned mo, unsigned d, int h, int mi, int s) {
    return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s};
}

TEST(WallClockTest, AFixedInstantStandsUntilReset) {
    const auto fixed = Utc(2026, 12, 23, 10, 0, 0);
    WallClock::SetFixed(fixed);
    EXPECT_TRUE(WallClock::IsFixed());
    EXPECT_EQ(WallClock::Now(), fixed);
    EXPECT_EQ(WallClock::Now(), fixed) << "a fixed clock does not run";
    // The calendar the game reads dates from follows it.
    EXPECT_EQ(FormatIso8601Utc(NowUtc()), "2026-12-23T10:00:00.000Z");

    WallClock::Reset();  // what the process reset calls
    EXPECT_FALSE(WallClock::IsFixed());
    // Real time moves between calls, so the reading is bracketed by two system clock readings
    // instead of compared for equality.
    const auto before = system_clock::now();
    const auto now = WallClock::Now();
    EXPECT_GE(now, before);
    EXPECT_LE(now, system_clock::now());
}

TEST(WallClockTest, ReadsIso8601Instants) {
    const struct {
        const char* text;
        // The offset is subtracted to reach UTC: 11:30 at +01:30 is 10:00, and 23:30 at -01:00 on
        // 31 December is 00:30 in the next year.
        WallClock::TimePoint expected;
    } cases[] = {
        {"2026-12-23T10:00:00Z", Utc(2026, 12, 23, 10, 0, 0)},
        {"2026-12-23t10:00:00z", Utc(2026, 12, 23, 10, 0, 0)},
        {"2026-12-23T11:30:00+01:30", Utc(2026, 12, 23, 10, 0, 0)},
        {"2026-12-23T05:00:00-05:00", Utc(2026, 12, 23, 10, 0, 0)},
        {"2026-12-31T23:30:00-01:00", Utc(2027, 1, 1, 0, 30, 0)},
        {"2028-02-29T00:00:00Z", Utc(2028, 2, 29, 0, 0, 0)},
        {"1970-01-01T00:00:00Z", WallClock::TimePoint{}},
        {"2026-12-23T10:00:00.25Z", Utc(2026, 12, 23, 10, 0, 0) + milliseconds{250}},
        {"1700-01-01T00:00:00Z", Utc(1700, 1, 1, 0, 0, 0)},
        {"2262-01-01T00:00:00.5Z", Utc(2262, 1, 1, 0, 0, 0) + milliseconds{500}},
    };
    for (const auto& c : cases) {
        const auto parsed = WallClock::ParseIso8601(c.text);
        // Ends the test on a refusal, before the result is dereferenced below.
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text;
    }
}

TEST(WallClockTest, RefusesWhatNamesNoInstant) {
    for (const char* text :
         {"", "2026-12-23", "2026-12-23T10:00:00", "2026-12-23 10:00:00Z", "2026-13-01T00:00:00Z",
          "2026-02-29T00:00:00Z", "2026-04-31T00:00:00Z", "2026-12-23T24:00:00Z",
          "2026-12-23T10:60:00Z", "2026-12-23T10:00:60Z", "2026-12-23T10:00:00.Z",
          "2026-12-23T10:00:00+0100", "2026-12-23T10:00:00Zjunk", "26-12-23T10:00:00Z",
          "2026-1x-23T10:00:00Z", "tomorrow",
          // beyond what the clock can count: years before 1677 or after 2262
          "0226-12-23T11:00:00+01:00", "1677-01-01T00:00:00Z", "9999-12-31T23:59:59Z"}) {
        EXPECT_FALSE(WallClock::ParseIso8601(text)) << text;
    }
}

TEST(WallClockTest, FormatsInUtcAndReadsItsOwnText) {
    // The 900 ms tell truncation from rounding, which would give second 10.
    const auto t = Utc(2026, 3, 5, 7, 8, 9) + milliseconds{900};
    EXPECT_EQ(WallClock::FormatIso8601(t), "2026-03-05T07:08:09Z");
    EXPECT_EQ(WallClock::ParseIso8601(WallClock::FormatIso8601(t)), Utc(2026, 3, 5, 7, 8, 9));
    // One second before the epoch must borrow from the previous day, so the split into days has to
    // round down, not towards zero.
    EXPECT_EQ(WallClock::FormatIso8601(WallClock::TimePoint{} - seconds{1}),
              "1969-12-31T23:59:59Z");
}

}  // namespace
}  // namespace eng
