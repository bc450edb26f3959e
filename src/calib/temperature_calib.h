#pragma once
// The temperature calibration: the head's temperature offset word shifted by the error
// measured in water of known temperature.

#include <cstdint>
#include <optional>
#include <string>

#include "config/config_records.h"

namespace hydrel::calib {

struct TemperatureWords {
    std::int16_t offset = 0;  // head word 132
    std::uint16_t scale = 0;  // head word 196: degrees to offset units
};

TemperatureWords ReadTemperatureWords(const config::HeadRecord& head);
void WriteTemperatureOffset(config::HeadRecord& head, std::int16_t offset);

struct TemperatureCorrection {
    std::optional<std::int16_t> offset;  // the new word, or nullopt with `refusal`
    std::string refusal;
};

// The offset word that makes `measured` read as `known`. Refused when no reading arrived since
// the run started, when the head has no scale, or when the result does not fit the word.
TemperatureCorrection CorrectTemperatureOffset(const TemperatureWords& words,
                                               std::optional<double> measured, double known);

inline constexpr const char* kNoTemperatureReading =
    "No temperature reading arrived since Start.\rThe instrument is not updated.";
inline constexpr const char* kNoTemperatureScale =
    "Temperature calibration is not possible:\rthe head's temperature scale is 0.";
inline constexpr const char* kTemperatureOutOfRange =
    "The temperature correction is outside the range of the head's offset word.\rThe "
    "instrument is not updated.";

}  // namespace hydrel::calib
