#pragma once
// Tables of the stage (water level) instruments: the stage profile (.dat, 0x40), the stage data
// (.stg, 0x42) and the range files (.ra1-.ra4, 0x41).

#include <cstdint>
#include <span>
#include <string>

namespace hydrel {
class CCurrentData;
class CSensorData;
}  // namespace hydrel

namespace hydrel::lines {

// G1: time, error and status as binary digits, battery, sound speed, temperature, analog
// inputs, then for each cell the velocities and amplitudes of every beam.
bool AppendStageProfileLine(std::string& out, const CSensorData& sensor,
                            const CCurrentData& current);

// G2 and G3 from a stage data record (0x42): its header values, then one "%5d" per cell.
bool AppendStageDataLine(std::string& out, std::span<const std::uint8_t> record);

// R1: one line of a range file from a stage amplitude record (0x41) for one beam (0-based):
// time, header values, then the amplitude of every cell of that beam.
bool AppendRangeLine(std::string& out, std::span<const std::uint8_t> record, int beams, int beam);

}  // namespace hydrel::lines
