#pragma once
// Field scalings and small helpers shared by the record decoders.

#include <cstddef>
#include <cstdint>

#include "data/byte_order.h"
#include "data/record_checksum.h"
#include "data/record_framing.h"
#include "data/record_ids.h"
#include "data/system_time.h"

namespace hydrel::record_fields {

// Scalings of the instrument's integer fields.
inline constexpr double kBatteryVoltsPerCount = 0.1;
inline constexpr double kSoundSpeedPerCount = 0.1;      // m/s
inline constexpr double kDegreesPerCount = 0.1;         // heading, pitch, roll
inline constexpr double kTemperaturePerCount = 0.01;    // degrees Celsius
inline constexpr double kPressurePerCount = 0.001;      // dbar
inline constexpr double kMetresPerCount = 0.001;        // distances
inline constexpr double kDefaultVelocityScale = 0.001;  // m/s per count
inline constexpr double kFineVelocityScale = 0.0001;    // m/s per count
// Signal-to-noise ratio per amplitude count above the noise level.
inline constexpr double kSnrDbPerCount = 0.43;

// Every record with a clock keeps its six clock bytes at this offset.
inline constexpr std::size_t kClockOffset = 4;
inline constexpr std::size_t kClockBytes = 6;
inline constexpr std::uint16_t kMillisecondsPerSecond = 1000;

// Analog input modes in which the instrument samples that input (its value then takes the
// place of the sound speed word for input 2).
inline bool IsAnalogInputConfigured(int mode) { return mode == 1 || mode == 3; }

// Pressure from a most significant byte and a least significant word, in dbar.
inline double Pressure24(const std::uint8_t* record, std::size_t msbOffset, std::size_t lswOffset) {
    return (record[msbOffset] * 65536.0 + ReadU16(record + lswOffset)) * kPressurePerCount;
}

// The record clock with `milliseconds`; a sub-second value outside one second is dropped.
inline void DecodeRecordClock(const std::uint8_t* record, std::uint16_t milliseconds,
                              CSystemTime& clock) {
    DecodeClock(record + kClockOffset,
                milliseconds < kMillisecondsPerSecond ? milliseconds : std::uint16_t{0}, clock);
}

// The time of a record: the caller's time when given, else the record's own clock.
inline void AssignRecordTime(const CSystemTime* time, const CSystemTime& recordClock,
                             CSystemTime& out) {
    out = time != nullptr ? *time : recordClock;
}

// The checked size of the record at `record` with `length` bytes available, or 0 when the
// record fails the file-side check. Two identifiers are checked by their own rules: the
// long-header profile with extra sensor block (0x27), which the framers do not cut, by its size
// word and checksum; the probe check (0x07), whose checksum is not tested when its last word
// is 0.
inline std::size_t CheckedRecordSize(const std::uint8_t* record, std::size_t length) {
    if (record == nullptr || length < kRecordHeaderBytes || record[0] != kRecordSync) return 0;
    const std::uint8_t identifier = record[1];
    if (identifier == record_id::kLongProfileExtraSensor || identifier == record_id::kProbeCheck) {
        const std::size_t size = RecordLength(record, 0, 0);
        if (size <= kMinRecordBytes || size > length) return 0;
        const bool good = !IsChecksumTested(record, size) || HasValidChecksum(record, size);
        return good ? size : 0;
    }
    return IsValidRecord(record, length) ? FileRecordLength(record, length) : 0;
}

}  // namespace hydrel::record_fields
