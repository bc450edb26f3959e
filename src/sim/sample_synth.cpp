/*
 * Turns a sample index and a time into sensor, beam and probe-check values. Slow sine signals give
 * the tide, the mooring's sway and the daily temperature swing. Noise is added on top, and it
 * depends only on the seed, the sample index and a channel number. Each quantity draws its noise
 * from its own channel, so its values are reproducible and do not depend on the order of calls.
 */
#include "sim/sample_synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace hydrel::sim {
namespace {

// Semi-diurnal tide (M2) period and the slower swing of the mooring.
constexpr double kTidePeriodS = 44712.0;
constexpr double kSwayPeriodS = 600.0;
constexpr double kDayS = 86400.0;
// A mooring at 3000 m: pressure 3000 dbar with a tidal range of 1.6 dbar.
constexpr double kMeanPressureDbar = 3000.0;
constexpr double kTideDbar = 0.8;
// Battery: 13.4 V fresh, losing 0.1 V every three days, never below 9.0 V.
constexpr double kBatteryFreshDv = 134.0;
// The record carries the battery in 0.1 V, so the loss is one unit per three days: after 30 days
// the battery reads 124.
constexpr double kBatteryLossDvPerS = 1.0 / (3.0 * kDayS);
constexpr double kBatteryEmptyDv = 90.0;
// Wake-up by the real-time clock alarm, the normal cause during a deployment.
constexpr std::uint8_t kStatusRtcWakeup = 0x30;
// Magnitude of the horizontal and vertical earth field in magnetometer counts.
constexpr double kFieldHorizontal = 2000.0;
constexpr double kFieldVertical = -3000.0;

// The SplitMix64 mixing step; Uniform applies it twice to combine the index and channel with the
// seed.
std::uint64_t SplitMix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Clamps before rounding, so an out-of-range value saturates at the type's limit instead of
// wrapping in the cast.
std::int16_t ToI16(double v) {
    return static_cast<std::int16_t>(std::lround(std::clamp(v, -32768.0, 32767.0)));
}

std::uint8_t ToU8(double v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
}

}  // namespace

// index * 64 + channel keeps channels below 64 of one index apart. The top 53 bits times 2^-53
// give a double in [0, 1).
double SampleSynth::Uniform(std::uint64_t index, std::uint64_t channel) const {
    const std::uint64_t bits = SplitMix(seed_ ^ SplitMix(index * 64 + channel));
    return static_cast<double>(bits >> 11) * 0x1.0p-53;
}

double SampleSynth::Noise(std::uint64_t index, std::uint64_t channel, double amplitude) const {
    return (2.0 * Uniform(index, channel) - 1.0) * amplitude;
}

// At a quarter of the tide period (11178 s) the tide term is 1. Before noise, the heading is then
// 2200 (220.0 degrees) and the pressure 3000.8 dbar, stored as 3000800.
SensorValues SampleSynth::Sensors(std::uint64_t index, double seconds) const {
    const double tide = std::sin(2.0 * std::numbers::pi * seconds / kTidePeriodS);
    const double sway = std::sin(2.0 * std::numbers::pi * seconds / kSwayPeriodS);
    SensorValues s;
    s.battery = static_cast<std::uint16_t>(
        std::max(kBatteryEmptyDv, kBatteryFreshDv - seconds * kBatteryLossDvPerS));
    s.temperature = ToI16(245.0 + 15.0 * std::sin(2.0 * std::numbers::pi * seconds / kDayS) +
                          Noise(index, 1, 2.0));
    // Integer division of the temperature in hundredths: 245 (2.45 degrees C) adds 9, giving
    // 14859, or 1485.9 m/s.
    s.soundSpeed = static_cast<std::uint16_t>(14850 + s.temperature / 25);
    double heading = 1800.0 + 400.0 * tide + Noise(index, 2, 8.0);
    // Adding a full turn before fmod folds the heading into [0, 3600).
    heading = std::fmod(heading + 3600.0, 3600.0);
    s.heading = ToI16(heading);
    s.pitch = ToI16(15.0 + 10.0 * sway + Noise(index, 3, 3.0));
    s.roll = ToI16(-8.0 + 6.0 * std::cos(2.0 * std::numbers::pi * seconds / kSwayPeriodS) +
                   Noise(index, 4, 3.0));
    const double pressureDbar = kMeanPressureDbar + kTideDbar * tide + Noise(index, 5, 0.01);
    // Masked to the 24 bits the record carries; 3000 dbar is 3000000, which fits.
    s.pressure = static_cast<std::uint32_t>(std::lround(pressureDbar * 1000.0)) & 0xFFFFFF;
    s.status = kStatusRtcWakeup;
    // Tenths of a degree to radians. The horizontal field is split by heading, so the
    // magnetometer's x and y turn with it while z stays at the vertical field.
    const double h = heading * 0.1 * std::numbers::pi / 180.0;
    s.magnetometer = {ToI16(kFieldHorizontal * std::cos(h) + Noise(index, 6, 15.0)),
                      ToI16(-kFieldHorizontal * std::sin(h) + Noise(index, 7, 15.0)),
                      ToI16(kFieldVertical + Noise(index, 8, 15.0))};
    return s;
}

BeamValues SampleSynth::Beams(std::uint64_t index, double seconds, int beams) const {
    BeamValues b;
    // Out-of-range beam counts are clamped to 1 to 4, so the arrays below are never indexed past
    // their size.
    b.beams = std::clamp(beams, 1, kMaxSimBeams);
    const double phase = 2.0 * std::numbers::pi * seconds / kTidePeriodS;
    // A tidal ellipse of 15 by 10 cm/s and a weak vertical flow, seen on up to four beams.
    const double along[kMaxSimBeams] = {150.0 * std::sin(phase), 100.0 * std::cos(phase),
                                        10.0 * std::sin(3.0 * phase), -60.0 * std::sin(phase)};
    for (int i = 0; i < b.beams; ++i) {
        b.velocity[i] = ToI16(along[i] + Noise(index, 10 + i, 25.0));
        b.amplitude[i] =
            ToU8(96.0 - 6.0 * i + 8.0 * std::sin(phase + i) + Noise(index, 20 + i, 4.0));
    }
    return b;
}

std::vector<std::uint8_t> SampleSynth::ProbeCheck(std::uint64_t index, int beams,
                                                  int samples) const {
    std::vector<std::uint8_t> amplitudes;
    // Negative beam or sample counts reserve nothing and give an empty vector.
    amplitudes.reserve(static_cast<std::size_t>(std::max(beams, 0)) * std::max(samples, 0));
    for (int b = 0; b < beams; ++b) {
        for (int k = 0; k < samples; ++k) {
            // Each beam's echo falls from 225 at the first sample toward 25 + 200 * e^-3, about
            // 35, at the last. max(samples, 1) keeps the division from using zero.
            const double echo = 200.0 * std::exp(-3.0 * k / std::max(samples, 1)) + 25.0;
            // index * 4096 + k gives each sample of up to 4096 per check its own noise, and the
            // channel 30 + b separates the beams.
            amplitudes.push_back(ToU8(echo + Noise(index * 4096 + k, 30 + b, 3.0)));
        }
    }
    return amplitudes;
}

}  // namespace hydrel::sim
