/*
 * Reads a head record's temperature offset and scale words, writes a new offset word back, and
 * works out that new offset from a measured and a known water temperature.
 * CorrectTemperatureOffset only computes; a caller writes the result with WriteTemperatureOffset
 * once it has no refusal.
 */
#include "calib/temperature_calib.h"

#include <cmath>

#include "calib/calib_words.h"
#include "data/byte_order.h"

namespace hydrel::calib {

namespace {
// The offset word is in units of 1/100 degree times 65536 / scale.
constexpr double kOffsetUnitsPerDegree = 100.0 * 65536.0;
}  // namespace

TemperatureWords ReadTemperatureWords(const config::HeadRecord& head) {
    return {ReadI16(head.data() + config::head::kTemperatureOffset),
            ReadU16(head.data() + config::head::kTemperatureScale)};
}

void WriteTemperatureOffset(config::HeadRecord& head, std::int16_t offset) {
    WriteI16(head.data() + config::head::kTemperatureOffset, offset);
}

TemperatureCorrection CorrectTemperatureOffset(const TemperatureWords& words,
                                               std::optional<double> measured, double known) {
    if (!measured) return {std::nullopt, kNoTemperatureReading};
    // Checked before the division below, so a zero scale is refused instead of dividing by zero.
    if (words.scale == 0) return {std::nullopt, kNoTemperatureScale};
    // Example: offset 0, scale 65536, measured 20.5, known 20.0 gives 0 - 0.5 * 6553600 / 65536 =
    // -50, which ToSignedWord then checks against the word's range.
    const double c = words.offset - (*measured - known) * kOffsetUnitsPerDegree / words.scale;
    const auto offset = ToSignedWord(c);
    if (!offset) return {std::nullopt, kTemperatureOutOfRange};
    return {offset, {}};
}

}  // namespace hydrel::calib
