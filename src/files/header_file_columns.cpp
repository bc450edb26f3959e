// Column descriptions of the tables the header explains: one line per column, the column
// number right-aligned in two characters, three blanks, the name left-justified in 33
// characters and the unit in parentheses; a column without unit ends after its name. Tables
// whose length follows the profile (cells) or the probe check end with a dot line and a line
// for the last column, "n". The last line of a description has no line end.

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "data/ins_data.h"
#include "files/header_file.h"
#include "files/header_file_text.h"

namespace hydrel {
namespace {

// Width of the padded name field: a shorter name is padded so the units line up; a longer one is
// printed in full with its unit directly after it.
constexpr int kNameWidth = 33;
// The wave header and the range record carry a noise amplitude for each of four beams.
constexpr int kWaveBeams = 4;
constexpr int kRangeBeams = 4;

// Usually brace-initialised from a name and a unit only, leaving number and raw at their defaults
// so the running count is printed.
struct Column {
    std::string name;
    const char* unit = nullptr;  // nullptr: no unit
    // Printed in place of the running column number ("n" for the last column of a profile);
    // a column with `raw` set is a line of text without number or unit.
    const char* number = nullptr;
    bool raw = false;
};

using Columns = std::vector<Column>;

// Columns are appended in list order, and Describe numbers them in that order, so the sequence of
// Add calls fixes every column number.
void Add(Columns& to, std::initializer_list<Column> columns) {
    // Element by element: GCC 12 at -O3 misreads a range insert from an initializer list as an
    // out-of-bounds copy.
    for (const Column& column : columns) to.push_back(column);
}

// A line of text among the columns.
Column Text(const char* text) { return {text, nullptr, nullptr, true}; }

// The five leading columns of every timed table; Year has no range, so its line ends after its
// name.
const std::initializer_list<Column> kDateColumns = {
    {"Month", "(1-12)"}, {"Day", "(1-31)"},    {"Year", nullptr},
    {"Hour", "(0-23)"},  {"Minute", "(0-59)"},
};

// The seconds range is the only per-table difference: the high-resolution table passes
// "(0-59.999)" and the timed wave data "(0-59.9)".
void AddTime(Columns& to, const char* secondRange = "(0-59)") {
    Add(to, kDateColumns);
    Add(to, {{"Second", secondRange}});
}

// The three beams of the single-cell tables, named by every coordinate system they may hold.
void AddVelocities(Columns& to) {
    Add(to, {{"Velocity (Beam1|X|East)", "(m/s)"},
             {"Velocity (Beam2|Y|North)", "(m/s)"},
             {"Velocity (Beam3|Z|Up)", "(m/s)"}});
}

// Exactly three names: one column per name in array order, all with the same unit. AddAxes reuses
// it for axis triples.
void AddPerBeam(Columns& to, const char* const (&names)[3], const char* unit) {
    for (const char* name : names) Add(to, {{name, unit}});
}

constexpr const char* kAmplitudes[] = {"Amplitude (Beam1)", "Amplitude (Beam2)",
                                       "Amplitude (Beam3)"};
constexpr const char* kSnr[] = {"SNR (Beam1)", "SNR (Beam2)", "SNR (Beam3)"};
constexpr const char* kCorrelations[] = {"Correlation (Beam1)", "Correlation (Beam2)",
                                         "Correlation (Beam3)"};

// The noise amplitudes of the first `beams` beams.
void AddNoiseAmplitudes(Columns& to, int beams) {
    // Beams are numbered from 1; for example, 3 adds "Noise amplitude (Beam1)" to "(Beam3)", and 0
    // or fewer adds nothing.
    for (int b = 1; b <= beams; ++b) {
        Add(to, {{"Noise amplitude (Beam" + std::to_string(b) + ")", "(counts)"}});
    }
}

void AddAttitude(Columns& to) {
    Add(to, {{"Heading", "(degrees)"}, {"Pitch", "(degrees)"}, {"Roll", "(degrees)"}});
}

// The head of the sensor tables: time, error and status codes, battery and sound speed.
void AddSensorHead(Columns& to) {
    // Yields ten columns: the six time columns, then error code, status code, battery and sound
    // speed, which the sensor tables continue from column 11.
    AddTime(to);
    Add(to, {{"Error code", nullptr},
             {"Status code", nullptr},
             {"Battery voltage", "(V)"},
             {"Soundspeed", "(m/s)"}});
}

// The current meter's velocity table in its line forms (base, MS5, CT, extended, extended CT),
// with or without the counters and magnetometer values of record 0x81.
Columns VelocityColumns(bool extended, bool ct, bool ms5, bool counters) {
    // Base form: 6 time, 2 codes, 3 velocities, 3 amplitudes, battery and sound speed, 3 attitude,
    // pressure, temperature, 2 analog inputs, speed and direction, 25 columns. Extended adds 2, CT
    // adds 1, MS5 adds 4, and counters add 5.
    Columns columns;
    AddTime(columns);
    // The counters sit right after the time, so every later column number moves up by two in the
    // 0x81 forms.
    if (counters) Add(columns, {{"Burst counter", nullptr}, {"Ensemble counter", nullptr}});
    Add(columns, {{"Error code", nullptr}, {"Status code", nullptr}});
    AddVelocities(columns);
    AddPerBeam(columns, kAmplitudes, "(counts)");
    Add(columns, {{"Battery voltage", "(V)"}, {"Soundspeed", "(m/s)"}});
    // Extended places the sound speed used after the measured one, and later a pressure in metres
    // after the pressure in dbar.
    if (extended) Add(columns, {{"Soundspeed used", "(m/s)"}});
    AddAttitude(columns);
    Add(columns, {{"Pressure", "(dbar)"}});
    if (extended) Add(columns, {{"Pressure", "(m)"}});
    Add(columns, {{"Temperature", "(degrees C)"}, {"Analog input 1", nullptr}});
    // CT takes the place of analog input 2 with two columns, so speed and direction move one
    // column further.
    if (ct) {
        Add(columns, {{"Conductivity", "(S/m)"}, {"Salinity", nullptr}});
    } else {
        Add(columns, {{"Analog input 2", nullptr}});
    }
    Add(columns, {{"Speed", "(m/s)"}, {"Direction", "(degrees)"}});
    if (counters) {
        Add(columns, {{"Magnetometer X", "(counts)"},
                      {"Magnetometer Y", "(counts)"},
                      {"Magnetometer Z", "(counts)"}});
    }
    // The MS5 columns come last, after the magnetometer triple when counters are also set.
    if (ms5) {
        Add(columns, {{"Temperature (MS5)", "(degrees C)"},
                      {"Oxygen (MS5)", "(mg/L)"},
                      {"Turbidity (MS5)", "(NTU)"},
                      {"Conductivity (MS5)", "(mS)"}});
    }
    return columns;
}

// The sensor table of the profilers, with the pressure-sensor columns of the production option.
Columns ProfileSensorColumns(bool production) {
    // Ten head columns, attitude, then pressure, temperature and two analog inputs: 17 columns, or
    // 21 with the production pressure columns.
    Columns columns;
    AddSensorHead(columns);
    AddAttitude(columns);
    Add(columns, {{"Pressure", "(dbar)"},
                  {"Temperature", "(degrees C)"},
                  {"Analog input 1", nullptr},
                  {"Analog input 2", nullptr}});
    if (production) {
        Add(columns, {{"Pressure Bridge out", "(counts)"},
                      {"Pressure Bridge reference", "(counts)"},
                      {"Pressure Raw", "(counts)"},
                      {"Pressure Temperature", "(degrees C)"}});
    }
    return columns;
}

// The sensor record of the current meter: no time of its own; the fifth column is the
// pressure's high byte as the record stores it.
Columns SensorRecordColumns() {
    // Ten columns: battery, attitude, the pressure high byte, pressure, temperature and the
    // magnetometer triple.
    Columns columns;
    Add(columns, {{"Battery voltage", "(V)"}});
    AddAttitude(columns);
    Add(columns, {{"Pressure high byte", "(counts)"},
                  {"Pressure", "(dbar)"},
                  {"Temperature", "(degrees C)"},
                  {"Magnetometer X", "(counts)"},
                  {"Magnetometer Y", "(counts)"},
                  {"Magnetometer Z", "(counts)"}});
    return columns;
}

// The values of one inertial packet kind, in the order the unit sends them.
enum class Inertial { None, DeltaOrientation, MotionOrientation, Stabilized, DeltaField };

// An axis triple with one shared unit; a null unit ends each of its lines after the name, as the
// orientation matrix does.
void AddAxes(Columns& to, const char* const (&names)[3], const char* unit) {
    AddPerBeam(to, names, unit);
}

constexpr const char* kDeltaAngles[] = {"Delta angle X", "Delta angle Y", "Delta angle Z"};
constexpr const char* kDeltaVelocities[] = {"Delta velocity X", "Delta velocity Y",
                                            "Delta velocity Z"};
constexpr const char* kAccelerations[] = {"Acceleration X", "Acceleration Y", "Acceleration Z"};
constexpr const char* kRates[] = {"Angular rate X", "Angular rate Y", "Angular rate Z"};
constexpr const char* kMagnetometer[] = {"Magnetometer X", "Magnetometer Y", "Magnetometer Z"};
constexpr const char* kField[] = {"Magnetic field X", "Magnetic field Y", "Magnetic field Z"};
// Read row by row, which gives the nine matrix columns in the order M11, M12, M13, M21 and so on.
constexpr const char* kOrientationRows[3][3] = {
    {"Orientation matrix M11", "Orientation matrix M12", "Orientation matrix M13"},
    {"Orientation matrix M21", "Orientation matrix M22", "Orientation matrix M23"},
    {"Orientation matrix M31", "Orientation matrix M32", "Orientation matrix M33"},
};

// Column counts per kind: DeltaOrientation 20, MotionOrientation 23, Stabilized 14 and DeltaField
// 14, each including the leading counter and timer and the closing attitude.
void AddInertial(Columns& columns, Inertial kind) {
    Add(columns, {{"Ensemble counter", nullptr}, {"Timer", "(s)"}});
    // The delta kinds start with angle and velocity increments, and the others with acceleration
    // and angular rate. Each kind then adds at most one magnetic triple, and only the two
    // orientation kinds add the matrix.
    const bool delta = kind == Inertial::DeltaOrientation || kind == Inertial::DeltaField;
    if (delta) {
        AddAxes(columns, kDeltaAngles, "(rad)");
        AddAxes(columns, kDeltaVelocities, "(m/s)");
    } else {
        AddAxes(columns, kAccelerations, "(g)");
        AddAxes(columns, kRates, "(rad/s)");
    }
    if (kind == Inertial::DeltaField) AddAxes(columns, kField, "(Gauss)");
    if (kind == Inertial::MotionOrientation || kind == Inertial::Stabilized) {
        AddAxes(columns, kMagnetometer, "(Gauss)");
    }
    if (kind == Inertial::DeltaOrientation || kind == Inertial::MotionOrientation) {
        for (const auto& row : kOrientationRows) AddAxes(columns, row, nullptr);
    }
    // Every inertial kind ends with heading, pitch and roll.
    AddAttitude(columns);
}

// The velocimeter's velocity table; the inertial columns follow from column 19.
Columns VelocimeterColumns(Inertial inertial) {
    Columns columns;
    Add(columns, {{"Burst counter", nullptr}, {"Ensemble counter", "(1-65536)"}});
    AddVelocities(columns);
    AddPerBeam(columns, kAmplitudes, "(counts)");
    AddPerBeam(columns, kSnr, "(dB)");
    AddPerBeam(columns, kCorrelations, "(%)");
    Add(columns, {{"Pressure", "(dbar)"},
                  {"Analog input 1", nullptr},
                  {"Analog input 2", nullptr},
                  {"Checksum", "(1=failed)"}});
    // The base table has 18 columns, so inertial numbering continues at 19; for example,
    // DeltaOrientation then spans columns 19-38.
    if (inertial != Inertial::None) AddInertial(columns, inertial);
    return columns;
}

// The velocimeter's system data: 16 columns, 13 without the attitude.
Columns VelocimeterSensorColumns(bool attitude) {
    Columns columns;
    AddSensorHead(columns);
    if (attitude) AddAttitude(columns);
    Add(columns,
        {{"Temperature", "(degrees C)"}, {"Analog input", nullptr}, {"Checksum", "(1=failed)"}});
    return columns;
}

// Eleven columns: time, burst counter, sample count and the noise amplitudes of three beams.
Columns VelocimeterHeaderColumns() {
    Columns columns;
    AddTime(columns);
    Add(columns, {{"Burst counter", nullptr}, {"Number of velocity samples", nullptr}});
    AddNoiseAmplitudes(columns, 3);
    return columns;
}

// BuildDescriptions calls this only with 1-4; the count indexes kBeams, which has four names.
Columns ProbeCheckColumns(int beams) {
    static constexpr const char* kBeams[] = {"Amplitude (Beam1)", "Amplitude (Beam2)",
                                             "Amplitude (Beam3)", "Amplitude (Beam4)"};
    Columns columns;
    Add(columns, {{"Sample", nullptr}, {"Distance", "(mm)"}});
    for (int b = 0; b < beams; ++b) Add(columns, {{kBeams[b], "(counts)"}});
    return columns;
}

// One value per cell: cell 1, cell 2, a dot line and the last cell n, whose column number is
// `last` ("n", or "n+2" behind two leading columns).
void AddCells(Columns& columns, const std::string& quantity, const char* unit,
              const char* last = "n") {
    // A cell range becomes four lines: cells 1 and 2 with the running number, an unnumbered dot
    // line, and the last cell printed with `last` instead of a number.
    Add(columns, {{quantity + " cell 1", unit},
                  {quantity + " cell 2", unit},
                  Text(" ."),
                  {quantity + " cell n", unit, last}});
}

Columns ProfileBeamColumns(ProfileQuantityColumns quantity, bool counters) {
    Columns columns;
    if (counters) Add(columns, {{"Burst counter", nullptr}, {"Ensemble counter", nullptr}});
    // The two counter columns put cell 1 at column 3, so the last cell is column n+2.
    const char* last = counters ? "n+2" : "n";
    switch (quantity) {
        case ProfileQuantityColumns::Velocity:
            AddCells(columns, "Velocity", "(m/s)", last);
            break;
        case ProfileQuantityColumns::Amplitude:
            AddCells(columns, "Amplitude", "(counts)", last);
            break;
        case ProfileQuantityColumns::Correlation:
            AddCells(columns, "Correlation", "(%)", last);
            break;
    }
    return columns;
}

// One line per cell of a high-resolution profile.
Columns HighResolutionColumns() {
    // Fifteen columns; the fractional seconds range marks the sub-second times of this table.
    Columns columns;
    AddTime(columns, "(0-59.999)");
    AddVelocities(columns);
    AddPerBeam(columns, kAmplitudes, "(counts)");
    AddPerBeam(columns, kCorrelations, "(%)");
    return columns;
}

Columns ProfileCsvColumns() {
    Columns columns;
    // With this order, speed and direction of cell 1 fall on columns 10 and 11, which the closing
    // text line refers to.
    Add(columns, {{"Date and time", nullptr}, {"Battery voltage", "(V)"}});
    AddAttitude(columns);
    Add(columns, {{"Pressure", "(dbar)"},
                  {"Temperature", "(degrees C)"},
                  {"Analog input 1", nullptr},
                  {"Analog input 2", nullptr},
                  {"Speed (cell 1)", "(m/s)"},
                  {"Direction (cell 1)", "(degrees)"},
                  Text("10-11 repeated for all cells in profile.")});
    return columns;
}

Columns WaveHeaderColumns() {
    Columns columns;
    AddTime(columns);
    // Twenty-six columns in all: time, five burst values, attitude, four pressure and cell values,
    // four noise amplitudes and four AST values.
    Add(columns, {{"Burst counter", nullptr},
                  {"Number of wave data records", nullptr},
                  {"Cell position", "(m)"},
                  {"Battery voltage", "(V)"},
                  {"Soundspeed", "(m/s)"}});
    AddAttitude(columns);
    Add(columns, {{"Minimum pressure", "(dbar)"},
                  {"Maximum pressure", "(dbar)"},
                  {"Temperature", "(degrees C)"},
                  {"Cell size", "(m)"}});
    AddNoiseAmplitudes(columns, kWaveBeams);
    Add(columns, {{"AST window start", "(m)"},
                  {"AST window size", "(m)"},
                  {"AST window offset", "(m)"},
                  {"Clipped", nullptr}});
    return columns;
}

Columns WaveDataColumns(bool time, bool headingTilt) {
    Columns columns;
    // The leading columns are either the six time columns or the two counters; the rest is the
    // same. Without time this gives 13 columns, or 16 with heading and tilt; with time 17 or 20.
    if (time) {
        AddTime(columns, "(0-59.9)");
    } else {
        Add(columns, {{"Burst counter", nullptr}, {"Ensemble counter", nullptr}});
    }
    Add(columns, {{"Pressure", "(dbar)"},
                  {"AST distance 1 (Beam4)", "(m)"},
                  {"AST distance 2 (Beam4)", "(m)"},
                  {"AST quality (Beam4)", "(counts)"},
                  {"Analog input", nullptr}});
    AddVelocities(columns);
    AddPerBeam(columns, kAmplitudes, "(counts)");
    if (headingTilt) AddAttitude(columns);
    return columns;
}

// The onboard wave parameters; the long form carries four more periods, two AST distances
// and one more count.
Columns WaveParameterColumns(bool shortForm) {
    // The long form has 31 columns and the short form 24; the three long-only blocks are inserted
    // at their own positions, so later column numbers differ between the forms.
    Columns columns;
    AddTime(columns);
    Add(columns, {{"Spectrum basis type", "(0=pressure 1=velocity 3=AST)"},
                  {"Significant height (Hm0)", "(m)"},
                  {"Mean 1/3 height (H3)", "(m)"},
                  {"Mean 1/10 height (H10)", "(m)"},
                  {"Maximum height (Hmax)", "(m)"},
                  {"Mean period (Tm02)", "(s)"},
                  {"Peak period (Tp)", "(s)"},
                  {"Mean zero-crossing period (Tz)", "(s)"}});
    if (!shortForm) {
        Add(columns,
            {{"Period 1", "(s)"}, {"Period 2", "(s)"}, {"Period 3", "(s)"}, {"Period 4", "(s)"}});
    }
    Add(columns, {{"Peak direction", "(degrees)"},
                  {"Directional spread", "(degrees)"},
                  {"Mean direction", "(degrees)"},
                  {"Unidirectivity index", nullptr},
                  {"Mean pressure", "(dbar)"}});
    if (!shortForm) Add(columns, {{"AST distance 1", "(m)"}, {"AST distance 2", "(m)"}});
    Add(columns, {{"Number of no-detects", nullptr}, {"Number of bad detects", nullptr}});
    if (!shortForm) Add(columns, {{"Count", nullptr}});
    Add(columns, {{"Current speed (wave cell)", "(m/s)"},
                  {"Current direction (wave cell)", "(degrees)"},
                  {"Error code", nullptr}});
    return columns;
}

Columns WaveBandColumns() {
    // Sixteen columns: time and ten band values.
    Columns columns;
    AddTime(columns);
    Add(columns, {{"Spectrum basis type", "(0=pressure 1=velocity 3=AST)"},
                  {"Low frequency", "(Hz)"},
                  {"High frequency", "(Hz)"},
                  {"Significant height (Hm0)", "(m)"},
                  {"Mean period (Tm02)", "(s)"},
                  {"Peak period (Tp)", "(s)"},
                  {"Peak direction", "(degrees)"},
                  {"Directional spread", "(degrees)"},
                  {"Mean direction", "(degrees)"},
                  {"Error code", nullptr}});
    return columns;
}

Columns WaveSpectrumColumns() {
    // Only text lines, so Describe prints no column numbers for this table.
    return {Text("First line:  Frequencies (Hz)"),
            Text("Next lines:  Power spectrum (m^2/Hz), one line per burst"),
            Text("[columns = # frequencies]")};
}

Columns WaveFourierColumns() {
    return {Text("Fourier Coefficients:"), Text("A1 [rows = # frequencies]"),
            Text("B1 [rows = # frequencies]"), Text("A2 [rows = # frequencies]"),
            Text("B2 [rows = # frequencies]")};
}

// The meaning of the stage record's header values is the instrument's own: they are printed
// in record order (decimals from words, counts from bytes) and described by position; then one
// value per cell.
Columns StageColumns() {
    constexpr int kStageHeaderColumns = 14;
    Columns columns;
    // The header values are numbered 1-14, so the first cell lands on column 15 and the last on
    // n+14.
    for (int i = 1; i <= kStageHeaderColumns; ++i) {
        Add(columns, {{"Stage value " + std::to_string(i), nullptr}});
    }
    AddCells(columns, "Stage value", "(counts)", "n+14");
    return columns;
}

Columns RangeColumns() {
    Columns columns;
    // Time, distance and four noise amplitudes make 11 columns, so the last amplitude cell is
    // column n+11.
    AddTime(columns);
    Add(columns, {{"Distance", "(m)"}});
    AddNoiseAmplitudes(columns, kRangeBeams);
    AddCells(columns, "Amplitude", "(counts)", "n+11");
    return columns;
}

// The stage profile's sensor columns, then one group of columns per cell: velocity and
// amplitude of each of its two beams.
Columns StageProfileColumns() {
    Columns columns;
    // The ten head columns plus temperature and two analog inputs make 13, so the four cell-1
    // columns are 14-17, as the closing text states.
    AddSensorHead(columns);
    Add(columns, {{"Temperature", "(degrees C)"},
                  {"Analog input 1", nullptr},
                  {"Analog input 2", nullptr},
                  {"Velocity (Beam1) cell 1", "(m/s)"},
                  {"Velocity (Beam2) cell 1", "(m/s)"},
                  {"Amplitude (Beam1) cell 1", "(counts)"},
                  {"Amplitude (Beam2) cell 1", "(counts)"},
                  Text("14-17 repeated for all cells in profile.")});
    return columns;
}

// For example, the seventh column {"Pressure", "(dbar)"} becomes " 7", three blanks, "Pressure"
// padded to 33 characters, then "(dbar)". Text lines take no number, and snprintf cuts any line
// longer than the buffer.
std::string Describe(const Columns& columns) {
    std::string text;
    char line[160];
    int number = 0;
    for (const Column& column : columns) {
        // The separator comes before every line but the first, so the description ends without a
        // line end, as the header expects.
        if (!text.empty()) text += '\n';
        if (column.raw) {
            text += column.name;
            continue;
        }
        ++number;
        char counter[16];
        // A column with its own label still advances the count; it only prints the label in place
        // of the number.
        if (column.number) {
            std::snprintf(counter, sizeof counter, "%2s", column.number);
        } else {
            std::snprintf(counter, sizeof counter, "%2d", number);
        }
        if (column.unit) {
            std::snprintf(line, sizeof line, "%s   %-*s%s", counter, kNameWidth,
                          column.name.c_str(), column.unit);
        } else {
            std::snprintf(line, sizeof line, "%s   %s", counter, column.name.c_str());
        }
        text += line;
    }
    return text;
}

// Relies on NetCdf being the last enumerator; a table declared after it would get an empty view
// from ColumnDescription.
constexpr std::size_t kTableCount = static_cast<std::size_t>(ColumnTable::NetCdf) + 1;

// Each text is stored under the enumerator that the public mapping functions return for the same
// flags, so the table a caller picks and the text stored for it agree. None is never set, so its
// description stays empty.
std::array<std::string, kTableCount> BuildDescriptions() {
    std::array<std::string, kTableCount> texts;
    auto set = [&texts](ColumnTable table, const Columns& columns) {
        texts[static_cast<std::size_t>(table)] = Describe(columns);
    };
    // Of the 16 flag combinations, only those with MS5 on the base form are kept: five forms times
    // two counter settings, filling all ten velocity enumerators.
    for (const bool counters : {false, true}) {
        for (const bool extended : {false, true}) {
            for (const bool ct : {false, true}) {
                for (const bool ms5 : {false, true}) {
                    // The MS5 tail belongs to the base form only.
                    if (ms5 && (extended || ct)) continue;
                    set(VelocityColumnTable(extended, ct, ms5, counters),
                        VelocityColumns(extended, ct, ms5, counters));
                }
            }
        }
    }
    set(ColumnTable::ProfileSensor, ProfileSensorColumns(false));
    set(ColumnTable::ProfileSensorProduction, ProfileSensorColumns(true));
    // Both are fixed text rather than columns, each line beginning with a blank.
    texts[static_cast<std::size_t>(ColumnTable::Nmea)] =
        " Refer to Interface Guide for format description.";
    texts[static_cast<std::size_t>(ColumnTable::NetCdf)] =
        " NetCDF-4 file (CF-1.8 conventions): the velocity table's values as variables over\n"
        " time, the diagnostics in the group diagnostics; ncdump -h lists them with their units.";
    set(ColumnTable::SensorRecord, SensorRecordColumns());
    set(ColumnTable::Velocimeter, VelocimeterColumns(Inertial::None));
    set(ColumnTable::VelocimeterInertialDeltaOrientation,
        VelocimeterColumns(Inertial::DeltaOrientation));
    set(ColumnTable::VelocimeterInertialMotionOrientation,
        VelocimeterColumns(Inertial::MotionOrientation));
    set(ColumnTable::VelocimeterInertialStabilized, VelocimeterColumns(Inertial::Stabilized));
    set(ColumnTable::VelocimeterInertialDeltaField, VelocimeterColumns(Inertial::DeltaField));
    set(ColumnTable::VelocimeterSensor, VelocimeterSensorColumns(true));
    set(ColumnTable::VelocimeterSensorShort, VelocimeterSensorColumns(false));
    set(ColumnTable::VelocimeterHeader, VelocimeterHeaderColumns());
    // One table per beam count from 1 to 4, filling the four probe-check enumerators.
    for (int beams = 1; beams <= 4; ++beams) {
        set(ProbeCheckColumnTable(beams), ProbeCheckColumns(beams));
    }
    for (const bool counters : {false, true}) {
        for (const auto quantity :
             {ProfileQuantityColumns::Velocity, ProfileQuantityColumns::Amplitude,
              ProfileQuantityColumns::Correlation}) {
            set(ProfileBeamColumnTable(quantity, counters), ProfileBeamColumns(quantity, counters));
        }
    }
    set(ColumnTable::HighResolution, HighResolutionColumns());
    set(ColumnTable::ProfileCsv, ProfileCsvColumns());
    set(ColumnTable::WaveHeader, WaveHeaderColumns());
    set(ColumnTable::WaveData, WaveDataColumns(false, false));
    set(ColumnTable::WaveDataHeadingTilt, WaveDataColumns(false, true));
    set(ColumnTable::WaveDataTime, WaveDataColumns(true, false));
    set(ColumnTable::WaveDataTimeHeadingTilt, WaveDataColumns(true, true));
    set(ColumnTable::WaveParameters, WaveParameterColumns(false));
    set(ColumnTable::WaveParametersShort, WaveParameterColumns(true));
    set(ColumnTable::WaveBands, WaveBandColumns());
    set(ColumnTable::WaveSpectrum, WaveSpectrumColumns());
    set(ColumnTable::WaveFourier, WaveFourierColumns());
    set(ColumnTable::Stage, StageColumns());
    set(ColumnTable::Range, RangeColumns());
    set(ColumnTable::StageProfile, StageProfileColumns());
    return texts;
}

bool IsInertialTable(ColumnTable table) {
    return table == ColumnTable::VelocimeterInertialDeltaOrientation ||
           table == ColumnTable::VelocimeterInertialMotionOrientation ||
           table == ColumnTable::VelocimeterInertialStabilized ||
           table == ColumnTable::VelocimeterInertialDeltaField;
}

// The full sensor record; the short one is the 16-byte form.
constexpr std::size_t kSensorRecordBytes = 32;

}  // namespace

// Extended is tested first, then CT, so MS5 only matters when both are off. For example, (false,
// false, true, true) gives VelocityCountersMs5, and (true, false, true, false) gives
// VelocityExtended.
ColumnTable VelocityColumnTable(bool extended, bool ct, bool ms5, bool counters) {
    // The MS5 tail belongs to the base form only.
    if (extended) {
        if (ct)
            return counters ? ColumnTable::VelocityCountersExtendedCt
                            : ColumnTable::VelocityExtendedCt;
        return counters ? ColumnTable::VelocityCountersExtended : ColumnTable::VelocityExtended;
    }
    if (ct) return counters ? ColumnTable::VelocityCountersCt : ColumnTable::VelocityCt;
    if (ms5) return counters ? ColumnTable::VelocityCountersMs5 : ColumnTable::VelocityMs5;
    return counters ? ColumnTable::VelocityCounters : ColumnTable::Velocity;
}

// Any size other than 32 maps to None, so that file is listed by its name only.
ColumnTable SensorRecordColumnTable(std::size_t recordBytes) {
    return recordBytes == kSensorRecordBytes ? ColumnTable::SensorRecord : ColumnTable::None;
}

// Out-of-range counts are clamped: 0 or less gives one beam, and 5 or more gives four.
ColumnTable ProbeCheckColumnTable(int beams) {
    if (beams <= 1) return ColumnTable::ProbeCheck1Beam;
    if (beams == 2) return ColumnTable::ProbeCheck2Beams;
    if (beams == 3) return ColumnTable::ProbeCheck3Beams;
    return ColumnTable::ProbeCheck4Beams;
}

ColumnTable ProfileBeamColumnTable(ProfileQuantityColumns quantity, bool counters) {
    switch (quantity) {
        case ProfileQuantityColumns::Amplitude:
            return counters ? ColumnTable::ProfileBeamAmplitudeCounters
                            : ColumnTable::ProfileBeamAmplitude;
        case ProfileQuantityColumns::Correlation:
            return counters ? ColumnTable::ProfileBeamCorrelationCounters
                            : ColumnTable::ProfileBeamCorrelation;
        // Velocity and any other value take the velocity tables.
        default:
            return counters ? ColumnTable::ProfileBeamVelocityCounters
                            : ColumnTable::ProfileBeamVelocity;
    }
}

ColumnTable InertialColumnTable(std::uint8_t innerType) {
    switch (innerType) {
        case CINSData::kDeltaAngleVelocityOrientation:
            return ColumnTable::VelocimeterInertialDeltaOrientation;
        case CINSData::kAccelRateMagOrientation:
            return ColumnTable::VelocimeterInertialMotionOrientation;
        case CINSData::kStabilizedAccelRateMag:
            return ColumnTable::VelocimeterInertialStabilized;
        case CINSData::kDeltaAngleVelocityMag:
            return ColumnTable::VelocimeterInertialDeltaField;
        default:
            // Unknown inner types and types without values get the plain velocimeter table.
            return ColumnTable::Velocimeter;
    }
}

// For example, (Velocimeter, VelocimeterInertialDeltaField) upgrades to the inertial table, while
// (VelocimeterInertialDeltaField, Velocimeter) keeps the inertial one, since only None and the
// plain velocimeter table are ever replaced.
ColumnTable CombinedColumnTable(ColumnTable noted, ColumnTable added) {
    if (noted == ColumnTable::None) return added;
    if (noted == ColumnTable::Velocimeter && IsInertialTable(added)) return added;
    return noted;
}

std::string_view ColumnDescription(ColumnTable table) {
    // Built once, on the first call, and kept until program end, so the returned views stay valid
    // for callers.
    static const std::array<std::string, kTableCount> texts = BuildDescriptions();
    const auto index = static_cast<std::size_t>(table);
    // A value outside the enumerators gives an empty view rather than reading past the array.
    if (index >= texts.size()) return {};
    return texts[index];
}

// Each file gets a dash line, its path in brackets and its description. Since descriptions end
// without a line end, the next file's leading "\n" separates them; an empty list leaves only the
// title.
std::string header::ColumnDescriptionsText(const std::vector<HeaderOutputFile>& outputs) {
    std::string text = "\nData file format";
    for (const HeaderOutputFile& output : outputs) {
        text += '\n';
        text.append(header::kDashCount, '-');
        text += "\n[";
        text += output.path;
        text += "]\n";
        text += ColumnDescription(output.columns);
    }
    return text;
}

std::string FormatColumnDescriptions(const std::vector<HeaderOutputFile>& outputs) {
    // "\n" becomes CR LF only after assembly, as FormatHeaderSections does for its part.
    return header::WithCrLf(header::ColumnDescriptionsText(outputs));
}

}  // namespace hydrel
