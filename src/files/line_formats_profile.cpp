/*
 * Writes profile records into the fixed-width tables and the .csv file. AppendProfileSensorColumns
 * builds the sensor head of a record. AppendProfileSensorLine ends that head as a line of its own,
 * and AppendProfileTable follows it with one line per cell. Beam lines, .csv rows and
 * high-resolution lines read CCurrentData directly. Most writers refuse a record whose beam or
 * cell count is out of range; the record's identifier byte at index 1 selects the high-resolution
 * and variant columns.
 */
#include "files/line_formats_profile.h"

#include "data/current_data.h"
#include "data/record_ids.h"
#include "data/sensor_data.h"
#include "files/text_format.h"

namespace hydrel::lines {
namespace {

namespace id = record_id;

// Records shorter than this are refused before index 1 is read for the identifier.
constexpr std::size_t kSensorHeaderEnd = 30;
// High-resolution lines always carry three beam columns per quantity. Beams the record lacks print
// as 0, and beams past the third are dropped.
constexpr int kTableBeams = 3;
// Cell positions under one metre get a third decimal in the .csv head line.
constexpr double kFineLabelBelow = 1.0;

// Beams must be 1..kMaxBeams and cells 0..kMaxCells. Zero cells passes, which leaves a head line
// with no cell lines under it.
bool GeometryFits(int beams, int cells) {
    return beams >= 1 && beams <= kMaxBeams && cells >= 0 && cells <= kMaxCells;
}

// Only the low eight bits of the error word are shown as binary digits.
std::uint8_t ErrorLowByte(const CSensorData& sensor) {
    return static_cast<std::uint8_t>(sensor.Error & 0xFF);
}

}  // namespace

bool IsHighResolutionProfile(std::uint8_t identifier) {
    return identifier == id::kHighResProfile || identifier == id::kHighResSubRecord;
}

bool AppendProfileBeamLine(std::string& out, const CCurrentData& current, ProfileQuantity quantity,
                           int beam, const std::optional<ProfileCounters>& counters,
                           bool fineVelocity) {
    const int cells = current.RecordCells;
    // Testing beam + 1 against the limits together with beam < 0 admits beam indices 0 to
    // kMaxBeams - 1.
    if (!GeometryFits(beam + 1, cells) || beam < 0) return false;
    // With counters, the line opens with burst, ensemble and a separator, so the first cell value
    // follows them directly; without counters, the first value starts the line.
    if (counters) {
        text::AppendInt(out, counters->burst, 5);
        AppendIntColumn(out, counters->ensemble, 5);
        AppendSeparator(out);
    }
    for (int c = 0; c < cells; ++c) {
        if (c > 0) AppendSeparator(out);
        switch (quantity) {
            case ProfileQuantity::Velocity:
                // Fine velocity scaling adds a fourth decimal.
                text::AppendFixed(out, current.Velocity(beam, c), 8, fineVelocity ? 4 : 3);
                break;
            case ProfileQuantity::Amplitude:
                text::AppendFixed(out, current.Amplitude(beam, c), 6, 1);
                break;
            case ProfileQuantity::Correlation:
                text::AppendFixed(out, current.Correlation(beam, c), 6, 1);
                break;
        }
    }
    out += kLineEnd;
    return true;
}

bool AppendProfileSensorColumns(std::string& out, std::span<const std::uint8_t> record,
                                const CSensorData& sensor, const CCurrentData& current,
                                const ProfileCounters& counters,
                                const ProfileSensorColumns& columns) {
    if (record.size() < kSensorHeaderEnd) return false;
    const std::uint8_t identifier = record[1];
    const bool highResolution = IsHighResolutionProfile(identifier);
    AppendDateTime(out, sensor.RecordClock);
    // High-resolution records add the milliseconds of their clock and the burst and ensemble
    // counters after the time columns.
    if (highResolution) {
        AppendMilliseconds(out, sensor.RecordClock.wMilliseconds);
        AppendIntColumn(out, counters.burst, 5);
        AppendIntColumn(out, counters.ensemble, 5);
    }
    AppendSeparator(out);
    AppendBinaryDigits(out, ErrorLowByte(sensor));
    AppendSeparator(out);
    AppendBinaryDigits(out, sensor.Status);
    AppendFixedColumn(out, sensor.Battery, 5, 1);
    AppendFixedColumn(out, sensor.SoundSpeed, 6, 1);
    AppendFixedColumn(out, sensor.Heading, 5, 1);
    AppendFixedColumn(out, sensor.Pitch, 5, 1);
    AppendFixedColumn(out, sensor.Roll, 5, 1);
    // The second profile variant keeps a distance where the others keep the pressure.
    const double pressure =
        identifier == id::kProfileVariant ? current.AuxDistance[0] : sensor.Pressure;
    AppendFixedColumn(out, pressure, 7, 3);
    AppendFixedColumn(out, sensor.Temperature, 6, 2);
    AppendSeparator(out);
    columns.analog.Append(out, 1, sensor.AnalogIn1, sensor.Temperature);
    AppendSeparator(out);
    columns.analog.Append(out, 2, sensor.AnalogIn2, sensor.Temperature);
    // The bridge and pressure-sensor columns appear only when requested, and only for long profile
    // records.
    if (columns.pressureDiagnostics && identifier == id::kLongProfile) {
        out += ' ';
        text::AppendInt(out, sensor.BridgeOutput, 8);
        AppendSeparator(out);
        out += ' ';
        text::AppendInt(out, sensor.BridgeReference, 8);
        AppendSeparator(out);
        out += ' ';
        text::AppendInt(out, sensor.RawPressure, 8);
        AppendSeparator(out);
        out += ' ';
        text::AppendFixed(out, sensor.PressureSensorTemperature, 8, 2);
    }
    return true;
}

bool AppendProfileSensorLine(std::string& out, std::span<const std::uint8_t> record,
                             const CSensorData& sensor, const CCurrentData& current,
                             const ProfileCounters& counters, const ProfileSensorColumns& columns) {
    if (!AppendProfileSensorColumns(out, record, sensor, current, counters, columns)) {
        return false;
    }
    out += kLineEnd;
    return true;
}

bool AppendProfileTable(std::string& out, std::span<const std::uint8_t> record,
                        const CSensorData& sensor, const CCurrentData& current,
                        const ProfileCounters& counters, const ProfileSensorColumns& columns,
                        const ProfileGeometry& geometry, CoordinateSystem coordinates,
                        bool fineVelocity) {
    const int beams = current.RecordBeams;
    const int cells = current.RecordCells;
    // Checked here because record[1] is read before AppendProfileSensorColumns runs.
    if (!GeometryFits(beams, cells) || record.size() < kSensorHeaderEnd) return false;
    const bool highResolution = IsHighResolutionProfile(record[1]);
    const std::size_t start = out.size();
    if (!AppendProfileSensorColumns(out, record, sensor, current, counters, columns)) {
        // Trims anything the head appended, so a refused record leaves out as it was.
        out.resize(start);
        return false;
    }
    // The head line ends with the beam and cell counts, which tell a reader how many cell lines
    // follow.
    AppendIntColumn(out, beams, 1);
    AppendIntColumn(out, cells, 3);
    out += kLineEnd;
    for (int c = 0; c < cells; ++c) {
        text::AppendInt(out, c + 1, 3);
        // Cell positions step from the first cell: a first cell of 0.5 and a cell size of 0.25 put
        // index 2 at 1.0. High-resolution records get one more decimal.
        AppendFixedColumn(out, geometry.firstCell + c * geometry.cellSize, highResolution ? 7 : 6,
                          highResolution ? 3 : 2);
        for (int b = 0; b < beams; ++b)
            AppendFixedColumn(out, current.Velocity(b, c), 7, fineVelocity ? 4 : 3);
        for (int b = 0; b < beams; ++b) AppendFixedColumn(out, current.Amplitude(b, c), 5, 1);
        if (highResolution) {
            for (int b = 0; b < beams; ++b) AppendFixedColumn(out, current.Correlation(b, c), 5, 1);
        }
        // Beams 1 and 2 form the horizontal pair. A one-beam record uses 0 for the second, so its
        // speed is the absolute velocity of beam 1 outside beam coordinates.
        const double v2 = beams > 1 ? current.Velocity(1, c) : 0.0;
        const SpeedDirection sd = ComputeSpeedDirection(current.Velocity(0, c), v2, coordinates);
        AppendFixedColumn(out, sd.speed, 7, 3);
        AppendFixedColumn(out, sd.direction, 7, 2);
        AppendIntColumn(out, 0, 1);
        out += kLineEnd;
    }
    return true;
}

void AppendProfileCsvHeader(std::string& out, std::string_view delimiter, int cells,
                            const ProfileGeometry& geometry) {
    out += "DateTime";
    for (const char* name : {"Battery", "Heading", "Pitch", "Roll", "Pressure", "Temperature",
                             "AnalogIn1", "AnalogIn2"}) {
        out += delimiter;
        out += name;
    }
    // Clamped to 0..kMaxCells, so the header never names more cells than a row can hold.
    if (cells < 0) cells = 0;
    if (cells > kMaxCells) cells = kMaxCells;
    for (int c = 0; c < cells; ++c) {
        const double position = geometry.firstCell + c * geometry.cellSize;
        // Positions under one metre get three decimals: a cell at 0.75 is labelled
        // Speed#1(0.750m), and one at 1.25 is labelled (1.25m).
        const int decimals = position < kFineLabelBelow ? 3 : 2;
        for (const char* name : {"Speed#", "Dir#"}) {
            out += delimiter;
            out += name;
            text::AppendInt(out, c + 1, 0);
            out += '(';
            text::AppendFixed(out, position, 0, decimals);
            out += "m)";
        }
    }
    out += kLineEnd;
}

bool AppendProfileCsvRow(std::string& out, std::string_view delimiter, const CSensorData& sensor,
                         const CCurrentData& current, const AnalogColumns& analog,
                         CoordinateSystem coordinates) {
    const int beams = current.RecordBeams;
    const int cells = current.RecordCells;
    if (!GeometryFits(beams, cells)) return false;
    // The .csv date is one field, MM/DD/YYYY HH:MM:SS, rather than the six columns of the tables.
    const CalendarFields& t = sensor.RecordClock;
    text::AppendInt(out, t.wMonth, 2, 2);
    out += '/';
    text::AppendInt(out, t.wDay, 2, 2);
    out += '/';
    text::AppendInt(out, t.wYear, 4, 4);
    out += ' ';
    text::AppendInt(out, t.wHour, 2, 2);
    out += ':';
    text::AppendInt(out, t.wMinute, 2, 2);
    out += ':';
    text::AppendInt(out, t.wSecond, 2, 2);
    auto value = [&](double v, int precision) {
        out += delimiter;
        text::AppendFixed(out, v, 0, precision);
    };
    // Values follow the header's order: battery, heading, pitch, roll, pressure, temperature, then
    // the analog inputs. Sound speed is not written.
    value(sensor.Battery, 1);
    value(sensor.Heading, 1);
    value(sensor.Pitch, 1);
    value(sensor.Roll, 1);
    value(sensor.Pressure, 3);
    value(sensor.Temperature, 2);
    for (int input = 1; input <= 2; ++input) {
        out += delimiter;
        const long long counts = input == 1 ? sensor.AnalogIn1 : sensor.AnalogIn2;
        if (analog.Scales()) {
            std::string scaled;
            analog.Append(scaled, input, counts, sensor.Temperature);
            // Append pads the scaled value to five characters. The leading blanks are cut because
            // .csv fields are not aligned, so "  3.2" is written as "3.2".
            out += scaled.substr(scaled.find_first_not_of(' '));
        } else {
            text::AppendInt(out, counts, 0);
        }
    }
    for (int c = 0; c < cells; ++c) {
        const double v2 = beams > 1 ? current.Velocity(1, c) : 0.0;
        const SpeedDirection sd = ComputeSpeedDirection(current.Velocity(0, c), v2, coordinates);
        value(sd.speed, 3);
        value(sd.direction, 2);
    }
    out += kLineEnd;
    return true;
}

bool AppendHighResolutionLines(std::string& out, const CSensorData& sensor,
                               const CCurrentData& current, bool fineVelocity) {
    const int beams = current.RecordBeams;
    const int cells = current.RecordCells;
    if (!GeometryFits(beams, cells)) return false;
    // Caps the beams read at three; a two-beam record fills the third beam's columns with 0.
    const int shown = beams < kTableBeams ? beams : kTableBeams;
    // Each cell becomes its own line, stamped with the record's time and milliseconds, so all
    // cells of one record share a timestamp.
    for (int c = 0; c < cells; ++c) {
        AppendDateTime(out, sensor.RecordClock);
        AppendMilliseconds(out, sensor.RecordClock.wMilliseconds);
        for (int b = 0; b < kTableBeams; ++b) {
            AppendFixedColumn(out, b < shown ? current.Velocity(b, c) : 0.0, 8,
                              fineVelocity ? 4 : 3);
        }
        for (int b = 0; b < kTableBeams; ++b)
            AppendIntColumn(out, b < shown ? current.Amplitude(b, c) : 0, 5);
        for (int b = 0; b < kTableBeams; ++b) {
            AppendIntColumn(out, b < shown ? current.Correlation(b, c) : 0, 5);
        }
        out += kLineEnd;
    }
    return true;
}

}  // namespace hydrel::lines
