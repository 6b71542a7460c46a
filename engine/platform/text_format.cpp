/*
 * Turns numbers and dates into text and back in fixed formats that do not depend on the user's
 * locale. A date is a count of wall-clock milliseconds from 1970-01-01 plus a mark saying whether
 * that clock is UTC or local; calendar fields are worked out from the count on demand. Parsers
 * trim the text, walk it strictly and hand the fields to MakeDateTime, which does the range
 * checks, so refused input comes back as nullopt. Only the conversions between UTC and local time
 * consult the system's time zone.
 */
#include "engine/platform/text_format.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <system_error>

#include "engine/platform/wall_clock.h"

namespace eng {
namespace {

constexpr std::int64_t kMsPerDay = 86400000;

// The range from tab to carriage return also covers line feed, vertical tab and form feed.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Rounds towards minus infinity, where C++ division rounds towards zero. One millisecond before
// 1970 is then day -1 and not day 0. The divisor must not be zero.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and the leap
    // day falls at the very end.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year with 1 March as 0; the months from March on repeat a pattern of 153 days per
    // five months. 1 January gives (153 * 10 + 2) / 5 + 1 - 1 = 306.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years or 146097 days, and 719468 moves day 0 from 1 March of year 0 to
    // 1970-01-01. For that date: era 4, year 369 of the era, day 135080, and 584388 + 135080 -
    // 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

// The inverse of DaysFromCivil, by the same steps backwards: era, year in the era, day of the
// March-based year, then month and day.
Civil CivilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days gathered so far, so that a plain division by 365 finds the year. Day
    // 135080 becomes 134991, which gives year 369.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts from March as 0, so 10 and 11 are January and February, and the line below gives
    // them back to the next calendar year.
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {y + (m <= 2), m, d};
}

// month must be 1 to 12, as it indexes the table; MakeDateTime tests that first. 2000 has a 29
// February, 1900 does not.
int DaysInMonth(int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2) {
        bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? 29 : 28;
    }
    return kDays[month - 1];
}

// In the range 0 to 86399999 for dates before 1970 too: a wallMs of -1 gives 86399999, which is
// 23:59:59.999.
std::int64_t MsOfDay(const DateTime& v) {
    return v.wallMs - FloorDiv(v.wallMs, kMsPerDay) * kMsPerDay;
}

// Shortest round-trip digits of a finite non-zero value: the significant digits and the
// decimal exponent of the first one.
template <typename T>
std::string Shortest(T value, int precision) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // Negative zero lands here as well and loses its sign.
    if (value == 0) return "0";
    char buf[64];
    // Without a precision, to_chars gives the fewest digits that read back as the same T, so a
    // float must not be widened to double before the call.
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
    bool negative = !s.empty() && s.front() == '-';
    if (negative) s.remove_prefix(1);
    std::size_t e = s.find('e');
    std::string digits;
    for (char c : s.substr(0, e)) {
        if (IsDigit(c)) digits.push_back(c);
    }
    int exponent = 0;
    std::string_view exp = s.substr(e + 1);
    // from_chars does not accept a leading plus sign, and to_chars writes one, as in "1.25e+01".
    if (!exp.empty() && exp.front() == '+') exp.remove_prefix(1);
    std::from_chars(exp.data(), exp.data() + exp.size(), exponent);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    const int n = static_cast<int>(digits.size());
    // For 12.5 the digits are "125" and the exponent is 1, so scale is 2 and the point goes after
    // the second digit.
    const int scale = exponent + 1;  // digits before the decimal point
    std::string out = negative ? "-" : "";
    // Plain notation is kept while the whole part has at most precision digits, or no more than
    // there are significant digits. With precision 7, 1234567 stays plain and 10000000 becomes
    // "1E+07". At the small end 0.0001 has scale -3 and stays plain, and 0.00001 becomes "1E-05".
    if (scale > std::max(n, precision) || scale < -3) {
        out += digits[0];
        if (n > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'E';
        out += exponent < 0 ? '-' : '+';
        std::string ed = std::to_string(std::abs(exponent));
        // The exponent has at least two digits.
        if (ed.size() < 2) ed.insert(0, "0");
        out += ed;
    } else if (scale <= 0) {
        out += "0.";
        // -scale zeros follow the point: 0.05 has digits "5" and scale -1, giving "0." + "0" +
        // "5".
        out.append(static_cast<std::size_t>(-scale), '0');
        out += digits;
    } else if (scale >= n) {
        out += digits;
        // Fills a whole number up to its size: 1500 has digits "15" and scale 4, so two zeros are
        // added.
        out.append(static_cast<std::size_t>(scale - n), '0');
    } else {
        out.append(digits, 0, static_cast<std::size_t>(scale));
        out += '.';
        out.append(digits, static_cast<std::size_t>(scale));
    }
    return out;
}

