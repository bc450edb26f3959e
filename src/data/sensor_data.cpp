/*
 * Decodes the sensor fields that many record types carry into the public members of CSensorData.
 * Decode rejects a record whose checked size is 0, takes the recursive lock and picks a layout
 * decoder by identifier. Only when that decoder accepts the size does it stamp time, orientation
 * and identifier and mark the object valid. Members are never reset between records, so a field a
 * layout does not carry keeps the value of an earlier record. High-resolution sub-records also
 * feed running sums, which CloseAverage turns into means, averaging the angles as unit vectors.
 */
#include "data/sensor_data.h"

#include <cmath>
#include <numbers>

#include "data/byte_order.h"
#include "data/record_fields.h"
#include "data/record_ids.h"
#include "math/seawater.h"

namespace hydrel {
namespace {

namespace id = record_id;
using namespace record_fields;

// These are exact sizes: the 0x02 and 0x11 decoders reject any other length, longer or shorter.
constexpr std::size_t kSensorRecordBytes = 32;
constexpr std::size_t kVelocimeterSystemBytes = 28;

// Status bits.
constexpr std::uint8_t kStatusDown = 0x01;  // the instrument looks down

// A SoundSpeedMode of this value selects the configured FixedSoundSpeed instead of the seawater
// formula.
constexpr int kFixedSoundSpeedMode = 1;

// Offsets of the common sensor header.
constexpr std::size_t kErrorOffset = 10;
constexpr std::size_t kAnalogIn1Offset = 12;
constexpr std::size_t kBatteryOffset = 14;
constexpr std::size_t kSoundSpeedOffset = 16;
constexpr std::size_t kHeadingOffset = 18;
constexpr std::size_t kPitchOffset = 20;
constexpr std::size_t kRollOffset = 22;
// Pressure is split around the status byte, with its high byte at 24 and its low word at 26;
// Pressure24 joins the two parts.
constexpr std::size_t kPressureMsbOffset = 24;
constexpr std::size_t kStatusOffset = 25;
constexpr std::size_t kPressureLswOffset = 26;
constexpr std::size_t kTemperatureOffset = 28;

// Conversions for the circular averaging of the attitude.
double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }
double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// Angle of a mean sine and cosine in degrees, -180..180.
double MeanAngle(double sinSum, double cosSum) { return Degrees(std::atan2(sinSum, cosSum)); }

}  // namespace

bool CSensorData::Decode(const CSystemTime* time, const std::uint8_t* record, std::size_t length) {
    // A size of 0 rejects the record before the lock is taken or any member is written.
    const std::size_t size = CheckedRecordSize(record, length);
    if (size == 0) return false;
    // Because the mutex is recursive, a thread that already holds m_lock can call Decode.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const std::uint8_t identifier = record[1];
    bool decoded = false;
    // The identifier picks the layout. An identifier not listed returns false before any member
    // changes.
    switch (identifier) {
        case id::kVelocity:
        case id::kVelocityExtended:
        case id::kDiagnostics:  // the diagnostics carry the same header, for their attitude
        case id::kLongProfile:
        case id::kProfile:
        case id::kLongProfile3Beams:
        case id::kProfileVariant:
        case id::kAmplitudeProfile:
            decoded = DecodeCommonHeader(record, size);
            break;
        case id::kVelocityLongHeader:
            decoded = DecodeLongSensorHeader(record, size);
            break;
        case id::kSensor:
            decoded = DecodeSensorRecord(record, size);
            break;
        case id::kVelocimeterSystem:
            decoded = DecodeVelocimeterSystem(record, size);
            break;
        case id::kHighResProfile:
        case id::kHighResSubRecord:
            decoded = DecodeHighResolution(record, size);
            break;
        case id::kStageProfile:
            decoded = DecodeStageProfile(record, size);
            break;
        case id::kStageData:
            decoded = DecodeStageData(record, size);
            break;
        default:
            return false;
    }
    // The common stamps run only after a layout decoder accepted the record. A rejected record
    // leaves Time, Orientation, RecordId and Valid as they were.
    if (!decoded) return false;
    AssignRecordTime(time, RecordClock, Time);
    Orientation = (Status & kStatusDown) != 0;
    RecordId = identifier;
    Valid = true;
    return true;
}

