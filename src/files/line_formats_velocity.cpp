#include "files/line_formats_velocity.h"

#include <array>

#include "config/deployment_plan.h"
#include "config/ts_conf.h"
#include "data/byte_order.h"
#include "data/current_data.h"
#include "data/record_ids.h"
#include "files/text_format.h"
#include "math/salinity.h"
#include "math/seawater.h"

namespace hydrel::lines {
namespace {

namespace id = record_id;

// Common sensor header of the velocity and diagnostics records.
constexpr std::size_t kClockOffset = 4;
constexpr std::size_t kErrorLowOffset = 10;
constexpr std::size_t kErrorHighOffset = 11;
constexpr std::size_t kAnalogIn1Offset = 12;
constexpr std::size_t kBatteryOffset = 14;
constexpr std::size_t kWord16Offset = 16;  // sound speed, analog input 2 or conductivity
constexpr std::size_t kHeadingOffset = 18;
constexpr std::size_t kPitchOffset = 20;
constexpr std::size_t kRollOffset = 22;
constexpr std::size_t kPressureMsbOffset = 24;
constexpr std::size_t kStatusOffset = 25;
constexpr std::size_t kPressureLswOffset = 26;
constexpr std::size_t kTemperatureOffset = 28;
constexpr std::size_t kSensorHeaderEnd = 30;
// The long sensor header (0x81) keeps its own sound speed, the ensemble counter and the raw
// compass values behind the common fields.
constexpr std::size_t kLongSoundSpeedOffset = 30;
constexpr std::size_t kLongEnsembleOffset = 32;
constexpr std::size_t kLongCompassOffset = 34;
constexpr std::size_t kLongSensorHeaderEnd = 40;
// The HydroLab MS5 sonde's values: temperature, oxygen, turbidity, conductivity (32-bit
// floats).
constexpr std::array<std::size_t, 4> kMs5Offsets = {42, 48, 54, 60};

constexpr double kBatteryScale = 0.1;          // V
constexpr double kSoundSpeedScale = 0.1;       // m/s
constexpr double kAngleScale = 0.1;            // degrees
constexpr double kPressureScale = 0.001;       // dbar
constexpr double kTemperatureScale = 0.01;     // degrees C
constexpr double kConductivityScale = 0.0001;  // S/m, serial CT sensor
// The serial CT sensor's temperature is stored in millidegrees above -10 degrees.
constexpr int kCtTemperatureBias = 10000;
constexpr double kCtTemperatureScale = 0.001;
constexpr double kMilliSiemensPerCmPerSiemensPerM = 10.0;
constexpr double kEquatorLatitude = 0.0;

// Error word bit 8: the serial CT sensor delivered a reading with this record.
constexpr std::uint16_t kErrorCtReading = 0x0100;
// Binary digits of the error high byte and status byte that the status column keeps.
constexpr int kCtStatusDigits = 11;
constexpr int kMs5StatusDigits = 16;
constexpr int kTableBeams = 3;
constexpr int kAnalogCountsWidth = 5;  // "%5d" of the raw analog input columns

// Head serial characters of the extended heads.
constexpr char kHydrelExtendedMark = 'L';
constexpr char kCirrovaExtendedMark = 'P';

// User configuration words of the settings.
constexpr std::uint16_t kModeSerialCt = 0x0200;      // mode word bit 9
constexpr std::uint16_t kTestModeMs5 = 0x1000;       // test-mode word bit 12
constexpr std::uint16_t kAnalogInput2Bits = 0x0222;  // analog-input word: input 2 in use
constexpr std::size_t kSamplingRateOffset = 12;      // 128: 4 Hz sampling
constexpr std::uint16_t kFourHzSampling = 128;
constexpr double kSalinityScale = 0.1;  // ppt per count of the salinity word

// A line of this table is built in a text::LineBuffer: it has some thirty columns, and a
// conversion run writes one line per record.
using Line = text::LineBuffer;

void Separator(Line& out) { out.Text(kSeparator); }

void Fixed(Line& out, double value, int width, int precision) {
    Separator(out);
    out.Fixed(value, width, precision);
}

void Int(Line& out, long long value, int width) {
    Separator(out);
    out.Int(value, width);
}

void BinaryDigitsColumn(Line& out, std::uint8_t byte) {
    const auto digits = BinaryDigits(byte);
    out.Text({digits.data(), digits.size()});
}

// A float of the record, or 0 where the record ends before it.
double FloatAt(std::span<const std::uint8_t> record, std::size_t offset) {
    return offset + 4 <= record.size() ? ReadF32(record.data() + offset) : 0.0;
}

}  // namespace

bool HeadKind(InstrumentType type, std::string_view headSerial) {
    if (headSerial.size() < 3) return false;
    if (type == InstrumentType::Hydrel) return headSerial[2] == kHydrelExtendedMark;
    if (type == InstrumentType::Cirrova) {
        const std::string_view prefix = headSerial.substr(0, 2);
        return (prefix == "A3" || prefix == "A6" || prefix == "H6") &&
               headSerial[2] == kCirrovaExtendedMark;
    }
    return false;
}

VelocityTableSettings MakeVelocityTableSettings(const CTsConf& conf, const CConfig& plan) {
    VelocityTableSettings s;
    switch (conf.CoordinateSystem()) {
        case 0:
            s.coordinates = CoordinateSystem::ENU;
            break;
        case 1:
            s.coordinates = CoordinateSystem::XYZ;
            break;
        default:
            s.coordinates = CoordinateSystem::BEAM;
            break;
    }
    s.headKind = HeadKind(conf.Type(), conf.HeadSerialNumber());
    s.ctSensor = (conf.ModeWord() & kModeSerialCt) != 0;
    s.ms5 = (conf.ModeTestWord() & kTestModeMs5) != 0;
    s.analogIn2Configured = (conf.AnalogInputWord() & kAnalogInput2Bits) != 0;
    s.fixedSoundSpeed = plan.IsOn(plan::kFixedSoundSpeed);
    s.soundSpeed = plan.Get(plan::kSoundSpeed);
    s.planSalinity = plan.Get(plan::kSalinity);
    s.userSalinity = conf.SalinityWord() * kSalinityScale;
    s.syntheticMilliseconds = conf.Type() == InstrumentType::Hydrel &&
                              conf.UserWordAt(kSamplingRateOffset) == kFourHzSampling;
    s.analog.salinity = s.planSalinity;
    return s;
}

VelocityTableFormatter::VelocityTableFormatter(const VelocityTableSettings& settings)
    : m_settings(settings) {}

void VelocityTableFormatter::AnalogColumn(text::LineBuffer& out, int input, long long counts,
                                          double temperature) const {
    // Raw counts, the usual case, stay in the line; a scaled value is written by the
    // scaling's own column writer.
    if (m_settings.analog.Scales()) {
        m_settings.analog.Append(out.Flush(), input, counts, temperature);
    } else {
        out.Int(counts, kAnalogCountsWidth);
    }
}

void VelocityTableFormatter::Reset() {
    m_milliseconds.Reset();
    m_burstCounter = 0;
}

bool VelocityTableFormatter::AppendLine(std::string& target, std::span<const std::uint8_t> record,
                                        const CCurrentData& current) {
    VelocityLine line;
    if (!Decode(record, current, line)) return false;
    Append(target, line);
    return true;
}

bool VelocityTableFormatter::Decode(std::span<const std::uint8_t> record,
                                    const CCurrentData& current, VelocityLine& v) {
    if (record.size() < kSensorHeaderEnd) return false;
    const std::uint8_t identifier = record[1];
    const bool longHeader = identifier == id::kVelocityLongHeader;
    if (identifier != id::kVelocity && identifier != id::kVelocityExtended &&
        identifier != id::kDiagnostics && !longHeader) {
        return false;
    }
    if (longHeader && record.size() < kLongSensorHeaderEnd) return false;
    const VelocityTableSettings& s = m_settings;
    const std::uint8_t* r = record.data();
    v = VelocityLine{};
    v.longHeader = longHeader;

    // Sensor columns from the record.
    v.battery = ReadU16(r + kBatteryOffset) * kBatteryScale;
    v.heading = ReadI16(r + kHeadingOffset) * kAngleScale;
    v.pitch = ReadI16(r + kPitchOffset) * kAngleScale;
    v.roll = ReadI16(r + kRollOffset) * kAngleScale;
    v.pressure =
        (r[kPressureMsbOffset] * 65536.0 + ReadU16(r + kPressureLswOffset)) * kPressureScale;
    v.temperature = ReadI16(r + kTemperatureOffset) * kTemperatureScale;
    v.analogIn1 = ReadU16(r + kAnalogIn1Offset);
    const std::uint16_t word16 = ReadU16(r + kWord16Offset);
    if (longHeader) {
        v.analogIn2 = word16;
        v.soundSpeed = ReadU16(r + kLongSoundSpeedOffset) * kSoundSpeedScale;
    } else if (s.analogIn2Configured) {
        v.analogIn2 = word16;
        v.soundSpeed = s.fixedSoundSpeed
                           ? s.soundSpeed
                           : seawater::SoundSpeed(s.planSalinity, v.temperature, v.pressure);
    } else {
        v.soundSpeed = word16 * kSoundSpeedScale;
    }

    const bool ct = s.ctSensor && identifier == id::kVelocity;
    using Form = VelocityLineForm;
    v.form = s.headKind ? (ct ? Form::ExtendedCt : Form::Extended) : (ct ? Form::Ct : Form::Base);
    v.ms5 = v.form == Form::Base && s.ms5;
    v.errorLow = r[kErrorLowOffset];
    v.errorHigh = r[kErrorHighOffset];
    v.status = r[kStatusOffset];
    if (ct && (ReadU16(r + kErrorLowOffset) & kErrorCtReading) != 0) {
        v.conductivity = word16 * kConductivityScale;
        v.temperature =
            (ReadI16(r + kTemperatureOffset) - kCtTemperatureBias) * kCtTemperatureScale;
        v.soundSpeed = seawater::SoundSpeed(s.planSalinity, v.temperature, v.pressure);
    }
    if (ct) {
        v.salinity = seawater::PracticalSalinity(v.conductivity * kMilliSiemensPerCmPerSiemensPerM,
                                                 v.temperature, v.pressure);
    }

    // Velocities and amplitudes of the decoded (and transformed) record.
    const int beams = current.RecordBeams < kTableBeams ? current.RecordBeams : kTableBeams;
    for (int b = 0; b < beams; ++b) {
        v.velocity[static_cast<std::size_t>(b)] = current.Velocity(b, 0);
        v.amplitude[static_cast<std::size_t>(b)] = current.Amplitude(b, 0);
    }
    v.horizontal = ComputeSpeedDirection(v.velocity[0], v.velocity[1], s.coordinates);

    // Extended heads: velocities corrected to the sound speed the user trusts.
    if (v.Extended()) {
        v.soundSpeedUsed = s.fixedSoundSpeed
                               ? s.soundSpeed
                               : seawater::SoundSpeed(s.userSalinity, v.temperature, v.pressure);
        const double ratio =
            v.soundSpeedUsed > 0.0 && v.soundSpeed > 0.0 ? v.soundSpeedUsed / v.soundSpeed : 1.0;
        for (double& component : v.velocity) component *= ratio;
        v.depth = seawater::Depth(v.pressure, kEquatorLatitude);
    }

    // Time and counters.
    DecodeClock(r + kClockOffset, 0, v.clock);
    if (s.syntheticMilliseconds) v.milliseconds = m_milliseconds.Next(v.clock);
    if (longHeader) {
        const std::uint16_t ensemble = ReadU16(r + kLongEnsembleOffset);
        if (ensemble == 0) ++m_burstCounter;  // the counter restarts with every burst
        v.burst = m_burstCounter;
        v.ensemble = ensemble + 1LL;
        for (std::size_t axis = 0; axis < 3; ++axis) {
            v.compass[axis] = ReadI16(r + kLongCompassOffset + 2 * axis);
        }
    }
    if (v.ms5) {
        for (std::size_t i = 0; i < kMs5Offsets.size(); ++i) {
            v.ms5Values[i] = FloatAt(record, kMs5Offsets[i]);
        }
    }
    return true;
}

void VelocityTableFormatter::Append(std::string& target, const VelocityLine& v) const {
    Line out(target);
    AppendDateTime(out, v.clock);
    if (v.milliseconds >= 0) AppendMilliseconds(out.Flush(), v.milliseconds);
    if (v.longHeader) {
        Int(out, v.burst, 5);
        Int(out, v.ensemble, 5);
    }
    Separator(out);
    BinaryDigitsColumn(out, v.errorLow);
    Separator(out);
    const bool ct = v.Ct();
    if (ct) {
        AppendBinaryDigits16(out.Flush(), v.errorHigh, v.status, kCtStatusDigits);
    } else if (v.ms5) {
        AppendBinaryDigits16(out.Flush(), v.errorHigh, v.status, kMs5StatusDigits);
    } else {
        BinaryDigitsColumn(out, v.status);
    }

    for (double component : v.velocity) Fixed(out, component, 8, 3);
    for (int a : v.amplitude) Int(out, a, 5);
    Fixed(out, v.battery, 5, 1);
    Fixed(out, v.soundSpeed, 6, 1);
    const bool extended = v.Extended();
    if (extended) Fixed(out, v.soundSpeedUsed, 6, 1);
    Fixed(out, v.heading, 5, 1);
    Fixed(out, v.pitch, 5, 1);
    Fixed(out, v.roll, 5, 1);
    Fixed(out, v.pressure, 7, 3);
    if (extended) Fixed(out, v.depth, 7, 3);
    if (v.form == VelocityLineForm::Ct) {
        Fixed(out, v.temperature, 7, 3);
    } else {
        Fixed(out, v.temperature, 6, 2);
    }
    Separator(out);
    AnalogColumn(out, 1, v.analogIn1, v.temperature);
    if (ct) {
        Fixed(out, v.conductivity, 8, 4);
        Fixed(out, v.salinity, 8, 3);
    } else {
        Separator(out);
        AnalogColumn(out, 2, v.analogIn2, v.temperature);
    }
    Fixed(out, v.horizontal.speed, 8, 3);
    Fixed(out, v.horizontal.direction, 8, 2);
    if (v.longHeader) {
        for (int axis : v.compass) Int(out, axis, 5);
    }
    if (v.ms5) {
        Fixed(out, v.ms5Values[0], 6, 2);
        Fixed(out, v.ms5Values[1], 5, 2);
        Fixed(out, v.ms5Values[2], 6, 1);
        Fixed(out, v.ms5Values[3], 8, 4);
    }
    out.Text(kLineEnd);
}

}  // namespace hydrel::lines
