#include "calib/calib_words.h"

#include <cmath>
#include <limits>

#include "math/rounding.h"

namespace hydrel::calib {

namespace {

template <typename Word>
std::optional<Word> ToWord(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    // The range is checked on the rounded wide value, before anything is narrowed.
    const long long rounded = math::RoundHalfAway(value);
    if (rounded < std::numeric_limits<Word>::min() || rounded > std::numeric_limits<Word>::max()) {
        return std::nullopt;
    }
    return static_cast<Word>(rounded);
}

}  // namespace

std::optional<std::int16_t> ToSignedWord(double value) { return ToWord<std::int16_t>(value); }

std::optional<std::uint16_t> ToUnsignedWord(double value) { return ToWord<std::uint16_t>(value); }

}  // namespace hydrel::calib
