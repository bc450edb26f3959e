#pragma once
// Narrowing of computed calibration values into the head's 16-bit words. A value the word
// cannot hold is refused, never wrapped or clamped: a wrapped matrix element or offset would
// turn the instrument's compass or pressure readings into garbage for a whole deployment.

#include <cstdint>
#include <optional>

namespace hydrel::calib {

// The value rounded half away from zero, when it is finite and fits a signed word.
std::optional<std::int16_t> ToSignedWord(double value);
// The value rounded half away from zero, when it is finite and fits an unsigned word.
std::optional<std::uint16_t> ToUnsignedWord(double value);

}  // namespace hydrel::calib
