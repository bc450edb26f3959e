#pragma once
// The header file (.hdr) of a conversion: what was converted (counts, first and last time), how
// the instrument was set up (the user configuration in plain words), what the hardware and the
// head are, and, for every table the run produced, what each of its columns holds. It is
// written once per run, after the data records, from a plain description of the run that the
// conversion fills in.
//
// The text uses CR LF line ends and C numeric formats whatever the locale; dates take the
// locale's short date form (the default text form of CSystemTime).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/system_time.h"

namespace hydrel {

class CConfig;
class CTsConf;

// The column description that follows a produced table in the header.
enum class ColumnTable {
    None,  // a file without a column description: its name only
    // The current meter's velocity table (.dat of 0x01 and 0x70, .dia of 0x80), by line form.
    Velocity,            // form B
    VelocityMs5,         // form B with the MS5 sonde columns
    VelocityCt,          // form C
    VelocityExtended,    // form X
    VelocityExtendedCt,  // form XC
    // The same for record 0x81: burst and ensemble counters first, magnetometer values last.
    VelocityCounters,
    VelocityCountersMs5,
    VelocityCountersCt,
    VelocityCountersExtended,
    VelocityCountersExtendedCt,
    // Sensor table of the profilers (.sen), and with the pressure-sensor production columns.
    ProfileSensor,
    ProfileSensorProduction,
    // NMEA sentences (.nmea).
    Nmea,
    // The current meter's sensor record (.sen of the 32-byte 0x02).
    SensorRecord,
    // Velocimeter velocity table (.dat of 0x10), alone or followed by the inertial columns of
    // one inner packet kind of record 0x71.
    Velocimeter,
    VelocimeterInertialDeltaOrientation,   // delta angles, delta velocities, orientation
    VelocimeterInertialMotionOrientation,  // acceleration, rates, magnetometer, orientation
    VelocimeterInertialStabilized,         // stabilised acceleration, rates, magnetometer
    VelocimeterInertialDeltaField,         // delta angles, delta velocities, magnetic field
    // Velocimeter system data (.sen of 0x11); the short form has no attitude columns.
    VelocimeterSensor,
    VelocimeterSensorShort,
    // Velocimeter velocity header (.vhd of 0x12).
    VelocimeterHeader,
    // Probe check (.pck), by the number of beams.
    ProbeCheck1Beam,
    ProbeCheck2Beams,
    ProbeCheck3Beams,
    ProbeCheck4Beams,
    // Per-beam profile files (.v1-.v4, .a1-.a4, .c1-.c4): cells numbered from 1, or after the
    // burst and ensemble counters of the high-resolution profiles.
    ProfileBeamVelocity,
    ProfileBeamAmplitude,
    ProfileBeamCorrelation,
    ProfileBeamVelocityCounters,
    ProfileBeamAmplitudeCounters,
    ProfileBeamCorrelationCounters,
    // High-resolution table (.hr2) and the comma-separated profile table (.csv).
    HighResolution,
    ProfileCsv,
    // Wave tables: burst header (.whd); wave data (.wad) with counters or with a time, each
    // also with heading and tilt (record 0x36); onboard results (.wap long and short form,
    // .wbd, .was, .wcf).
    WaveHeader,
    WaveData,
    WaveDataHeadingTilt,
    WaveDataTime,
    WaveDataTimeHeadingTilt,
    WaveParameters,
    WaveParametersShort,
    WaveBands,
    WaveSpectrum,
    WaveFourier,
    // Stage data (.stg) and the range files (.ra1-.ra4).
    Stage,
    Range,
    // Stage profile (.dat of 0x40): sensor columns, then the two beams' velocities and
    // amplitudes of every cell.
    StageProfile,
    // The NetCDF-CF file (.nc): its variables describe themselves.
    NetCdf,
};

// The velocity table form of record 0x01, 0x70 or 0x80 (`counters` false) or 0x81 (`counters`
// true), given the line variant the conversion chose: the head kind with the extended columns,
// the CT columns (record 0x01 with the CT sensor configured) and the MS5 tail (base form only).
ColumnTable VelocityColumnTable(bool extended, bool ct, bool ms5, bool counters);

// The .sen table of the current meter's sensor record of `recordBytes` bytes: described for
// the 32-byte record; the 16-byte record's values have no description.
ColumnTable SensorRecordColumnTable(std::size_t recordBytes);

// The probe check table of `beams` beams (1-4; others are held at the nearer limit).
ColumnTable ProbeCheckColumnTable(int beams);

// The per-beam profile file of `quantity`, with the burst and ensemble counters first when
// `counters` is set.
enum class ProfileQuantityColumns { Velocity, Amplitude, Correlation };
ColumnTable ProfileBeamColumnTable(ProfileQuantityColumns quantity, bool counters);

// The velocimeter table followed by the columns of the inertial packet kind `innerType` (the
// inner type byte of record 0x71); plain Velocimeter for a kind without values.
ColumnTable InertialColumnTable(std::uint8_t innerType);

// The description of a file that two kinds of record feed, `noted` first and `added` later:
// the velocimeter table with inertial columns covers the plain one; a described table
// replaces None; otherwise the first description stays.
ColumnTable CombinedColumnTable(ColumnTable noted, ColumnTable added);

// The column description text (lines end with "\n", the last line has no line end).
std::string_view ColumnDescription(ColumnTable table);

struct HeaderOutputFile {
    std::string path;
    ColumnTable columns = ColumnTable::None;
};

// Everything the header prints.
struct HeaderContent {
    std::string dataFilePath;  // the converted data file

