/*
 * Models a simulated instrument head whose pressure and temperature readings depend on its
 * calibration words. FitBenchHead writes an identity compass matrix, zero hard iron, and A0 and
 * temperature-offset words that carry the bench errors. ApplyBench then derives each sample's
 * magnetometer, pitch, roll, status, pressure and temperature from whatever words the head holds
 * now, so a calibration that rewrites them correctly makes the readings match the bench. Both
 * functions read the pressure scale A1 from the head, and FitBenchHead leaves A1 unchanged.
 */
#include "sim/calibration_bench.h"

#include <algorithm>
#include <cmath>

#include "data/byte_order.h"
#include "math/rounding.h"

namespace hydrel::sim {

namespace {

using namespace config;

// A1 and A0 are the 16-bit words at byte offsets 4 and 6 of the pressure calibration block.
constexpr std::size_t kA1 = head::kPressureCalibration + 4;
constexpr std::size_t kA0 = head::kPressureCalibration + 6;
// One count of A0 moves the reading by A1 / 4096000 dbar; the temperature word moves it by
// scale / 6553600 degrees.
constexpr double kA0CountsPerDbarTimesScale = 4096000.0;
constexpr double kTemperatureWordPerDegreeTimesScale = 6553600.0;
// A matrix word of 32767 (0x7FFF) stands for 1.0.
constexpr double kMatrixOne = 32767.0;
// Status bit 0 of the sensor record: the Z axis points down.
constexpr std::uint8_t kStatusZDown = 0x01;

// Rounds half away from zero and saturates at the int16 limits instead of wrapping.
std::int16_t Clamp16(double value) {
    const long long rounded = math::RoundHalfAway(value);
    return static_cast<std::int16_t>(std::clamp<long long>(rounded, INT16_MIN, INT16_MAX));
}

double PressureScaleOf(const HeadRecord& head) { return ReadU16(head.data() + kA1); }

}  // namespace

void FitBenchHead(HeadRecord& head) {
    for (std::size_t i = 0; i < head::kMatrixWords; ++i) {
        // Indices 0, 4 and 8 are the diagonal of the row-major 3x3 matrix that ApplyBench reads,
        // so the magnetometer passes through unchanged.
        WriteI16(head.data() + head::kMagnetometerMatrix + 2 * i, i % 4 == 0 ? 0x7FFF : 0);
    }
    for (std::size_t j = 0; j < head::kHardIronWords; ++j) {
        WriteI16(head.data() + head::kHardIron + 2 * j, 0);
    }
    const double scale = PressureScaleOf(head);
    // A0 below its true value raises the reading.
    const double a0 = kBenchTrueA0 - kPressureErrorDbar * kA0CountsPerDbarTimesScale / scale;
    WriteU16(head.data() + kA0, static_cast<std::uint16_t>(math::RoundHalfAway(a0)));
    WriteU16(head.data() + head::kTemperatureScale, kBenchTemperatureScale);
    // With the bench values, word = 0 + 0.75 * 6553600 / 2048 = 2400, which ApplyBench turns back
    // into water temperature + 0.75 degrees.
    const double word = kBenchTrueTemperatureWord + kTemperatureErrorDegrees *
                                                        kTemperatureWordPerDegreeTimesScale /
                                                        kBenchTemperatureScale;
    WriteI16(head.data() + head::kTemperatureOffset, Clamp16(word));
}

void ApplyBench(const CalibrationBench& bench, const HeadRecord& head, double seconds,
                const std::array<double, 3>& noise, SensorValues& values) {
    const MagnetometerModel model(bench.magnetometer);
    // The rotation angle grows linearly, degreesPerSecond * seconds since the start.
    const auto raw = model.RecordTriple(bench.degreesPerSecond * seconds, noise);
    for (std::size_t row = 0; row < 3; ++row) {
        // Each output axis starts from its hard-iron word and adds the row of the matrix times
        // raw, with each word divided by 32767.
        double corrected = ReadI16(head.data() + head::kHardIron + 2 * row);
        for (std::size_t col = 0; col < 3; ++col) {
            const double k = ReadI16(head.data() + head::kMagnetometerMatrix + 2 * (3 * row + col));
            corrected += k / kMatrixOne * raw[col];
        }
        values.magnetometer[row] = Clamp16(corrected);
    }
    // Pitch and roll are stored in tenths of a degree, saturated to int16.
    values.pitch = Clamp16(bench.magnetometer.pitch * 10.0);
    values.roll = Clamp16(bench.magnetometer.roll * 10.0);
    // Only status bit 0 is set or cleared; the other bits of values.status are kept.
    values.status =
        static_cast<std::uint8_t>(bench.magnetometer.zDown ? (values.status | kStatusZDown)
                                                           : (values.status & ~kStatusZDown));

    const double scale = PressureScaleOf(head);
    const double a0 = ReadU16(head.data() + kA0);
    // When A1 is zero, the pressure reads the bench depth whatever A0 holds.
    const double pressure =
        scale > 0.0 ? bench.depth - (a0 - kBenchTrueA0) * scale / kA0CountsPerDbarTimesScale
                    : bench.depth;
    // The sensor gives no negative values.
    values.pressure =
        static_cast<std::uint32_t>(math::RoundHalfAway(std::max(0.0, pressure) * 1000.0));

    const double tScale = ReadU16(head.data() + head::kTemperatureScale);
    const double word = ReadI16(head.data() + head::kTemperatureOffset);
    const double temperature = bench.waterTemperature + (word - kBenchTrueTemperatureWord) *
                                                            tScale /
                                                            kTemperatureWordPerDegreeTimesScale;
    // Temperature is stored in hundredths of a degree, saturated to int16.
    values.temperature = Clamp16(temperature * 100.0);
}

}  // namespace hydrel::sim
