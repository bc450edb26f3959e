#pragma once
// Wave tables: the burst header table (.whd, 0x31), the wave data table (.wad, 0x30 and 0x36),
// the pressure series (.lev), and the onboard wave results (.wap 0x60, .wbd 0x61, .was 0x62,
// .wcf 0x63).

#include <cstdint>
#include <span>
#include <string>

#include "data/system_time.h"
#include "data/wave_data.h"

namespace hydrel::lines {

// W1 from the decoded wave header: time, burst number, number of wave data records, cell
// position, battery, sound speed, attitude, minimum and maximum pressure, temperature, cell
// size, noise amplitudes of beams 1-4, AST window start, size and offset, and a clipped
// column that reads 0 (the header states no clipping).
void AppendWaveHeaderLine(std::string& out, const CWaveData& wave, std::uint32_t burstNumber);

// W2-W5: one wave data sample. With a time (include velocity time) the line starts with the
// sample's time and tenths of a second; else with the burst and ensemble counters. The 0x36
// form (`headingTilt`) ends with heading, pitch and roll.
struct WaveSampleTime {
    CalendarFields time;
    int tenths = 0;
};
void AppendWaveDataLine(std::string& out, const CWaveData::Sample& sample,
                        const WaveSampleTime& time, bool headingTilt);
void AppendWaveDataLine(std::string& out, const CWaveData::Sample& sample,
                        std::uint32_t burstCounter, std::uint32_t ensembleCounter,
                        bool headingTilt);

// Q1: the .lev pressure series. The burst line at each wave header (a blank line first unless
// it is the first burst); then one "%7.2f" value per wave data record (its word at offset 4 in
// mm), ten to a line. `valueIndex` counts the values of the burst from 0.
void AppendLevelBurstLine(std::string& out, std::uint32_t burstNumber,
                          const CalendarFields& burstClock, std::uint16_t waveRecords,
                          bool firstBurst);
bool AppendLevelValue(std::string& out, std::span<const std::uint8_t> record, int valueIndex);

// W6 (W7 with `shortLines`) from an onboard wave parameter record (0x60).
bool AppendWaveParameterLine(std::string& out, std::span<const std::uint8_t> record,
                             bool shortLines);
// W8 from an onboard wave band record (0x61).
bool AppendWaveBandLine(std::string& out, std::span<const std::uint8_t> record);
// .was: the frequencies (Hz) of an energy spectrum record (0x62), written once, and its energy
// densities (m^2/Hz), one line per record; "%7.3f" values.
bool AppendSpectrumFrequencyLine(std::string& out, std::span<const std::uint8_t> record);
bool AppendSpectrumLine(std::string& out, std::span<const std::uint8_t> record);
// .wcf: the four lines A1, B1, A2, B2 of a Fourier coefficient record (0x63); "%7.4f" values.
bool AppendFourierLines(std::string& out, std::span<const std::uint8_t> record);

}  // namespace hydrel::lines
