#pragma once
// Culture-independent number and date text shared by the game and the SDK. Whatever the
// device's locale, the decimal separator is "." and the group separator ",".
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// One decimal, rounding the float's exact value half away from zero: 1.0f -> "1.0",
// 1.25f -> "1.3", 0.05f -> "0.1", -1.25f -> "-1.3". A value that rounds to zero is "0.0"
// (no negative zero). NaN -> "NaN", infinities -> "Infinity" / "-Infinity".
std::string FormatFixed1(float value);

// The shortest text that reads back as the same value. Fixed notation unless the decimal
// exponent is below -4 or the number has more integer digits than the type's display
// precision (7 for float, 15 for double) and than its own significant digits; then
// "d.dddE+XX" with at least two exponent digits: 1.2f -> "1.2", 1.0f -> "1",
// 1e-5 -> "1E-05", 0.0001 -> "0.0001", 1e20 -> "1E+20", 1e14 -> "100000000000000".
std::string FormatShortestFloat(float value);
std::string FormatShortestDouble(double value);

// Grouped thousands, no decimals: 1234567 -> "1,234,567", -1000 -> "-1,000".
std::string FormatGrouped(long long value);

// Nearest integer, ties to even: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -0.5 -> -0.
double RoundHalfEven(double value);

// Decimal integer with optional sign; white space around it is allowed, nothing else.
// Out-of-range values give nullopt.
std::optional<long long> ParseInteger(std::string_view text);

// Decimal number: optional sign, digits with an optional "." fraction, optional exponent
// ("e"/"E", optional sign, digits); white space around it is allowed. No thousands
// separators, no "Infinity"/"NaN", no hexadecimal. A value too large for a double gives
// nullopt; one too small for it reads as zero.
std::optional<double> ParseNumber(std::string_view text);

// A calendar instant to the millisecond, either in UTC or in the device's local wall-clock
// time. wallMs counts milliseconds from 1970-01-01 00:00:00 on the value's own clock, so for a
// local value it is the local wall-clock reading, not Unix time.
struct DateTime {
    enum class Kind { Utc, Local };
    std::int64_t wallMs = 0;
    Kind kind = Kind::Utc;

    int Year() const;
    int Month() const;  // 1..12
    int Day() const;    // 1..31
    int Hour() const;
    int Minute() const;
    int Second() const;
    int Millisecond() const;

    // Ordered by wallMs (then kind); values of different kinds are not converted.
    auto operator<=>(const DateTime&) const = default;
};

// Fields out of range (year 1..9999, a real month and day, 0..23:0..59:0..59, 0..999 ms) give
// nullopt.
std::optional<DateTime> MakeDateTime(int year, int month, int day, int hour = 0, int minute = 0,
                                     int second = 0, int millisecond = 0,
                                     DateTime::Kind kind = DateTime::Kind::Utc);

DateTime NowUtc();  // the wall clock (engine/platform/wall_clock.h), fixed or not
DateTime NowLocal();
DateTime ToUtc(const DateTime& value);    // a local value converted with the device's zone
DateTime ToLocal(const DateTime& value);  // a UTC value converted with the device's zone
std::int64_t ToUnixSeconds(const DateTime& value);  // whole seconds, rounded down
DateTime FromUnixSeconds(std::int64_t seconds);     // UTC

// "MM/dd/yyyy HH:mm:ss", e.g. "12/17/2026 17:05:09" (milliseconds are not written).
std::string FormatGeneral(const DateTime& value);
// Reads that form back; one-digit month, day and time fields, a date without time (midnight)
// and a trailing " AM"/" PM" are accepted as well. The kind of the result is given by the
// caller. Anything else gives nullopt.
std::optional<DateTime> ParseGeneral(std::string_view text,
                                     DateTime::Kind kind = DateTime::Kind::Local);

// "yyyy-MM-ddTHH:mm:ss" with an optional fraction and an optional zone ("Z", "+hh:mm",
// "-hh:mm", "+hhmm"); without a zone the time is taken as UTC. A date alone is midnight UTC.
// The result is UTC. Empty text or garbage gives nullopt.
std::optional<DateTime> ParseIso8601Utc(std::string_view text);
// "yyyy-MM-ddTHH:mm:ss.fffZ" of the UTC instant.
std::string FormatIso8601Utc(const DateTime& value);

// Arithmetic on the value's own clock, as a wall-clock calendar does it (no zone change).
DateTime AddDays(const DateTime& value, double days);
DateTime AddSeconds(const DateTime& value, double seconds);
// a - b in seconds, on the values' clocks (the kinds are not converted).
double DifferenceSeconds(const DateTime& a, const DateTime& b);

}  // namespace eng
