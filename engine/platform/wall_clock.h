#pragma once
// The calendar time the game sees: the system clock, unless a run fixes it to one instant
// (scenarios, tests) so that dates read by the game (time away, weekly periods, retention
// days) are the same on every run. A fixed clock stands still until it is set again or
// cleared; the process reset clears it.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

class WallClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    static TimePoint Now();
    static void SetFixed(TimePoint instant);
    static void ClearFixed();  // back to the system clock
    static bool IsFixed();
    static void Reset() { ClearFixed(); }

    // "2026-12-23T10:00:00Z": an ISO 8601 date and time of day, seconds optionally with a
    // fraction, ending in "Z" or a "+hh:mm" / "-hh:mm" offset from UTC. Nullopt for anything
    // else, an impossible date (February 30th) included.
    static std::optional<TimePoint> ParseIso8601(std::string_view text);
    // The instant in UTC as "2026-12-23T10:00:00Z" (whole seconds, toward the past).
    static std::string FormatIso8601(TimePoint instant);
};

}  // namespace eng
