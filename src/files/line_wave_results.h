#pragma once
// The onboard wave results (records 0x60-0x63): the instrument computes them; the program
// only reads their fields for the .nmea sentences and the wave tables. A field the instrument
// could not compute holds 0xFFFF (0x80000000 for the 32-bit mean pressure) and prints as -9.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "data/system_time.h"

namespace hydrel::lines {

// The value printed for a field the instrument marks as not computed.
inline constexpr double kMissingWaveValue = -9.0;

// 0x60: wave parameters of one burst.
struct WaveParameters {
    CalendarFields time;
    int spectrumType = 0;                                     // 0 pressure, 1 velocity, 3 AST
    int secondByte = 0;                                       // printed as received
    double hm0 = 0, h3 = 0, h10 = 0, hmax = 0;                // m
    double tm02 = 0, tp = 0, tz = 0;                          // s
    double peakDirection = 0, spread = 0, meanDirection = 0;  // degrees
    double unidirectivity = 0;
    double meanPressure = 0;  // dbar
    int noDetects = 0;
    int badDetects = 0;
    double currentSpeed = 0;      // m/s, of the wave cell
    double currentDirection = 0;  // degrees
    std::uint32_t error = 0;
    // Words behind the fields above, for the long table form.
    std::array<std::uint16_t, 14> extra{};
};
std::optional<WaveParameters> ReadWaveParameters(std::span<const std::uint8_t> record);

// 0x61: wave parameters of one frequency band.
struct WaveBand {
    CalendarFields time;
    int spectrumType = 0;
    int secondByte = 0;
    double lowFrequency = 0, highFrequency = 0;  // Hz
    double hm0 = 0, tm02 = 0, tp = 0;
    double peakDirection = 0, spread = 0, meanDirection = 0;
    std::uint32_t error = 0;
};
std::optional<WaveBand> ReadWaveBand(std::span<const std::uint8_t> record);

// 0x62 and 0x63: a spectrum over `frequencies` frequencies from `startFrequency` in steps of
// `frequencyStep` (Hz). The values stay in the record; the accessors scale them.
class WaveSpectrum {
public:
    // nullopt when the record is too short for its header or its frequency count.
    static std::optional<WaveSpectrum> Read(std::span<const std::uint8_t> record);

    CalendarFields time;
    int spectrumType = 0;
    int frequencies = 0;
    double startFrequency = 0.0;
    double frequencyStep = 0.0;

    // 0x62: energy density of frequency `i` (m^2/Hz).
    double Energy(int i) const;
    // 0x63: coefficient `i` of series 0..3 (A1, B1, A2, B2).
    double Fourier(int series, int i) const;
    bool IsFourier() const { return m_fourier; }

private:
    std::span<const std::uint8_t> m_record;
    bool m_fourier = false;
    double m_energyScale = 0.0;
};

}  // namespace hydrel::lines