void CSensorData::SoundSpeedFromWord(std::uint16_t word) {
    // With the second analog input configured, the word carries that input instead. The sound
    // speed is then the fixed one in mode 1, or else computed from Salinity, Temperature and
    // Pressure, which must already hold this record's values.
    if (IsAnalogInputConfigured(AnalogIn2Mode)) {
        // The word is the second analog input; the sound speed is the configured one.
        AnalogIn2 = word;
        SoundSpeed = SoundSpeedMode == kFixedSoundSpeedMode
                         ? FixedSoundSpeed
                         : seawater::SoundSpeed(Salinity, Temperature, Pressure);
    } else {
        // Otherwise the word is the instrument's own sound speed in counts.
        AnalogIn2 = 0;
        SoundSpeed = word * kSoundSpeedPerCount;
    }
}

bool CSensorData::DecodeCommonHeader(const std::uint8_t* record, std::size_t size) {
    const std::uint8_t identifier = record[1];
    // The identifier's minimum size is the only bounds test before the fixed offsets below are
    // read.
    if (size < MinimumRecordSize(identifier)) return false;
    DecodeRecordClock(record, 0, RecordClock);
    Error = ReadI16(record + kErrorOffset);
    AnalogIn1 = IsAnalogInputConfigured(AnalogIn1Mode) ? ReadU16(record + kAnalogIn1Offset) : 0;
    Battery = ReadU16(record + kBatteryOffset) * kBatteryVoltsPerCount;
    Heading = ReadI16(record + kHeadingOffset) * kDegreesPerCount;
    Pitch = ReadI16(record + kPitchOffset) * kDegreesPerCount;
    Roll = ReadI16(record + kRollOffset) * kDegreesPerCount;
    Status = record[kStatusOffset];
    // The second profile variant keeps two other values where the pressure would be.
    if (identifier != id::kProfileVariant) {
        Pressure = Pressure24(record, kPressureMsbOffset, kPressureLswOffset);
    }
    Temperature = ReadI16(record + kTemperatureOffset) * kTemperaturePerCount;
    // This call comes after Temperature and Pressure are set because the seawater sound speed
    // depends on them. For 0x28 the Pressure it uses is the one left from an earlier record.
    SoundSpeedFromWord(ReadU16(record + kSoundSpeedOffset));
    // Only the long-header profile carries the pressure-sensor diagnostics at bytes 110 to 117;
    // the other identifiers leave those members unchanged.
    if (identifier == id::kLongProfile) {
        constexpr std::size_t kBridgeOutputOffset = 110;
        constexpr std::size_t kBridgeReferenceOffset = 112;
        constexpr std::size_t kRawPressureOffset = 114;
        constexpr std::size_t kSensorTemperatureOffset = 116;
        BridgeOutput = ReadU16(record + kBridgeOutputOffset);
        BridgeReference = ReadU16(record + kBridgeReferenceOffset);
        RawPressure = ReadU16(record + kRawPressureOffset);
        PressureSensorTemperature =
            ReadI16(record + kSensorTemperatureOffset) * kTemperaturePerCount;
    }
    return true;
}

bool CSensorData::DecodeLongSensorHeader(const std::uint8_t* record, std::size_t size) {
    if (size < MinimumRecordSize(record[1])) return false;
    constexpr std::size_t kOwnSoundSpeedOffset = 30;
    constexpr std::size_t kRawXOffset = 34;
    DecodeRecordClock(record, 0, RecordClock);
    Error = ReadI16(record + kErrorOffset);
    AnalogIn1 = IsAnalogInputConfigured(AnalogIn1Mode) ? ReadU16(record + kAnalogIn1Offset) : 0;
    Battery = ReadU16(record + kBatteryOffset) * kBatteryVoltsPerCount;
    AnalogIn2 = ReadU16(record + kSoundSpeedOffset);  // always the second analog input here
    Heading = ReadI16(record + kHeadingOffset) * kDegreesPerCount;
    Pitch = ReadI16(record + kPitchOffset) * kDegreesPerCount;
    Roll = ReadI16(record + kRollOffset) * kDegreesPerCount;
    Status = record[kStatusOffset];
    Pressure = Pressure24(record, kPressureMsbOffset, kPressureLswOffset);
    Temperature = ReadI16(record + kTemperatureOffset) * kTemperaturePerCount;
    // This layout has its own sound-speed word at 30, so it never uses the seawater formula.
    SoundSpeed = ReadU16(record + kOwnSoundSpeedOffset) * kSoundSpeedPerCount;
    RawX = ReadI16(record + kRawXOffset);
    RawY = ReadI16(record + kRawXOffset + 2);
    RawZ = ReadI16(record + kRawXOffset + 4);
    return true;
}

