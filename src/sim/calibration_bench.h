#pragma once
// The simulated instrument on deck for its field calibrations: the magnetometer follows a
// scripted rotation, and the pressure and temperature readings depend on the head's
// calibration words, so that a calibration that writes the right words makes them read true.
// The instrument applies its head's compass matrix and hard-iron words to the magnetometer as
// the real one does: corrected = matrix / 32767 * raw + hard-iron words.

#include <cstdint>

#include "config/config_records.h"
#include "sim/magnetometer_model.h"
#include "sim/record_encoder.h"

namespace hydrel::sim {

struct CalibrationBench {
    MagnetometerSetup magnetometer;
    double degreesPerSecond = 12.0;  // one turn in 30 s
    double depth = 0.0;              // dbar above the sensor; 0 in air
    double waterTemperature = 20.0;  // degrees C
    // Sensor records of the sensors-only mode come this often (the instrument's 250 ms; tests
    // turn faster).
    std::int64_t sensorIntervalMs = 250;
    // Records of the online modes come this often; 0 keeps the configuration's measurement
    // interval (tests of the pressure runs, which measure every 10 s in air, turn faster).
    std::int64_t onlineIntervalMs = 0;
};

// Head words at which the bench's pressure and temperature read true. The head the bench
// powers up with is off by kPressureErrorDbar and kTemperatureErrorDegrees.
inline constexpr std::uint16_t kBenchTrueA0 = 20000;
inline constexpr std::int16_t kBenchTrueTemperatureWord = 0;
inline constexpr std::uint16_t kBenchTemperatureScale = 2048;
inline constexpr double kPressureErrorDbar = 0.5;
inline constexpr double kTemperatureErrorDegrees = 0.75;

// Puts the bench's factory calibration into the head: an identity compass matrix without
// hard iron, and pressure and temperature words with the errors above.
void FitBenchHead(config::HeadRecord& head);

// Replaces the sensor values of the sample at `seconds` since the start with the bench's,
// through the calibration words of `head`; `noise` are three numbers in [0, 1).
void ApplyBench(const CalibrationBench& bench, const config::HeadRecord& head, double seconds,
                const std::array<double, 3>& noise, SensorValues& values);

}  // namespace hydrel::sim