// A minimum width, not a limit: 7 at width 2 gives "07", and 123 stays "123".
std::string Pad(long long v, int width) {
    std::string s = std::to_string(v);
    if (static_cast<int>(s.size()) < width)
        s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
    return s;
}

// A small cursor over text for the date parsers.
struct Cursor {
    // A view, so the parsed text has to outlive the cursor.
    std::string_view s;
    std::size_t i = 0;
    bool AtEnd() const { return i >= s.size(); }
    bool Peek(char c) const { return i < s.size() && s[i] == c; }
    bool Eat(char c) {
        if (!Peek(c)) return false;
        ++i;
        return true;
    }
    // Between minDigits and maxDigits decimal digits.
    bool Number(int minDigits, int maxDigits, int& out) {
        // Stops at maxDigits even if more digits follow, leaving them for the caller's next check.
        // On failure the position stays advanced, which suits callers that drop the whole parse.
        // The largest maxDigits in use is 4, so v cannot overflow.
        int n = 0;
        int v = 0;
        while (n < maxDigits && i < s.size() && IsDigit(s[i])) {
            v = v * 10 + (s[i] - '0');
            ++i;
            ++n;
        }
        out = v;
        return n >= minDigits;
    }
    // Returns the count so that a caller can insist on at least one space.
    int SkipSpaces() {
        int n = 0;
        while (i < s.size() && IsSpace(s[i])) {
            ++i;
            ++n;
        }
        return n;
    }
};

std::tm ToTm(const DateTime& v) {
    std::tm tm{};
    tm.tm_year = v.Year() - 1900;
    tm.tm_mon = v.Month() - 1;
    tm.tm_mday = v.Day();
    tm.tm_hour = v.Hour();
    tm.tm_min = v.Minute();
    tm.tm_sec = v.Second();
    // Lets mktime decide whether daylight saving time applies at that moment.
    tm.tm_isdst = -1;
    return tm;
}

}  // namespace

std::string FormatFixed1(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // A float has 24 significant bits, so value * 10 is exact in a double, and std::round
    // rounds that exact value half away from zero.
    const double tenths = std::round(static_cast<double>(value) * 10.0);
    char buf[64];
    // The sign is dealt with separately. The largest float times ten has 40 digits, which fits the
    // buffer.
    std::snprintf(buf, sizeof buf, "%.0f", std::fabs(tenths));
    std::string digits(buf);
    // Makes sure there is a digit before the point: 0.3 gives 3 tenths, then "03", then "0.3".
    if (digits.size() < 2) digits.insert(0, "0");
    // Decided after rounding, so -0.04 prints as "0.0" and not "-0.0".
    std::string out = tenths < 0 ? "-" : "";
    out.append(digits, 0, digits.size() - 1);
    out += '.';
    out += digits.back();
    return out;
}

std::string FormatShortestFloat(float value) { return Shortest(value, 7); }
std::string FormatShortestDouble(double value) { return Shortest(value, 15); }

std::string FormatGrouped(long long value) {
    // Negating in unsigned arithmetic also works for the smallest long long, whose positive
    // counterpart does not fit in the signed type.
    unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    if (value < 0) out += '-';
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes where the number of digits left is a multiple of three: 1234567 gets them
        // with 6 and 3 left, giving "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

double RoundHalfEven(double value) {
    if (!std::isfinite(value)) return value;
    const double lower = std::floor(value);
    const double diff = value - lower;  // exact for every double
    if (diff < 0.5) return lower == 0 && std::signbit(value) ? -0.0 : lower;
    if (diff > 0.5) return lower + 1.0;
    // Only exact halves get this far, and the even neighbour wins: 2.5 gives 2, 3.5 gives 4, and
    // -2.5, whose floor is -3, gives -2.
    const bool lowerEven = std::fmod(lower, 2.0) == 0.0;
    double r = lowerEven ? lower : lower + 1.0;
    // -0.5 rounds to zero and keeps its sign as -0.0.
    return r == 0 && std::signbit(value) ? -0.0 : r;
}

std::optional<long long> ParseInteger(std::string_view text) {
    std::string_view s = Trim(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Checks every character, so an empty text, a lone sign, a second sign, inner spaces and "1.0"
    // are all refused.
    if (s.empty() || !std::all_of(s.begin(), s.end(), IsDigit)) return std::nullopt;
    unsigned long long magnitude = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), magnitude);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return std::nullopt;
    constexpr unsigned long long kMax =
        static_cast<unsigned long long>(std::numeric_limits<long long>::max());
    if (negative) {
        // The negative side reaches one further than the positive: 9223372036854775808 is valid
        // only with a minus. It is returned as the minimum directly, since casting it to long long
        // and negating would overflow.
        if (magnitude > kMax + 1) return std::nullopt;
        return magnitude == kMax + 1 ? std::numeric_limits<long long>::min()
                                     : -static_cast<long long>(magnitude);
    }
    if (magnitude > kMax) return std::nullopt;
    return static_cast<long long>(magnitude);
}