bool CSensorData::DecodeSensorRecord(const std::uint8_t* record, std::size_t size) {
    // Only the 32-byte layout carries these fields; the short form of one model is printed raw.
    if (size != kSensorRecordBytes) return false;
    // This layout has no clock, error or analog fields and does not call DecodeRecordClock, so
    // RecordClock keeps its previous value. Its status byte at 13 sits between the pressure parts
    // at 12 and 14.
    Battery = ReadU16(record + 4) * kBatteryVoltsPerCount;
    Heading = ReadI16(record + 6) * kDegreesPerCount;
    Pitch = ReadI16(record + 8) * kDegreesPerCount;
    Roll = ReadI16(record + 10) * kDegreesPerCount;
    Status = record[13];
    Pressure = Pressure24(record, 12, 14);
    Temperature = ReadI16(record + 16) * kTemperaturePerCount;
    RawX = ReadI16(record + 18);
    RawY = ReadI16(record + 20);
    RawZ = ReadI16(record + 22);
    return true;
}

bool CSensorData::DecodeVelocimeterSystem(const std::uint8_t* record, std::size_t size) {
    // The error field is a single byte in this layout.
    if (size != kVelocimeterSystemBytes) return false;
    constexpr int kSampledMode = 1;
    DecodeRecordClock(record, 0, RecordClock);
    Battery = ReadU16(record + 10) * kBatteryVoltsPerCount;
    SoundSpeed = ReadU16(record + 12) * kSoundSpeedPerCount;
    Heading = ReadI16(record + 14) * kDegreesPerCount;
    Pitch = ReadI16(record + 16) * kDegreesPerCount;
    Roll = ReadI16(record + 18) * kDegreesPerCount;
    Temperature = ReadI16(record + 20) * kTemperaturePerCount;
    Error = record[22];
    Status = record[23];
    // One analog word goes to whichever input is in sampled mode, to both if both are. An input in
    // any other mode keeps its previous value.
    const std::uint16_t analog = ReadU16(record + 24);
    if (AnalogIn1Mode == kSampledMode) AnalogIn1 = analog;
    if (AnalogIn2Mode == kSampledMode) AnalogIn2 = analog;
    return true;
}

bool CSensorData::DecodeHighResolution(const std::uint8_t* record, std::size_t size) {
    if (size < MinimumRecordSize(record[1])) return false;
    constexpr std::size_t kSubSecondOffset = 10;
    constexpr std::size_t kHighResErrorOffset = 12;
    constexpr std::size_t kAnalogIn1HighResOffset = 30;  // the sub-record number in 0x2B
    constexpr std::size_t kAnalogIn2HighResOffset = 32;
    const bool subRecord = record[1] == id::kHighResSubRecord;
    // For 0x2B the word at 30 is the sub-record number. It is read before any field so that the
    // previous average can close first.
    const std::uint32_t number = subRecord ? ReadU32(record + kAnalogIn1HighResOffset) : 0;
    // A sub-record numbered 1 starts a new average: the previous one closes first, with the
    // attitude it was measured in.
    AverageClosed = false;
    // The count test keeps CloseAverage from dividing by zero on the very first sub-record.
    // CloseAverage also reads Orientation, which at this point still holds the previous record's
    // value.
    if (subRecord && number == 1 && Sums.count > 0) CloseAverage();

    // The sub-second count refines the record clock of these layouts.
    SubSecond = ReadU16(record + kSubSecondOffset);
    DecodeRecordClock(record, SubSecond, RecordClock);
    Error = ReadI16(record + kHighResErrorOffset);
    Battery = ReadU16(record + kBatteryOffset) * kBatteryVoltsPerCount;
    SoundSpeed = ReadU16(record + kSoundSpeedOffset) * kSoundSpeedPerCount;
    // The heading is read unsigned here, while the other layouts read it signed.
    Heading = ReadU16(record + kHeadingOffset) * kDegreesPerCount;
    Pitch = ReadI16(record + kPitchOffset) * kDegreesPerCount;
    Roll = ReadI16(record + kRollOffset) * kDegreesPerCount;
    Status = record[kStatusOffset];
    Pressure = Pressure24(record, kPressureMsbOffset, kPressureLswOffset);
    Temperature = ReadI16(record + kTemperatureOffset) * kTemperaturePerCount;
    // A sub-record adds to the running sums instead of updating the analog inputs. Orientation is
    // set first so that a later CloseAverage sees this record's look direction.
    if (subRecord) {
        SubRecord = number;
        Orientation = (Status & kStatusDown) != 0;
        AddToAverage();
    } else {
        AnalogIn1 =
            IsAnalogInputConfigured(AnalogIn1Mode) ? ReadU16(record + kAnalogIn1HighResOffset) : 0;
        // In 0x2A, AnalogIn2 is taken whether or not the input is configured.
        AnalogIn2 = ReadU16(record + kAnalogIn2HighResOffset);
    }
    return true;
}

