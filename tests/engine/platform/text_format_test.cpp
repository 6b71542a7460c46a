/*
 * Checks number and date formatting and parsing, mostly through tables of input and expected
 * result walked by one loop per table. The parsers answer bad text with an empty optional, so
 * refused rows expect nullopt. Where a formatter has a matching parser, some values are also
 * written and read back. Dates carry a kind, UTC or local, next to their wall time; the Utc helper
 * builds most of the expected ones. The fixture near the end sets the TZ variable, which makes the
 * local conversions independent of the machine's own zone.
 */
#include "engine/platform/text_format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <ostream>

namespace eng {

// GoogleTest finds this through the namespace of its argument, so it has to stay in eng and
// outside the unnamed namespace below. The wall time is relabelled as UTC before formatting
// because FormatIso8601Utc converts a local value first. A failing local 07:00 therefore prints as
// 07:00 with "(local)" behind it, not as the converted hour.
void PrintTo(const DateTime& v, std::ostream* os) {
    *os << FormatIso8601Utc(DateTime{v.wallMs, DateTime::Kind::Utc})
        << (v.kind == DateTime::Kind::Utc ? " (UTC)" : " (local)");
}

namespace {

// What gets rounded is the binary value the float really holds, not the decimal in the source:
// 9.95f is stored just below 9.95 and gives 9.9. Only a true tie such as 0.25f needs the
// away-from-zero rule. A negative that rounds to zero drops its sign, so -0.04f gives 0.0 while
// -0.05f still gives -0.1.
TEST(TextFormatTest, FormatFixed1RoundsTheExactValueHalfAwayFromZero) {
    const std::pair<float, const char*> cases[] = {
        {1.0f, "1.0"},
        {1.25f, "1.3"},  // exact tie: away from zero
        {-1.25f, "-1.3"},
        {0.25f, "0.3"},
        {0.75f, "0.8"},
        {1.5f, "1.5"},
        {0.05f, "0.1"},  // 0.0500000007...
        {0.15f, "0.2"},  // 0.1500000059...
        {0.45f, "0.4"},  // 0.4499999880...
        {2.35f, "2.3"},  // 2.3499999046...
        {2.45f, "2.5"},  // 2.4500000476...
        {1.05f, "1.0"},  // 1.0499999523...
        {9.95f, "9.9"},
        {99.95f, "99.9"},
        {0.0f, "0.0"},
        {-0.0f, "0.0"},
        {-0.04f, "0.0"},
        {-0.05f, "-0.1"},
        {123456.789f, "123456.8"},
        {16777216.0f, "16777216.0"},
        {FLT_MAX, "340282346638528859811704183484516925440.0"},
        {1e-30f, "0.0"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(FormatFixed1(value), expected) << value;
    // Non-finite values come out as words, and ParseNumber refuses those words, so they do not
    // survive a round trip.
    EXPECT_EQ(FormatFixed1(std::numeric_limits<float>::quiet_NaN()), "NaN");
    EXPECT_EQ(FormatFixed1(std::numeric_limits<float>::infinity()), "Infinity");
    EXPECT_EQ(FormatFixed1(-std::numeric_limits<float>::infinity()), "-Infinity");
}

// The text holds the fewest digits that still identify the float, which is eight for a third. Size
// alone does not choose exponent form: 1e7f becomes 1E+07, but 16777216.0f is larger and stays
// plain because all eight of its digits are significant. The exponent has a sign and at least two
// digits.
TEST(TextFormatTest, FormatShortestFloat) {
    const std::pair<float, const char*> cases[] = {
        {1.2f, "1.2"},
        {1.0f, "1"},
        {0.1f, "0.1"},
        {-2.5f, "-2.5"},
        {100.0f, "100"},
        {1.0f / 3.0f, "0.33333334"},
        {1234567.0f, "1234567"},
        {16777216.0f, "16777216"},
        {1e7f, "1E+07"},
        {0.0001f, "0.0001"},
        {1e-5f, "1E-05"},
        {1.5e-5f, "1.5E-05"},
        {FLT_MAX, "3.4028235E+38"},
        {FLT_MIN, "1.1754944E-38"},
        {0.0f, "0"},
        {-0.0f, "0"},
        {2.15f, "2.15"},
        {0.075f, "0.075"},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(FormatShortestFloat(value), expected) << expected;
        // Both zeros are written as 0, so the sign of -0.0f is lost and an identical float cannot
        // be promised for them.
        if (std::string_view(expected) != "0") {
            // Reads back as the very same float.
            auto back = ParseNumber(FormatShortestFloat(value));
            ASSERT_TRUE(back.has_value()) << expected;
            // ParseNumber gives a double, and the double nearest to 0.1 differs from 0.1f. Only
            // after narrowing do the two agree.
            EXPECT_EQ(static_cast<float>(*back), value) << expected;
        }
    }
    EXPECT_EQ(FormatShortestFloat(std::numeric_limits<float>::quiet_NaN()), "NaN");
    EXPECT_EQ(FormatShortestFloat(-std::numeric_limits<float>::infinity()), "-Infinity");
}

// Same rules as for floats, with the switch to exponent form further out: 1e14 is plain and 1e15
// is not, yet 1234567890123456 stays plain since its sixteen digits all count. With seventeen
// digits before the point the exponent form returns. 0.1 + 0.2 needs seventeen digits to stay
// distinct from 0.3.
TEST(TextFormatTest, FormatShortestDouble) {
    const std::pair<double, const char*> cases[] = {
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {60.0, "60"},
        {12345.678, "12345.678"},
        {-1.5, "-1.5"},
        {1e14, "100000000000000"},
        {1e15, "1E+15"},
        {1234567890123456.0, "1234567890123456"},
        {9007199254740992.0, "9007199254740992"},
        {123456789012345680.0, "1.2345678901234568E+17"},
        {1e20, "1E+20"},
        {-1e20, "-1E+20"},
        {1e100, "1E+100"},
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {1e-5, "1E-05"},
        {1.5e-5, "1.5E-05"},
        {5e-324, "5E-324"},
        {DBL_MAX, "1.7976931348623157E+308"},
        {0.0, "0"},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(FormatShortestDouble(value), expected) << expected;
        if (value != 0) {
            // The optional is compared with the value directly; an empty one is unequal to any
            // number, so a refused text fails here without a separate check.
            EXPECT_EQ(ParseNumber(FormatShortestDouble(value)), value) << expected;
        }
    }
    EXPECT_EQ(FormatShortestDouble(std::numeric_limits<double>::infinity()), "Infinity");
}

// The sign does not count towards a group of three, so -999 gets no comma. LLONG_MIN is listed
// because its magnitude does not fit in a long long, and code that negates first would overflow.
TEST(TextFormatTest, FormatGrouped) {
    const std::pair<long long, const char*> cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {100000, "100,000"},
        {1234567, "1,234,567"},
        {-999, "-999"},
        {-1000, "-1,000"},
        {-1234567, "-1,234,567"},
        {LLONG_MAX, "9,223,372,036,854,775,807"},
        {LLONG_MIN, "-9,223,372,036,854,775,808"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(FormatGrouped(value), expected);
}

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Two rows rule out the shortcut of
// adding 0.5 and taking the floor. For 0.49999999999999994 that sum rounds up to 1.0, and for
// 4503599627370497, already whole, the sum lands on the next even number. The -0.5 row accepts
// either zero, since they compare equal.
TEST(TextFormatTest, RoundHalfEven) {
    const std::pair<double, double> cases[] = {
        {0.5, 0.0},       {1.5, 2.0},
        {2.5, 2.0},       {3.5, 4.0},
        {-0.5, 0.0},      {-1.5, -2.0},
        {-2.5, -2.0},     {2.4999, 2.0},
        {2.5000001, 3.0}, {0.49999999999999994, 0.0},
        {7.0, 7.0},       {-7.2, -7.0},
        {1e300, 1e300},   {4503599627370497.0, 4503599627370497.0},
        {14.5, 14.0},     {15.5, 16.0},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(RoundHalfEven(value), expected) << value;
    EXPECT_TRUE(std::isinf(RoundHalfEven(std::numeric_limits<double>::infinity())));
    // NaN is unequal even to itself, so it cannot be a row in the table.
    EXPECT_TRUE(std::isnan(RoundHalfEven(std::numeric_limits<double>::quiet_NaN())));
}

// Whitespace around the number and one sign directly before the digits are accepted, and the rest
// of the text must be decimal digits. A value one past either limit of long long is refused, not
// clamped. Leading zeros do not mean octal: 007 is 7.
TEST(TextFormatTest, ParseInteger) {
    const std::pair<const char*, std::optional<long long>> cases[] = {
        {"42", 42},
        {" -7 ", -7},
        {"+3", 3},
        {"\t12\r\n", 12},
        {"007", 7},
        {"-0", 0},
        {"9223372036854775807", LLONG_MAX},
        {"-9223372036854775808", LLONG_MIN},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"- 1", std::nullopt},
        {"1.0", std::nullopt},
        {"1e3", std::nullopt},
        {"1 2", std::nullopt},
        {"0x10", std::nullopt},
        {"1,000", std::nullopt},
        {"12abc", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ParseInteger(text), expected) << '"' << text << '"';
}

// Overflow and underflow differ: 1e400 is refused, while 1e-400 becomes zero. The range applies to
// the whole value and not to the exponent alone, so 0.001e309 is a valid 1e306 and 1000e-326 is
// the tiny but nonzero 1e-323. Digits are needed on at least one side of the point, and after an
// e.
TEST(TextFormatTest, ParseNumber) {
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"1.5", 1.5},
        {" -2.25 ", -2.25},
        {"+3", 3.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"1e3", 1000.0},
        {"1E-2", 0.01},
        {"-1.5e+2", -150.0},
        {"0.1", 0.1},
        {"00012", 12.0},
        {"1,5", std::nullopt},
        {"", std::nullopt},
        {".", std::nullopt},
        {"e5", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"Infinity", std::nullopt},
        {"NaN", std::nullopt},
        {"inf", std::nullopt},
        {"0x1p3", std::nullopt},
        {"1e400", std::nullopt},
        {"-1e400", std::nullopt},
        {"0.001e309", 1e306},
        {"1e-400", 0.0},
        {"-1e-400", 0.0},
        {"1000e-326", 1e-323},
        {"1000e-330", 0.0},
        {"4.9e-324", 4.9e-324},
        {"1.2.3", std::nullopt},
        {"- 1", std::nullopt},
        {"1_000", std::nullopt},
        {"1 000", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ParseNumber(text), expected) << '"' << text << '"';
    EXPECT_EQ(ParseNumber("-0"), 0.0);
    // Negative zero equals zero, so the comparison above cannot see whether the sign was kept.
    EXPECT_TRUE(std::signbit(*ParseNumber("-0")));
}

// value() throws if the fields form no real date, so a mistyped expectation fails the test instead
// of quietly becoming an empty optional that matches a refusal.
DateTime Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return MakeDateTime(y, mo, d, h, mi, s, ms, DateTime::Kind::Utc).value();
}

// Tries each field at or just past its limit. February 29 follows the full Gregorian rule: 1900 is
// divisible by 100 but not by 400 and has none, while 2000 has one. Years run from 1 to 9999, and
// second 60 is refused, so leap seconds cannot be expressed.
TEST(TextFormatTest, MakeDateTimeChecksItsFields) {
    auto v = MakeDateTime(2024, 2, 29, 23, 59, 59, 999);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->Year(), 2024);
    EXPECT_EQ(v->Month(), 2);
    EXPECT_EQ(v->Day(), 29);
    EXPECT_EQ(v->Hour(), 23);
    EXPECT_EQ(v->Minute(), 59);
    EXPECT_EQ(v->Second(), 59);
    EXPECT_EQ(v->Millisecond(), 999);
    EXPECT_FALSE(MakeDateTime(2023, 2, 29).has_value());
    EXPECT_FALSE(MakeDateTime(1900, 2, 29).has_value());
    EXPECT_TRUE(MakeDateTime(2000, 2, 29).has_value());
    EXPECT_FALSE(MakeDateTime(2023, 4, 31).has_value());
    EXPECT_FALSE(MakeDateTime(2023, 0, 1).has_value());
    EXPECT_FALSE(MakeDateTime(2023, 13, 1).has_value());
    EXPECT_FALSE(MakeDateTime(0, 1, 1).has_value());
    EXPECT_FALSE(MakeDateTime(10000, 1, 1).has_value());
    EXPECT_FALSE(MakeDateTime(2023, 1, 1, 24).has_value());
    EXPECT_FALSE(MakeDateTime(2023, 1, 1, 0, 60).has_value());
    EXPECT_FALSE(MakeDateTime(2023, 1, 1, 0, 0, 60).has_value());
    EXPECT_FALSE(MakeDateTime(2023, 1, 1, 0, 0, 0, 1000).has_value());
}

TEST(TextFormatTest, UnixSeconds) {
    EXPECT_EQ(ToUnixSeconds(Utc(1970, 1, 1)), 0);
    EXPECT_EQ(ToUnixSeconds(Utc(2022, 10, 13, 14, 19, 47)), 1665670787);
    EXPECT_EQ(ToUnixSeconds(Utc(2022, 10, 13, 14, 19, 47, 999)), 1665670787);
    EXPECT_EQ(ToUnixSeconds(Utc(9999, 12, 31, 23, 59, 59)), 253402300799);
    // Rounding goes down, not towards zero: half a second before the epoch is -0.5 and gives -1.
    // Plain integer division of the milliseconds would give 0.
    EXPECT_EQ(ToUnixSeconds(Utc(1969, 12, 31, 23, 59, 59, 500)), -1);
    EXPECT_EQ(FromUnixSeconds(1797527109), Utc(2026, 12, 17, 17, 5, 9));
    EXPECT_EQ(FromUnixSeconds(-1), Utc(1969, 12, 31, 23, 59, 59));
    EXPECT_EQ(FromUnixSeconds(0).kind, DateTime::Kind::Utc);
    // 951782400 is 11016 whole days of 86400 seconds: 10957 up to the start of 2000, then 31 for
    // January and 28 into February.
    EXPECT_EQ(FromUnixSeconds(951782400), Utc(2000, 2, 29));
}

TEST(TextFormatTest, FormatAndParseGeneral) {
    // Milliseconds are cut off, not rounded, so 9.750 seconds prints as 09. The month comes first.
    EXPECT_EQ(FormatGeneral(Utc(2026, 12, 17, 17, 5, 9, 750)), "12/17/2026 17:05:09");
    EXPECT_EQ(FormatGeneral(Utc(1, 1, 1)), "01/01/0001 00:00:00");
    EXPECT_EQ(FormatGeneral(Utc(999, 3, 4, 5, 6, 7)), "03/04/0999 05:06:07");

    struct Case {
        const char* text;
        std::optional<DateTime> expected;
    };
    // Unlike Utc, this passes the optional on unopened to fit the table, so a mistyped date here
    // would turn into an expected refusal.
    auto local = [](int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
        return MakeDateTime(y, mo, d, h, mi, s, 0, DateTime::Kind::Local);
    };
    // On the 12-hour clock, 12 AM is hour 0, 12 PM stays 12 and 3 PM is 15, while 13 PM is
    // refused. The seconds or the whole time may be left out and count as zero. A two-digit year,
    // a fraction of a second or trailing words make the text invalid.
    const Case cases[] = {
        {"12/17/2026 17:05:09", local(2026, 12, 17, 17, 5, 9)},
        {"  12/17/2026 17:05:09 ", local(2026, 12, 17, 17, 5, 9)},
        {"1/2/2023 3:04:05", local(2023, 1, 2, 3, 4, 5)},
        {"1/2/2023 3:04:05 PM", local(2023, 1, 2, 15, 4, 5)},
        {"12/31/2023 12:00:00 AM", local(2023, 12, 31, 0, 0, 0)},
        {"12/31/2023 12:30:00 PM", local(2023, 12, 31, 12, 30, 0)},
        {"1/2/2023 17:05", local(2023, 1, 2, 17, 5, 0)},
        {"1/2/2023", local(2023, 1, 2)},
        {"02/29/2024 00:00:00", local(2024, 2, 29)},
        {"", std::nullopt},
        {"garbage", std::nullopt},
        {"13/01/2023 00:00:00", std::nullopt},
        {"02/30/2023 00:00:00", std::nullopt},
        {"02/29/2023 00:00:00", std::nullopt},
        {"2023-01-02", std::nullopt},
        {"12/17/26 17:05:09", std::nullopt},
        {"12/17/2026 25:00:00", std::nullopt},
        {"12/17/2026 17:60:00", std::nullopt},
        {"12/17/2026 17:05:09 XM", std::nullopt},
        {"12/17/2026 13:00:00 PM", std::nullopt},
        {"12/17/2026T17:05:09", std::nullopt},
        {"12/17/2026 17:05:09.123", std::nullopt},
        {"12/17/2026 17:05:09 extra", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseGeneral(c.text), c.expected) << '"' << c.text << '"';

    auto utc = ParseGeneral("12/17/2026 17:05:09", DateTime::Kind::Utc);
    ASSERT_TRUE(utc.has_value());
    EXPECT_EQ(*utc, Utc(2026, 12, 17, 17, 5, 9));
    // Written and read back: the same second.
    const DateTime now = NowUtc();
    // The general form has no milliseconds, so only whole seconds can be compared after the trip.
    auto back = ParseGeneral(FormatGeneral(now), DateTime::Kind::Utc);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(ToUnixSeconds(*back), ToUnixSeconds(now));
}

// The offset is subtracted to reach UTC: 16:19:47+02:00 is 14:19:47, and 00:30 at +01 falls on the
// previous day. Text without a zone is taken as UTC, and a date alone means its midnight. Fraction
// digits count by place, so .5 is 500 milliseconds. Date fields need their full width, hence the
// refusal of month 1 written with one digit.
TEST(TextFormatTest, ParseIso8601Utc) {
    struct Case {
        const char* text;
        std::optional<DateTime> expected;
    };
    const Case cases[] = {
        {"2022-10-13T14:19:47.000Z", Utc(2022, 10, 13, 14, 19, 47)},
        {"2022-10-13T14:19:47Z", Utc(2022, 10, 13, 14, 19, 47)},
        {"2022-10-13T14:19:47", Utc(2022, 10, 13, 14, 19, 47)},
        {"2022-10-13T14:19:47.5Z", Utc(2022, 10, 13, 14, 19, 47, 500)},
        {"2022-10-13T14:19:47.123456Z", Utc(2022, 10, 13, 14, 19, 47, 123)},
        {"2022-10-13T16:19:47+02:00", Utc(2022, 10, 13, 14, 19, 47)},
        {"2022-10-13T10:19:47.250-0400", Utc(2022, 10, 13, 14, 19, 47, 250)},
        {"2022-10-14T00:30:00+01", Utc(2022, 10, 13, 23, 30, 0)},
        {"2022-10-13t14:19:47z", Utc(2022, 10, 13, 14, 19, 47)},
        {"2022-10-13 14:19:47", Utc(2022, 10, 13, 14, 19, 47)},
        {"2022-10-13T14:19Z", Utc(2022, 10, 13, 14, 19, 0)},
        {"2022-10-13", Utc(2022, 10, 13)},
        {" 2022-10-13T14:19:47Z ", Utc(2022, 10, 13, 14, 19, 47)},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"garbage", std::nullopt},
        {"2022-13-01T00:00:00Z", std::nullopt},
        {"2022-02-30T00:00:00Z", std::nullopt},
        {"2022-10-13T24:00:00Z", std::nullopt},
        {"2022-10-13T14:19:47.Z", std::nullopt},
        {"2022-10-13T14:19:47ZZ", std::nullopt},
        {"2022-10-13T14:19:47+25:00", std::nullopt},
        {"2022/10/13", std::nullopt},
        {"22-10-13T14:19:47Z", std::nullopt},
        {"2022-10-13T", std::nullopt},
        {"2022-1-13T14:19:47Z", std::nullopt},
        {"12/17/2026 17:05:09", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseIso8601Utc(c.text), c.expected) << '"' << c.text << '"';
    // The padding to three digits matters: 5 milliseconds written as .5 would read back as 500.
    EXPECT_EQ(FormatIso8601Utc(Utc(2022, 10, 13, 14, 19, 47, 5)), "2022-10-13T14:19:47.005Z");
    EXPECT_EQ(ParseIso8601Utc(FormatIso8601Utc(Utc(2001, 2, 3, 4, 5, 6, 789))),
              Utc(2001, 2, 3, 4, 5, 6, 789));
}

// Days and seconds may be fractional or negative. From February 28, the 59th day of the year,
// going back 59 days reaches December 31 of the year before. The fractions used are exact in
// binary, which allows comparing the doubles for equality.
TEST(TextFormatTest, ArithmeticAndDifferences) {
    const DateTime t = Utc(2024, 2, 28, 12, 0, 0);
    EXPECT_EQ(AddDays(t, 1), Utc(2024, 2, 29, 12));
    EXPECT_EQ(AddDays(t, 2), Utc(2024, 3, 1, 12));
    EXPECT_EQ(AddDays(t, 0.5), Utc(2024, 2, 29, 0));
    EXPECT_EQ(AddDays(t, -59), Utc(2023, 12, 31, 12));
    EXPECT_EQ(AddDays(t, 7).kind, DateTime::Kind::Utc);
    EXPECT_EQ(AddSeconds(t, 1.25), Utc(2024, 2, 28, 12, 0, 1, 250));
    EXPECT_EQ(DifferenceSeconds(AddDays(t, 1), t), 86400.0);
    // The result is the first argument minus the second, so an earlier first argument gives a
    // negative number.
    EXPECT_EQ(DifferenceSeconds(t, AddSeconds(t, 90.5)), -90.5);
    EXPECT_LT(t, AddSeconds(t, 0.001));
}

// TZ belongs to the whole process, so it is put back after each test; otherwise later tests in the
// same run would see Eastern time.
class TimeZoneTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        // The text is copied because setenv may invalidate the pointer from getenv. The optional
        // keeps an unset variable apart from one set to an empty string, so TearDown can restore
        // either state.
        saved_ = tz ? std::optional<std::string>(tz) : std::nullopt;
        // A POSIX rule needs no zone database: US Eastern, DST from March to November.
        setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
        // Makes the C library reread TZ now, as not every conversion function is required to do so
        // itself.
        tzset();
    }
    void TearDown() override {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    std::optional<std::string> saved_;
};

// Two dates cover both halves of the rule: noon UTC is 07:00 in January, five hours behind, and
// 08:00 in July, four hours behind. A fixed offset would fail one of them.
TEST_F(TimeZoneTest, LocalAndUtcConvert) {
    const DateTime winter = Utc(2026, 1, 15, 12, 0, 0, 250);
    const DateTime localWinter = ToLocal(winter);
    EXPECT_EQ(localWinter.kind, DateTime::Kind::Local);
    EXPECT_EQ(FormatGeneral(localWinter), "01/15/2026 07:00:00");
    EXPECT_EQ(localWinter.Millisecond(), 250);
    EXPECT_EQ(ToUtc(localWinter), winter);
    // A local value is converted before counting, so both kinds of the same instant give the same
    // number.
    EXPECT_EQ(ToUnixSeconds(localWinter), ToUnixSeconds(winter));

    const DateTime summer = Utc(2026, 7, 15, 12, 0, 0);
    EXPECT_EQ(FormatGeneral(ToLocal(summer)), "07/15/2026 08:00:00");
    EXPECT_EQ(ToUtc(ToLocal(summer)), summer);
    EXPECT_EQ(FormatIso8601Utc(ToLocal(summer)), "2026-07-15T12:00:00.000Z");

    // The kind decides whether to convert, so a second call must not shift the time by another
    // five hours.
    EXPECT_EQ(ToLocal(localWinter), localWinter);  // already local
    EXPECT_EQ(ToUtc(winter), winter);              // already UTC

    const DateTime nowLocal = NowLocal();
    const DateTime nowUtc = NowUtc();
    EXPECT_EQ(nowLocal.kind, DateTime::Kind::Local);
    // The clocks are read one after another, so the check allows five seconds for a slow machine
    // while still catching a wrong hour offset.
    EXPECT_NEAR(DifferenceSeconds(ToUtc(nowLocal), nowUtc), 0.0, 5.0);
    EXPECT_NEAR(static_cast<double>(ToUnixSeconds(nowUtc)), static_cast<double>(std::time(nullptr)),
                5.0);
}

}  // namespace
}  // namespace eng
