#pragma once
// Tables of the profilers: one line per beam and record in the per-beam files (.v1-.v4,
// .a1-.a4, .c1-.c4), the profile sensor table (.sen), the profile table with one line per cell
// (.dat), the comma-separated profile table (.csv) and the high-resolution table (.hr2).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "data/coord_trans.h"
#include "files/line_columns.h"

namespace hydrel {
class CCurrentData;
class CSensorData;
}  // namespace hydrel

namespace hydrel::lines {

// True for the high-resolution profiles (0x2A, 0x2B), whose lines carry milliseconds,
// counters, correlations and finer cell positions.
bool IsHighResolutionProfile(std::uint8_t identifier);

struct ProfileCounters {
    std::uint32_t burst = 0;
    std::uint32_t ensemble = 0;
};

enum class ProfileQuantity { Velocity, Amplitude, Correlation };

// P1: the cells of one beam (0-based) of the last decoded profile: [burst, ensemble] then one
// value per cell, velocity "%8.3f" ("%8.4f" with `fineVelocity`), amplitude and correlation
// "%6.1f". False for a beam or cell count outside the decoder's table.
bool AppendProfileBeamLine(std::string& out, const CCurrentData& current, ProfileQuantity quantity,
                           int beam, const std::optional<ProfileCounters>& counters,
                           bool fineVelocity);

// Options of the profile sensor columns of a run.
struct ProfileSensorColumns {
    AnalogColumns analog;
    // The production option with a head whose configuration word has bit 10 set: record 0x20
    // adds the pressure-sensor bridge output, reference, raw pressure and temperature.
    bool pressureDiagnostics = false;
};

// P2: the sensor columns of a profile record (no line end): time, error and status as binary
// digits, battery, sound speed, attitude, pressure (the auxiliary distance for 0x28),
// temperature, analog inputs. The high-resolution profiles print milliseconds and the
// counters after the time. False for a record too short for its sensor header.
bool AppendProfileSensorColumns(std::string& out, std::span<const std::uint8_t> record,
                                const CSensorData& sensor, const CCurrentData& current,
                                const ProfileCounters& counters,
                                const ProfileSensorColumns& columns);
// The .sen line: the P2 columns and the line end.
bool AppendProfileSensorLine(std::string& out, std::span<const std::uint8_t> record,
                             const CSensorData& sensor, const CCurrentData& current,
                             const ProfileCounters& counters, const ProfileSensorColumns& columns);

// Cell positions along the profile.
struct ProfileGeometry {
    double firstCell = 0.0;  // m, distance of cell 1 (rounded to 0.05 m by the caller's rule)
    double cellSize = 0.0;   // m
};
// P5: the P2 columns, beams and cells, then one line per cell: cell number, position, the
// velocities, amplitudes ([correlations]) of every beam, speed, direction and a 0 flag.
bool AppendProfileTable(std::string& out, std::span<const std::uint8_t> record,
                        const CSensorData& sensor, const CCurrentData& current,
                        const ProfileCounters& counters, const ProfileSensorColumns& columns,
                        const ProfileGeometry& geometry, CoordinateSystem coordinates,
                        bool fineVelocity);

// P3: the .csv head line with the speed and direction columns of every cell, and one row per
// record; values separated by `delimiter`.
void AppendProfileCsvHeader(std::string& out, std::string_view delimiter, int cells,
                            const ProfileGeometry& geometry);
bool AppendProfileCsvRow(std::string& out, std::string_view delimiter, const CSensorData& sensor,
                         const CCurrentData& current, const AnalogColumns& analog,
                         CoordinateSystem coordinates);

// P4: one .hr2 line per cell of a high-resolution profile: time with milliseconds, velocities
// of beams 1-3, amplitudes 1-3 and correlations 1-3.
bool AppendHighResolutionLines(std::string& out, const CSensorData& sensor,
                               const CCurrentData& current, bool fineVelocity);

}  // namespace hydrel::lines