std::optional<double> ParseNumber(std::string_view text) {
    std::string_view s = Trim(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    const std::size_t start = i;
    std::size_t mantissaDigits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++mantissaDigits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i, ++mantissaDigits;
    }
    // Digits on both sides of the point are counted together, so "5." and ".5" pass and a lone "."
    // does not.
    if (mantissaDigits == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < s.size() && IsDigit(s[i])) ++i, ++expDigits;
        if (expDigits == 0) return std::nullopt;
    }
    // Anything left over is refused, such as the "x10" of "0x10".
    if (i != s.size()) return std::nullopt;
    // from_chars takes no leading "+" and reads "." forms; the grammar above is already checked.
    std::string_view body = s.substr(start);
    double value = 0;
    auto res =
        std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // Too small for a double reads as zero; too large is refused. The decimal exponent of
        // the first significant digit tells which.
        std::size_t e = body.find_first_of("eE");
        std::string_view mantissa = body.substr(0, e);
        long long exponent = 0;
        if (e != std::string_view::npos) {
            std::string_view ex = body.substr(e + 1);
            bool minus = !ex.empty() && ex.front() == '-';
            if (!ex.empty() && (ex.front() == '+' || ex.front() == '-')) ex.remove_prefix(1);
            // Capped so that a very long exponent cannot overflow; 100000 is far beyond the range
            // of a double.
            for (char c : ex) exponent = std::min<long long>(exponent * 10 + (c - '0'), 100000);
            if (minus) exponent = -exponent;
        }
        std::size_t point = mantissa.find('.');
        if (point == std::string_view::npos) point = mantissa.size();
        std::size_t first = mantissa.find_first_of("123456789");
        // A mantissa of zeros is zero whatever its exponent.
        if (first == std::string_view::npos) return negative ? -0.0 : 0.0;
        // The power of ten of the first non-zero digit before the exponent is applied: "123.4"
        // gives 2, "0.004" gives -3.
        const long long lead = first < point ? static_cast<long long>(point - first - 1)
                                             : -static_cast<long long>(first - point);
        // "1e-400" sums to -400 and reads as zero; "1e400" sums to 400 and is refused.
        if (exponent + lead < 0) return negative ? -0.0 : 0.0;
        return std::nullopt;
    }
    if (res.ec != std::errc() || res.ptr != body.data() + body.size()) return std::nullopt;
    return negative ? -value : value;
}

// Each getter works its field out from wallMs again, so the fields cannot get out of step with the
// count.
int DateTime::Year() const {
    return static_cast<int>(CivilFromDays(FloorDiv(wallMs, kMsPerDay)).year);
}
int DateTime::Month() const {
    return static_cast<int>(CivilFromDays(FloorDiv(wallMs, kMsPerDay)).month);
}
int DateTime::Day() const {
    return static_cast<int>(CivilFromDays(FloorDiv(wallMs, kMsPerDay)).day);
}
int DateTime::Hour() const { return static_cast<int>(MsOfDay(*this) / 3600000); }
int DateTime::Minute() const { return static_cast<int>(MsOfDay(*this) / 60000 % 60); }
int DateTime::Second() const { return static_cast<int>(MsOfDay(*this) / 1000 % 60); }
int DateTime::Millisecond() const { return static_cast<int>(MsOfDay(*this) % 1000); }

