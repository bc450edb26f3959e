#include "files/line_formats_sensor.h"

#include "data/byte_order.h"
#include "data/sensor_data.h"
#include "files/text_format.h"

namespace hydrel::lines {
namespace {

constexpr std::size_t kSystemDataBytes = 28;
constexpr std::size_t kSystemAnalogOffset = 24;
constexpr std::size_t kSensorRecordBytes = 32;
constexpr std::size_t kShortSensorRecordBytes = 16;

void Separator(std::string& out) { out += kSeparator; }

void Fixed(std::string& out, double value, int width, int precision) {
    Separator(out);
    text::AppendFixed(out, value, width, precision);
}

void Int(std::string& out, long long value, int width) {
    Separator(out);
    text::AppendInt(out, value, width);
}

}  // namespace

bool AppendSystemDataLine(std::string& out, std::span<const std::uint8_t> record,
                          const CSensorData& sensor, const AnalogColumns& analog,
                          bool checksumFailed, bool microla) {
    if (record.size() != kSystemDataBytes) return false;
    AppendDateTime(out, sensor.RecordClock);
    Separator(out);
    AppendBinaryDigits(out, static_cast<std::uint8_t>(sensor.Error & 0xFF));
    Separator(out);
    AppendBinaryDigits(out, sensor.Status);
    Fixed(out, sensor.Battery, 5, 1);
    Fixed(out, sensor.SoundSpeed, 6, 1);
    if (!microla) {
        Fixed(out, sensor.Heading, 5, 1);
        Fixed(out, sensor.Pitch, 5, 1);
        Fixed(out, sensor.Roll, 5, 1);
    }
    Fixed(out, sensor.Temperature, 6, 2);
    Separator(out);
    analog.Append(out, 1, ReadU16(record.data() + kSystemAnalogOffset), sensor.Temperature);
    Int(out, checksumFailed ? 1 : 0, 2);
    out += kLineEnd;
    return true;
}

bool AppendSensorRecordLine(std::string& out, std::span<const std::uint8_t> record) {
    const std::uint8_t* r = record.data();
    if (record.size() == kSensorRecordBytes) {
        text::AppendFixed(out, ReadU16(r + 4) * 0.1, 5, 1);  // battery, V
        Fixed(out, ReadI16(r + 6) * 0.1, 5, 1);              // heading, pitch, roll, degrees
        Fixed(out, ReadI16(r + 8) * 0.1, 5, 1);
        Fixed(out, ReadI16(r + 10) * 0.1, 5, 1);
        Int(out, ReadI8(r + 12), 5);
        Fixed(out, (r[12] * 65536.0 + ReadU16(r + 14)) * 0.001, 7, 3);  // pressure, dbar
        Fixed(out, ReadI16(r + 16) * 0.01, 6, 2);                       // temperature
        Int(out, ReadI16(r + 18), 5);                                   // raw compass values
        Int(out, ReadI16(r + 20), 5);
        Int(out, ReadI16(r + 22), 5);
    } else if (record.size() == kShortSensorRecordBytes) {
        text::AppendFixed(out, ReadI16(r + 4) * 0.01, 6, 2);
        Fixed(out, ReadU16(r + 6) * 0.1, 5, 1);
        Fixed(out, ReadU16(r + 8) * 0.0001, 9, 4);
        Int(out, ReadI16(r + 10), 5);
    } else {
        return false;
    }
    out += kLineEnd;
    return true;
}

}  // namespace hydrel::lines
