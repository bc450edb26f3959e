/*
 * Turns the .sen records into text lines. AppendSystemDataLine combines the decoded values in
 * CSensorData with the raw analog word of the system record. AppendSensorRecordLine reads every
 * value straight from the record bytes at fixed offsets. Each function appends one line ending in
 * kLineEnd to `out`, and returns false before writing anything when the record size does not
 * match.
 */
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

}  // namespace

bool AppendSystemDataLine(std::string& out, std::span<const std::uint8_t> record,
                          const CSensorData& sensor, const AnalogColumns& analog,
                          bool checksumFailed, bool microla) {
    // The size must be exactly 28 bytes, which also guarantees that the analog word at 24-25 can
    // be read.
    if (record.size() != kSystemDataBytes) return false;
    AppendDateTime(out, sensor.RecordClock);
    AppendSeparator(out);
    // Only the low byte of the error word becomes binary digits; the high byte is dropped.
    AppendBinaryDigits(out, static_cast<std::uint8_t>(sensor.Error & 0xFF));
    AppendSeparator(out);
    AppendBinaryDigits(out, sensor.Status);
    AppendFixedColumn(out, sensor.Battery, 5, 1);
    AppendFixedColumn(out, sensor.SoundSpeed, 6, 1);
    // With `microla` the three attitude columns are left out, so S2 lines have three fewer columns
    // than S1 lines.
    if (!microla) {
        AppendFixedColumn(out, sensor.Heading, 5, 1);
        AppendFixedColumn(out, sensor.Pitch, 5, 1);
        AppendFixedColumn(out, sensor.Roll, 5, 1);
    }
    AppendFixedColumn(out, sensor.Temperature, 6, 2);
    AppendSeparator(out);
    // Input 1 is scaled from the record's raw word, with the decoded temperature passed along for
    // the scaling.
    analog.Append(out, 1, ReadU16(record.data() + kSystemAnalogOffset), sensor.Temperature);
    AppendIntColumn(out, checksumFailed ? 1 : 0, 2);
    out += kLineEnd;
    return true;
}

bool AppendSensorRecordLine(std::string& out, std::span<const std::uint8_t> record) {
    const std::uint8_t* r = record.data();
    if (record.size() == kSensorRecordBytes) {
        // The first column is written with text::AppendFixed rather than a column helper, unlike
        // every value after it.
        text::AppendFixed(out, ReadU16(r + 4) * 0.1, 5, 1);  // battery, V
        AppendFixedColumn(out, ReadI16(r + 6) * 0.1, 5, 1);  // heading, pitch, roll, degrees
        AppendFixedColumn(out, ReadI16(r + 8) * 0.1, 5, 1);
        AppendFixedColumn(out, ReadI16(r + 10) * 0.1, 5, 1);
        // Byte 12 is printed here as a signed integer, and is then reused unsigned as the high
        // part of the pressure.
        AppendIntColumn(out, ReadI8(r + 12), 5);
        // Pressure is (byte 12 × 65536 + word 14) × 0.001; for example, byte 1 and word 4096 give
        // 69632 × 0.001 = 69.632 dbar.
        AppendFixedColumn(out, (r[12] * 65536.0 + ReadU16(r + 14)) * 0.001, 7,
                          3);                                  // pressure, dbar
        AppendFixedColumn(out, ReadI16(r + 16) * 0.01, 6, 2);  // temperature
        AppendIntColumn(out, ReadI16(r + 18), 5);              // raw compass values
        AppendIntColumn(out, ReadI16(r + 20), 5);
        AppendIntColumn(out, ReadI16(r + 22), 5);
    } else if (record.size() == kShortSensorRecordBytes) {
        // The 16-byte layout: a signed word at 4 (×0.01), unsigned words at 6 (×0.1) and 8
        // (×0.0001), and a raw signed word at 10.
        text::AppendFixed(out, ReadI16(r + 4) * 0.01, 6, 2);
        AppendFixedColumn(out, ReadU16(r + 6) * 0.1, 5, 1);
        AppendFixedColumn(out, ReadU16(r + 8) * 0.0001, 9, 4);
        AppendIntColumn(out, ReadI16(r + 10), 5);
    } else {
        return false;
    }
    out += kLineEnd;
    return true;
}

}  // namespace hydrel::lines