    // The file's configuration set and the planning model loaded from it. Both must be set.
    const CTsConf* conf = nullptr;
    const CConfig* plan = nullptr;
    // Which configuration records the file carried; a missing one drops its section.
    bool userConfigFound = false;
    bool hardwareConfigFound = false;
    bool headConfigFound = false;

    // Only the header was selected: the counts read N/A, the times are the file's first and
    // last record times.
    bool headerOnly = false;
    int measurements = 0;    // records converted
    int checksumErrors = 0;  // all types but the Swivo
    // Swivo only.
    int velocityChecksumErrors = 0;
    int sensorChecksumErrors = 0;
    int dataGaps = 0;
    // First and last converted record; invalid when nothing was converted (printed N/A).
    OleDate firstTime;
    OleDate lastTime;

    // The tables the run produced, in the order they are described.
    std::vector<HeaderOutputFile> outputs;

    // The coordinate system the velocities were printed in (0 ENU, 1 XYZ, 2 BEAM) when the
    // run transformed them; -1: the one the instrument recorded in.
    int printedCoordinateSystem = -1;

    // Warnings about the file itself (missing configuration records replaced by defaults, a
    // type that differs from the extension), one per line; printed after the summary.
    std::vector<std::string> warnings;

    // A wave-parameter file (.wap) was produced: the onboard processing set-up is printed.
    bool waveParametersWritten = false;
    // The head carries a Z-cell: its transformation matrix is printed.
    bool zCellConfigured = false;

    // Swivo: the velocity header values (the H2 text with its line ends), when a velocity
    // header record was converted.
    bool velocityHeaderFound = false;
    std::string velocityHeader;

    // Profilers: cell centre distance from the head (m) per cell; for slanted-beam profilers
    // the distance along the beam and the vertical distance per cell instead.
    std::vector<double> cellDistances;
    std::vector<std::pair<double, double>> slantedCellDistances;
};

// Sections 1-8: the data file, the summary and the configuration sections.
std::string FormatHeaderSections(const HeaderContent& content);
// Section 9: "Data file format" and, for each produced table, its name and column description.
std::string FormatColumnDescriptions(const std::vector<HeaderOutputFile>& outputs);
// The whole header text: both of the above.
std::string FormatHeader(const HeaderContent& content);

// Appends FormatHeader to `out`, for the conversion's own output writer.
void AppendHeader(const HeaderContent& content, std::string& out);

// Writes FormatHeader to `path`, replacing the file. False with a message naming the file when
// it cannot be written.
bool WriteHeaderFile(const std::string& path, const HeaderContent& content, std::string* error);

}  // namespace hydrel
