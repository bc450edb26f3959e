/*
 * Turns an accepted instrument record into ASCII text for the recording's text file.
 * AppendAsciiRecord picks a formatter by record identifier. Each formatter reads the parsed
 * current, sensor and configuration data from AsciiRecordContext and appends CRLF-terminated lines
 * to the caller's string. Velocity and velocimeter records give one line. Profiles give a header
 * line plus one line per cell. Beam and cell counts are clamped before any loop indexes the data
 * arrays.
 */
#include "link/recording_ascii.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "config/config_records.h"
#include "data/record_ids.h"

namespace hydrel::link {
namespace {

namespace id = record_id;

constexpr const char* kSeparator = " ";
constexpr const char* kLineEnd = "\r\n";
// Degrees per radian, as the direction column has always been computed.
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kFullCircle = 360.0;
// Coordinate system word of beam coordinates.
constexpr std::uint16_t kBeamCoordinates = 2;
// Hardware variant whose profiles print the correlations too.
constexpr std::uint16_t kCorrelationVariant = 0x6767;
// Units of the velocimeters' average interval word.
constexpr double kSwivoTicksPerSecond = 512.0;
constexpr double kMicrolaTicksPerSecond = 50000.0;

void Appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Formats into a 256-byte stack buffer. vsnprintf returns the untruncated length, so longer output
// is cut to 255 characters. A negative or zero result appends nothing.
void Appendf(std::string& out, const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n > 0) out.append(buffer, static_cast<std::size_t>(std::min<int>(n, sizeof buffer - 1)));
}

// Clamping keeps every per-beam and per-cell loop between one iteration and the array bounds; a
// configured count of 0 still prints one beam or cell.
int Beams(const AsciiRecordContext& c) { return std::clamp(c.beams, 1, kMaxBeams); }
int Cells(const AsciiRecordContext& c) { return std::clamp(c.cells, 1, kMaxCells); }

// Month, day, year, hour, minute, second.
void AppendTime(std::string& out, const CSystemTime& t) {
    // Each field is zero-padded, so month 3 prints as "03" and the year always has at least four
    // digits.
    Appendf(out, "%2.2d%s%2.2d%s%4.4d%s%2.2d%s%2.2d%s%2.2d", t.wMonth, kSeparator, t.wDay,
            kSeparator, t.wYear, kSeparator, t.wHour, kSeparator, t.wMinute, kSeparator, t.wSecond);
}

// Error code, status, battery, sound speed, heading, pitch, roll, `pressure`, temperature and
// the analog inputs: the sensor columns shared by the profile lines.
void AppendSensorColumns(std::string& out, const CSensorData& s, double pressure) {
    // Pressure is a parameter so that a profile header can print another value in that column.
    Appendf(out, "%s%4d%s%4d%s%5.1f%s%6.1f%s%5.1f%s%5.1f%s%5.1f%s%7.3f%s%6.2f%s%5d%s%5d",
            kSeparator, s.Error, kSeparator, s.Status, kSeparator, s.Battery, kSeparator,
            s.SoundSpeed, kSeparator, s.Heading, kSeparator, s.Pitch, kSeparator, s.Roll,
            kSeparator, pressure, kSeparator, s.Temperature, kSeparator, s.AnalogIn1, kSeparator,
            s.AnalogIn2);
}

// Only the first three beams of cell 0 are printed, whatever the configured beam count. The time
// comes from the current record's clock, not the sensor's.
void AppendVelocity(std::string& out, const AsciiRecordContext& c) {
    const CCurrentData& v = c.current;
    const CSensorData& s = c.sensor;
    AppendTime(out, v.RecordClock);
    Appendf(out, "%s%4d%s%4d", kSeparator, s.Error, kSeparator, s.Status);
    for (int b = 0; b < 3; ++b) Appendf(out, "%s%7.3f", kSeparator, v.Velocity(b, 0));
    for (int b = 0; b < 3; ++b) Appendf(out, "%s%3d", kSeparator, v.Amplitude(b, 0));
    Appendf(out, "%s%5.1f%s%6.1f%s%5.1f%s%5.1f%s%5.1f%s%7.3f%s%6.2f%s%5d%s%5d", kSeparator,
            s.Battery, kSeparator, s.SoundSpeed, kSeparator, s.Heading, kSeparator, s.Pitch,
            kSeparator, s.Roll, kSeparator, s.Pressure, kSeparator, s.Temperature, kSeparator,
            s.AnalogIn1, kSeparator, s.AnalogIn2);
    // In beam coordinates speed and direction are not computed, and the result returned is the
    // default one.
    const SpeedDirection sd = ComputeSpeedDirection(v.Velocity(0, 0), v.Velocity(1, 0),
                                                    c.conf.CoordinateSystem() == kBeamCoordinates);
    Appendf(out, "%s%7.3f%s%7.1f%s", kSeparator, sd.speed, kSeparator, sd.direction, kLineEnd);
}

void AppendVelocimeter(std::string& out, const AsciiRecordContext& c) {
    const CCurrentData& v = c.current;
    const CSensorData& s = c.sensor;
    const int beams = Beams(c);
    const int cells = Cells(c);
    // The time, error, status and battery come from the sensor data, while pressure and the analog
    // inputs come from the current record itself.
    AppendTime(out, s.RecordClock);
    Appendf(out, "%s%5u%s%4d%s%4d%s%5.1f%s%6.1f%s%5.1f%s%5.1f%s%5.1f%s%7.3f%s%6.2f%s%5d%s%5d",
            kSeparator, v.EnsembleCounter, kSeparator, s.Error, kSeparator, s.Status, kSeparator,
            s.Battery, kSeparator, s.SoundSpeed, kSeparator, s.Heading, kSeparator, s.Pitch,
            kSeparator, s.Roll, kSeparator, v.Pressure, kSeparator, s.Temperature, kSeparator,
            v.AnalogIn1, kSeparator, v.AnalogIn2);
    // Columns are grouped by beam: every cell of beam 1, then every cell of beam 2, and so on;
    // amplitudes and correlations follow in the same order.
    for (int b = 0; b < beams; ++b)
        for (int k = 0; k < cells; ++k) Appendf(out, "%s%7.3f", kSeparator, v.Velocity(b, k));
    for (int b = 0; b < beams; ++b)
        for (int k = 0; k < cells; ++k) Appendf(out, "%s%3d", kSeparator, v.Amplitude(b, k));
    for (int b = 0; b < beams; ++b)
        for (int k = 0; k < cells; ++k) Appendf(out, "%s%3d", kSeparator, v.Correlation(b, k));
    out += kLineEnd;
}

// The first line of the profiles: time, sensor columns, beams and cells.
void AppendProfileHeader(std::string& out, const AsciiRecordContext& c, std::uint8_t identifier) {
    const CSensorData& s = c.sensor;
    // The second profile variant prints its auxiliary distance where the others print pressure.
    const double pressure =
        identifier == id::kProfileVariant ? c.current.AuxDistance[0] : s.Pressure;
    AppendTime(out, s.RecordClock);
    AppendSensorColumns(out, s, pressure);
    Appendf(out, "%s%1d%s%3d%s", kSeparator, Beams(c), kSeparator, Cells(c), kLineEnd);
}

void AppendProfile(std::string& out, const AsciiRecordContext& c, std::uint8_t identifier) {
    const CCurrentData& v = c.current;
    const int beams = Beams(c);
    AppendProfileHeader(out, c, identifier);
    // Correlation columns appear only for this hardware variant code; other variants print
    // velocity and amplitude per cell.
    const bool correlations = c.conf.VariantCode() == kCorrelationVariant;
    for (int k = 0; k < Cells(c); ++k) {
        // Cell numbers start at 1. The first velocity carries its own leading space in the format,
        // so it has no separator.
        Appendf(out, "%3d %8.3f", k + 1, v.Velocity(0, k));
        for (int b = 1; b < beams; ++b) Appendf(out, "%s%8.3f", kSeparator, v.Velocity(b, k));
        for (int b = 0; b < beams; ++b) Appendf(out, "%s%3d", kSeparator, v.Amplitude(b, k));
        if (correlations)
            for (int b = 0; b < beams; ++b) Appendf(out, "%s%3d", kSeparator, v.Correlation(b, k));
        out += kLineEnd;
    }
}

// A header line, then one line per cell with the cell number and each beam's amplitude.
void AppendAmplitudeProfile(std::string& out, const AsciiRecordContext& c) {
    const CCurrentData& v = c.current;
    AppendProfileHeader(out, c, id::kAmplitudeProfile);
    for (int k = 0; k < Cells(c); ++k) {
        Appendf(out, "%3d %3d", k + 1, v.Amplitude(0, k));
        for (int b = 1; b < Beams(c); ++b) Appendf(out, "%s%3d", kSeparator, v.Amplitude(b, k));
        out += kLineEnd;
    }
}

void AppendStageProfile(std::string& out, const AsciiRecordContext& c) {
    const CCurrentData& v = c.current;
    const CSensorData& s = c.sensor;
    AppendTime(out, s.RecordClock);
    // A single line: sensor columns, then distance and quality of both auxiliary channels, then
    // all velocities and amplitudes grouped by beam.
    AppendSensorColumns(out, s, s.Pressure);
    Appendf(out, "%s%5.1f%s%4d%s%5.1f%s%4d", kSeparator, v.AuxDistance[0], kSeparator,
            v.AuxQuality[0], kSeparator, v.AuxDistance[1], kSeparator, v.AuxQuality[1]);
    for (int b = 0; b < Beams(c); ++b)
        for (int k = 0; k < Cells(c); ++k) Appendf(out, "%s%7.3f", kSeparator, v.Velocity(b, k));
    for (int b = 0; b < Beams(c); ++b)
        for (int k = 0; k < Cells(c); ++k) Appendf(out, "%s%3d", kSeparator, v.Amplitude(b, k));
    out += kLineEnd;
}

void AppendLabVelocimeter(std::string& out, const AsciiRecordContext& c) {
    const CCurrentData& v = c.current;
    // The record's own beam and cell counts take precedence when positive; otherwise the context's
    // counts are used, and either is clamped.
    const int beams = std::clamp(v.RecordBeams > 0 ? v.RecordBeams : c.beams, 1, kMaxBeams);
    const int cells = std::clamp(v.RecordCells > 0 ? v.RecordCells : c.cells, 1, kMaxCells);
    char status[9] = {};
    // Status byte as eight characters, most significant bit first; 0x05 gives "00000101". The
    // ninth, zero element ends the string.
    for (int bit = 0; bit < 8; ++bit) status[bit] = (c.sensor.Status >> (7 - bit)) & 1 ? '1' : '0';
    // Elapsed time is the ensemble counter times the sample interval: counter 100 at 0.5 s prints
    // 50.000.
    Appendf(out, "%5d%s%9.3lf%s%8u%s%s", c.fileMarkCount, kSeparator,
            v.EnsembleCounter * c.sampleInterval, kSeparator, v.EnsembleCounter, kSeparator,
            status);
    // All cells go on one line. Each cell gives velocity, amplitude, signal-to-noise and
    // correlation across all beams.
    for (int k = 0; k < cells; ++k) {
        for (int b = 0; b < beams; ++b) Appendf(out, "%s%8.4f", kSeparator, v.Velocity(b, k));
        for (int b = 0; b < beams; ++b) Appendf(out, "%s%5d", kSeparator, v.Amplitude(b, k));
        for (int b = 0; b < beams; ++b) {
            // The noise floor is raised to at least 1 so the divisor is never zero. Amplitude 100
            // over noise 10 gives 20 dB.
            const double noise = std::max<double>(v.Noise[static_cast<std::size_t>(b)], 1.0);
            const double snr = 20.0 * std::log10(v.Amplitude(b, k) / noise);
            Appendf(out, "%s%6.1f", kSeparator, snr);
        }
        for (int b = 0; b < beams; ++b) Appendf(out, "%s%5d", kSeparator, v.Correlation(b, k));
    }
    out += kLineEnd;
}

}  // namespace

