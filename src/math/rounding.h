#pragma once
// Rounding as the instrument software has always done it: to the nearest integer, halves away
// from zero. A value whose distance from its truncation is below one half is truncated;
// otherwise it moves one unit away from zero.

#include <cmath>
#include <cstdint>
#include <limits>

namespace hydrel::math {

// Rounded value; NaN gives 0 and values beyond the range of long long give its limits, so
// that no input leads to an undefined conversion.
inline long long RoundHalfAway(double value) {
    if (std::isnan(value)) return 0;
    constexpr double kLimit = 9.2e18;  // just inside the range of long long
    if (value >= kLimit) return std::numeric_limits<long long>::max();
    if (value <= -kLimit) return std::numeric_limits<long long>::min();
    const double truncated = std::trunc(value);
    const double away = std::fabs(value - truncated) < 0.5 ? 0.0 : (value < 0.0 ? -1.0 : 1.0);
    return static_cast<long long>(truncated + away);
}

// Rounded and limited to the range of an unsigned 16-bit record word, for values that the
// records store as words: a value outside the range is held at the nearer limit, never wrapped.
inline std::uint16_t RoundToWord(double value) {
    const long long rounded = RoundHalfAway(value);
    if (rounded < 0) return 0;
    if (rounded > std::numeric_limits<std::uint16_t>::max()) {
        return std::numeric_limits<std::uint16_t>::max();
    }
    return static_cast<std::uint16_t>(rounded);
}

}  // namespace hydrel::math
