/*
 * Turns raw 32-bit generator draws into bounded integers and floats. Results follow from the seed
 * and the order of calls, and an integer range may use more than one draw.
 */
#include "engine/core/random.h"

#include <limits>

namespace eng {

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // Widened first because the difference can overflow int: from -2147483648 to 2147483647 it is
    // 4294967295.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
    // Rejection sampling keeps every value equally likely.
    const std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % span);
    // For a span of 10 the limit is 4294967290, so the top six draws are retried; keeping them
    // would favour 0 to 5.
    std::uint64_t draw = gen_();
    while (draw >= limit) draw = gen_();
    return static_cast<int>(min + static_cast<std::int64_t>(draw % span));
}

float Random::Value() {
    // Dividing by the largest draw makes both 0 and 1 reachable.
    return static_cast<float>(static_cast<double>(gen_()) /
                              static_cast<double>(std::numeric_limits<std::uint32_t>::max()));
}

float Random::Range(float min, float maxInclusive) {
    if (maxInclusive <= min) return min;
    const float v = min + (maxInclusive - min) * Value();
    // Rounding in the float arithmetic could land just above the bound.
    return v > maxInclusive ? maxInclusive : v;
}

}  // namespace eng