std::optional<DateTime> MakeDateTime(int year, int month, int day, int hour, int minute, int second,
                                     int millisecond, DateTime::Kind kind) {
    // The order matters: the month is checked before DaysInMonth uses it as an index. A leap
    // second, 60, is refused.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59 || millisecond < 0 || millisecond > 999) {
        return std::nullopt;
    }
    DateTime v;
    v.kind = kind;
    // The LL factor keeps the sum in 64 bits. 1970-01-02 00:00:01 gives 86400000 + 1000 =
    // 86401000.
    v.wallMs =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * kMsPerDay +
        ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond;
    return v;
}

DateTime NowUtc() {
    using namespace std::chrono;
    DateTime v;
    // The wall clock: a scripted run may have fixed it.
    v.wallMs = floor<milliseconds>(WallClock::Now().time_since_epoch()).count();
    return v;
}

DateTime NowLocal() { return ToLocal(NowUtc()); }

DateTime ToLocal(const DateTime& value) {
    // A value already local comes back unchanged, so converting twice does not shift it twice.
    if (value.kind == DateTime::Kind::Local) return value;
    std::time_t t = static_cast<std::time_t>(FloorDiv(value.wallMs, 1000));
    std::tm tm{};
    // If the system cannot convert the time, the wall time is kept and only the kind changes.
    if (!localtime_r(&t, &tm)) return DateTime{value.wallMs, DateTime::Kind::Local};
    DateTime v;
    v.kind = DateTime::Kind::Local;
    // Counts the local calendar fields as if they were a plain date, so the getters show local
    // time without knowing the zone. The milliseconds, which time_t drops, are added back at the
    // end.
    v.wallMs = DaysFromCivil(tm.tm_year + 1900LL, static_cast<unsigned>(tm.tm_mon + 1),
                             static_cast<unsigned>(tm.tm_mday)) *
                   kMsPerDay +
               ((tm.tm_hour * 60LL + tm.tm_min) * 60 + tm.tm_sec) * 1000 +
               (value.wallMs - FloorDiv(value.wallMs, 1000) * 1000);
    return v;
}

DateTime ToUtc(const DateTime& value) {
    if (value.kind == DateTime::Kind::Utc) return value;
    std::tm tm = ToTm(value);
    // Reads the fields by the rules of the system's time zone.
    std::time_t t = std::mktime(&tm);
    DateTime v;
    v.kind = DateTime::Kind::Utc;
    // On failure the wall time is kept as it is and marked as UTC.
    if (t == static_cast<std::time_t>(-1)) {
        v.wallMs = value.wallMs;
        return v;
    }
    v.wallMs = static_cast<std::int64_t>(t) * 1000 + value.Millisecond();
    return v;
}

// A local value is converted first. Flooring puts half a second before 1970 in second -1.
std::int64_t ToUnixSeconds(const DateTime& value) { return FloorDiv(ToUtc(value).wallMs, 1000); }

DateTime FromUnixSeconds(std::int64_t seconds) {
    return DateTime{seconds * 1000, DateTime::Kind::Utc};
}

// Milliseconds and the kind are not written, so a value read back by ParseGeneral has zero
// milliseconds and whatever kind the caller names.
std::string FormatGeneral(const DateTime& v) {
    return Pad(v.Month(), 2) + "/" + Pad(v.Day(), 2) + "/" + Pad(v.Year(), 4) + " " +
           Pad(v.Hour(), 2) + ":" + Pad(v.Minute(), 2) + ":" + Pad(v.Second(), 2);
}

std::optional<DateTime> ParseGeneral(std::string_view text, DateTime::Kind kind) {
    Cursor c{Trim(text)};
    int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
    // Month first. Month and day may have one digit, the year needs exactly four.
    if (!c.Number(1, 2, month) || !c.Eat('/') || !c.Number(1, 2, day) || !c.Eat('/') ||
        !c.Number(4, 4, year)) {
        return std::nullopt;
    }
    // A date alone means midnight.
    if (!c.AtEnd()) {
        if (c.SkipSpaces() == 0) return std::nullopt;
        if (!c.Number(1, 2, hour) || !c.Eat(':') || !c.Number(1, 2, minute)) return std::nullopt;
        // Seconds may be left out, but a second colon must be followed by digits.
        if (c.Eat(':') && !c.Number(1, 2, second)) return std::nullopt;
        c.SkipSpaces();
        if (!c.AtEnd()) {
            std::string_view rest = c.s.substr(c.i);
            bool pm = rest == "PM" || rest == "pm";
            bool am = rest == "AM" || rest == "am";
            if (!pm && !am) return std::nullopt;
            if (hour < 1 || hour > 12) return std::nullopt;
            // 12 AM becomes 0 and 12 PM stays 12, because 12 % 12 is 0; 3 PM becomes 15.
            hour = hour % 12 + (pm ? 12 : 0);
        }
    }
    // Dates that only look right, such as 02/30, are refused here.
    return MakeDateTime(year, month, day, hour, minute, second, 0, kind);
}

