/*
 * Keeps an optional override instant in front of the system clock and converts instants to and
 * from ISO 8601 text. The override lives in one process-wide slot that setting, clearing and
 * reading the time all go through. Parsing and formatting never touch that slot. Parsing reads
 * date and time at fixed positions, then moves a cursor over the optional fraction and the zone,
 * and builds the instant only once every field has passed its checks.
 */
#include "engine/platform/wall_clock.h"

#include <cstdio>

namespace eng {
namespace {

std::optional<WallClock::TimePoint>& Fixed() {
    static std::optional<WallClock::TimePoint> fixed;
    return fixed;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// `count` decimal digits at `pos`, or -1.
int Digits(std::string_view text, std::size_t pos, std::size_t count) {
    // Running past the end counts as a failed field, so callers may ask for positions the text
    // doesn't reach.
    if (pos + count > text.size()) return -1;
    int v = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (!IsDigit(text[i])) return -1;
        v = v * 10 + (text[i] - '0');
    }
    return v;
}

}  // namespace

WallClock::TimePoint WallClock::Now() {
    if (Fixed()) return *Fixed();
    return std::chrono::system_clock::now();
}

void WallClock::SetFixed(TimePoint instant) { Fixed() = instant; }
void WallClock::ClearFixed() { Fixed().reset(); }
bool WallClock::IsFixed() { return Fixed().has_value(); }

std::optional<WallClock::TimePoint> WallClock::ParseIso8601(std::string_view text) {
    using namespace std::chrono;
    // YYYY-MM-DDTHH:MM:SS
    if (text.size() < 20 || text[4] != '-' || text[7] != '-' ||
        (text[10] != 'T' && text[10] != 't') || text[13] != ':' || text[16] != ':') {
        return std::nullopt;
    }
    const int y = Digits(text, 0, 4), mo = Digits(text, 5, 2), d = Digits(text, 8, 2);
    const int h = Digits(text, 11, 2), mi = Digits(text, 14, 2), s = Digits(text, 17, 2);
    if (y < 0 || mo < 0 || d < 0 || h < 0 || mi < 0 || s < 0) return std::nullopt;
    // A leap second written as 60 is refused.
    if (h > 23 || mi > 59 || s > 59) return std::nullopt;
    const year_month_day date{year{y}, month{static_cast<unsigned>(mo)},
                              day{static_cast<unsigned>(d)}};
    if (!date.ok()) return std::nullopt;

    std::size_t pos = 19;
    nanoseconds fraction{0};
    if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
        ++pos;
        const std::size_t first = pos;
        long long scale = 100000000;  // the first digit is tenths of a second
        while (pos < text.size() && IsDigit(text[pos])) {
            // For ".25" this adds 200,000,000 and then 50,000,000 ns. After nine digits the scale
            // is 0, so further digits are accepted but add nothing.
            fraction += nanoseconds{(text[pos] - '0') * scale};
            scale /= 10;
            ++pos;
        }
        if (pos == first) return std::nullopt;
    }
    minutes offset{0};
    if (pos < text.size() && (text[pos] == 'Z' || text[pos] == 'z')) {
        ++pos;
    } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        const int oh = Digits(text, pos + 1, 2), om = Digits(text, pos + 4, 2);
        // The length test must come first, since it guards the read of the colon.
        if (pos + 6 > text.size() || text[pos + 3] != ':' || oh < 0 || om < 0 || oh > 23 ||
            om > 59) {
            return std::nullopt;
        }
        offset = hours{oh} + minutes{om};
        if (text[pos] == '-') offset = -offset;
        pos += 6;
    } else {
        return std::nullopt;  // a local time without its offset names no instant
    }
    if (pos != text.size()) return std::nullopt;
    // Local time is UTC plus the offset, so the offset is subtracted: 10:00:00+02:00 becomes
    // 08:00:00 UTC.
    const auto local = sys_days{date} + hours{h} + minutes{mi} + seconds{s};
    // In seconds any four-digit year fits; the clock's own 64-bit count of nanoseconds reaches
    // only from 1677 to 2262, and an instant outside would wrap around to another.
    const sys_seconds instant = local - offset;
    // The second trimmed from each end leaves room for the fraction, which is added after the
    // range check.
    constexpr auto earliest =
        time_point_cast<seconds>(system_clock::time_point::min()) + seconds{1};
    constexpr auto latest = time_point_cast<seconds>(system_clock::time_point::max()) - seconds{1};
    if (instant < earliest || instant > latest) return std::nullopt;
    return time_point_cast<system_clock::duration>(instant) +
           duration_cast<system_clock::duration>(fraction);
}

std::string WallClock::FormatIso8601(TimePoint instant) {
    using namespace std::chrono;
    // Floor, unlike a truncating cast, keeps the time of day non-negative before 1970: half a
    // second before the epoch gives 1969-12-31T23:59:59Z.
    const auto secs = floor<seconds>(instant);
    const auto dayStart = floor<days>(secs);
    const year_month_day date{dayStart};
    const hh_mm_ss<seconds> time{secs - dayStart};
    char out[40];
    std::snprintf(out, sizeof out, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return out;
}

}  // namespace eng