// Speed is the magnitude of the two components. Direction is measured from the vel2 axis toward
// vel1 and wrapped into [0, 360): vel1 = 1 and vel2 = 0 give 90, and vel1 = -1 and vel2 = 0 give
// -90 + 360 = 270.
SpeedDirection ComputeSpeedDirection(double vel1, double vel2, bool beamCoordinates) {
    SpeedDirection result;
    if (beamCoordinates) return result;
    result.speed = std::sqrt(vel1 * vel1 + vel2 * vel2);
    // A zero vector has no direction, so only the speed (0) is set.
    if (vel1 == 0.0 && vel2 == 0.0) return result;
    result.direction = std::atan2(vel1, vel2) * kDegreesPerRadian;
    if (result.direction < 0.0) result.direction += kFullCircle;
    return result;
}

// For the two velocimeter types the average interval word is in ticks: 1024 ticks of a Swivo give
// 2 s, and 25000 ticks of a Microla give 0.5 s. Other types return the measurement interval as
// configured.
double SampleIntervalSeconds(const CTsConf& conf) {
    switch (conf.Type()) {
        case InstrumentType::Swivo:
            return conf.AverageInterval() / kSwivoTicksPerSecond;
        case InstrumentType::Microla:
            return conf.AverageInterval() / kMicrolaTicksPerSecond;
        default:
            return conf.MeasurementInterval();
    }
}

void AppendAsciiRecord(std::uint8_t identifier, const AsciiRecordContext& context,
                       std::string& out) {
    // Identifiers not listed append nothing, so the caller's string is left as it was.
    switch (identifier) {
        case id::kVelocity:
            AppendVelocity(out, context);
            return;
        case id::kVelocimeterVelocity:
            AppendVelocimeter(out, context);
            return;
        case id::kLongProfile:
        case id::kProfile:
        case id::kLongProfile3Beams:
        case id::kProfileVariant:
        case id::kHighResProfile:
            AppendProfile(out, context, identifier);
            return;
        case id::kAmplitudeProfile:
            AppendAmplitudeProfile(out, context);
            return;
        case id::kStageProfile:
            AppendStageProfile(out, context);
            return;
        case id::kLabVelocimeterData:
            AppendLabVelocimeter(out, context);
            return;
        default:
            return;
    }
}

}  // namespace hydrel::link