std::optional<DateTime> ParseIso8601Utc(std::string_view text) {
    Cursor c{Trim(text)};
    if (c.s.empty()) return std::nullopt;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
    if (!c.Number(4, 4, year) || !c.Eat('-') || !c.Number(2, 2, month) || !c.Eat('-') ||
        !c.Number(2, 2, day)) {
        return std::nullopt;
    }
    std::int64_t offsetMinutes = 0;
    if (!c.AtEnd()) {
        if (!(c.Eat('T') || c.Eat('t') || c.Eat(' '))) return std::nullopt;
        if (!c.Number(2, 2, hour) || !c.Eat(':') || !c.Number(2, 2, minute)) return std::nullopt;
        if (c.Eat(':')) {
            if (!c.Number(2, 2, second)) return std::nullopt;
            if (c.Eat('.') || c.Eat(',')) {
                int digits = 0;
                // The weight of the next digit in milliseconds: ".25" adds 2 * 100 + 5 * 10 = 250.
                int scale = 100;
                while (!c.AtEnd() && IsDigit(c.s[c.i])) {
                    if (digits < 3) ms += (c.s[c.i] - '0') * scale;  // further digits are dropped
                    scale /= 10;
                    ++digits;
                    ++c.i;
                }
                if (digits == 0) return std::nullopt;
            }
        }
        // The empty branch leaves the offset at zero. A text with no zone at all is read as UTC
        // too.
        if (c.Eat('Z') || c.Eat('z')) {
        } else if (c.Peek('+') || c.Peek('-')) {
            const bool negative = c.Peek('-');
            ++c.i;
            int oh = 0, om = 0;
            if (!c.Number(2, 2, oh)) return std::nullopt;
            if (!c.AtEnd()) {
                // The colon is optional, so "+05:30", "+0530" and "+05" are all accepted.
                c.Eat(':');
                if (!c.Number(2, 2, om)) return std::nullopt;
            }
            if (oh > 23 || om > 59) return std::nullopt;
            offsetMinutes = (negative ? -1 : 1) * (oh * 60LL + om);
        }
        if (!c.AtEnd()) return std::nullopt;
    }
    auto v = MakeDateTime(year, month, day, hour, minute, second, ms, DateTime::Kind::Utc);
    if (!v) return std::nullopt;
    // The offset says how far the written clock is ahead of UTC, so it is taken off: 10:00+02:00
    // becomes 08:00. Doing it on the count lets the result cross into another day or year.
    v->wallMs -= offsetMinutes * 60000;
    return v;
}

// Always writes three millisecond digits and the Z, a form ParseIso8601Utc reads back to the same
// millisecond.
std::string FormatIso8601Utc(const DateTime& value) {
    DateTime v = ToUtc(value);
    return Pad(v.Year(), 4) + "-" + Pad(v.Month(), 2) + "-" + Pad(v.Day(), 2) + "T" +
           Pad(v.Hour(), 2) + ":" + Pad(v.Minute(), 2) + ":" + Pad(v.Second(), 2) + "." +
           Pad(v.Millisecond(), 3) + "Z";
}

// A day is a flat 86400 seconds of wall time, so a local value keeps its time of day across a
// daylight saving change.
DateTime AddDays(const DateTime& value, double days) { return AddSeconds(value, days * 86400.0); }

DateTime AddSeconds(const DateTime& value, double seconds) {
    DateTime v = value;
    // Rounds to the nearest millisecond: 1.2346 seconds adds 1235.
    v.wallMs += static_cast<std::int64_t>(std::llround(seconds * 1000.0));
    return v;
}

// Subtracts the wall times as they stand, positive when a is later. The kinds are not reconciled,
// so both values need the same one for the result to be elapsed time.
double DifferenceSeconds(const DateTime& a, const DateTime& b) {
    return static_cast<double>(a.wallMs - b.wallMs) / 1000.0;
}

}  // namespace eng