bool CSensorData::DecodeStageProfile(const std::uint8_t* record, std::size_t size) {
    if (size < MinimumRecordSize(record[1])) return false;
    DecodeRecordClock(record, 0, RecordClock);
    // The stage layout has its own offsets: the error at 10, temperature before battery, the
    // status at 19 and the analog inputs at 20 and 22.
    Error = ReadI16(record + 10);
    Temperature = ReadI16(record + 12) * kTemperaturePerCount;
    Battery = ReadU16(record + 14) * kBatteryVoltsPerCount;
    SoundSpeed = ReadU16(record + 16) * kSoundSpeedPerCount;
    Status = record[19];
    AnalogIn1 = IsAnalogInputConfigured(AnalogIn1Mode) ? ReadU16(record + 20) : 0;
    AnalogIn2 = ReadU16(record + 22);
    return true;
}

bool CSensorData::DecodeStageData(const std::uint8_t* record, std::size_t size) {
    // Only the clock of the stage data record is interpreted here; the rest is kept raw.
    if (size < MinimumRecordSize(record[1])) return false;
    DecodeRecordClock(record, 0, RecordClock);
    return true;
}

void CSensorData::AddToAverage() {
    // Linear values are plain sums, divided by the count in CloseAverage. Angles are added as
    // unit-vector components so that their mean wraps correctly.
    Sums.battery += Battery;
    Sums.soundSpeed += SoundSpeed;
    Sums.temperature += Temperature;
    Sums.pressure += Pressure;
    Sums.sinHeading += std::sin(Radians(Heading));
    Sums.cosHeading += std::cos(Radians(Heading));
    Sums.sinPitch += std::sin(Radians(Pitch));
    Sums.cosPitch += std::cos(Radians(Pitch));
    Sums.sinRoll += std::sin(Radians(Roll));
    Sums.cosRoll += std::cos(Radians(Roll));
    ++Sums.count;
}

void CSensorData::CloseAverage() {
    // DecodeHighResolution calls this only with a nonzero count, so n is never 0 there.
    const double n = Sums.count;
    Average.battery = Sums.battery / n;
    Average.soundSpeed = Sums.soundSpeed / n;
    Average.temperature = Sums.temperature / n;
    Average.pressure = Sums.pressure / n;
    // atan2 of the summed components gives the mean angle in -180..180. Headings 340 and 350 give
    // -15, which is shifted to 345.
    Average.heading = MeanAngle(Sums.sinHeading, Sums.cosHeading);
    if (Average.heading < 0.0) Average.heading += 360.0;
    Average.pitch = MeanAngle(Sums.sinPitch, Sums.cosPitch);
    // Rolls of 178 and -176 give -179 from atan2. For a down-looking instrument the shift below
    // turns that into 181.
    Average.roll = MeanAngle(Sums.sinRoll, Sums.cosRoll);
    // Looking down, the roll lies near 180 degrees: keep it on one side of the wrap.
    if (Orientation && Average.roll < -90.0) Average.roll += 360.0;
    Average.count = Sums.count;
    // The reset lets the sub-record numbered 1 that triggered this close start the next sum.
    // AverageClosed tells the caller that this decode produced a new Average.
    Sums = AverageSums{};
    AverageClosed = true;
}

}  // namespace hydrel
