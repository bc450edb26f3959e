/*
 * Decodes the inertial record in two phases. First the record is checked: its framing and
 * identifier through CheckedRecordSize, then its inner type, which LayoutOf maps to a record size,
 * a timer offset and an inner checksum span. Only a record that passes these checks is copied into
 * the object's fields, under its lock. The read helpers advance a byte offset through consecutive
 * fields, so each case of Decode chains them in the order the values lie in the record.
 */
#include "data/ins_data.h"

#include "data/byte_order.h"
#include "data/record_fields.h"
#include "data/record_ids.h"

namespace hydrel {
namespace {

using namespace record_fields;

// Offsets from the record start of the sample counter byte, the inner type byte and the first
// value; the values are 4-byte floats read back to back.
constexpr std::size_t kCounterOffset = 4;
constexpr std::size_t kInnerTypeOffset = 5;
constexpr std::size_t kValuesOffset = 6;
constexpr std::size_t kFloatBytes = 4;
// The unit reports delta velocity in g; one g in m/s2.
constexpr double kStandardGravity = 9.80665;

// Record size, timer offset and inner checksum of one inner packet type. The inner checksum is
// the 16-bit sum of `summedBytes` bytes from the inner type byte, stored behind the timer.
struct InnerLayout {
    std::size_t recordBytes;
    std::size_t timerOffset;
    std::size_t summedBytes;  // 0: no inner checksum
};

// Example for 0xD2: values start at 6 and take three vectors of 12 bytes, so the timer sits at 42,
// the inner checksum behind it at 46 and the record checksum at 48, giving 50 bytes. A false
// result leaves `layout` untouched.
bool LayoutOf(std::uint8_t type, InnerLayout& layout) {
    switch (type) {
        case CINSData::kDeltaAngleVelocityOrientation:
            layout = {72, 66, 0};
            return true;
        case CINSData::kAccelRateMagOrientation:
            layout = {86, 78, 76};
            return true;
        case CINSData::kStabilizedAccelRateMag:
        case CINSData::kDeltaAngleVelocityMag:
            layout = {50, 42, 40};
            return true;
        default:
            return false;
    }
}

bool InnerChecksumGood(const std::uint8_t* record, const InnerLayout& layout) {
    if (layout.summedBytes == 0) return true;
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i < layout.summedBytes; ++i) {
        // The cast on every step makes the sum wrap modulo 65536.
        sum = static_cast<std::uint16_t>(sum + record[kInnerTypeOffset + i]);
    }
    return sum == ReadU16(record + layout.timerOffset + kFloatBytes);
}

// Reads `out.size()` floats from `offset`, returning the offset after them.
template <std::size_t N>
std::size_t ReadFloats(const std::uint8_t* record, std::size_t offset, std::array<float, N>& out) {
    for (float& value : out) {
        value = ReadF32(record + offset);
        offset += kFloatBytes;
    }
    return offset;
}

std::size_t ReadDeltaVelocity(const std::uint8_t* record, std::size_t offset,
                              std::array<double, 3>& out) {
    for (double& value : out) {
        // The value in g is multiplied by kStandardGravity and kept as a double, so 1.0 becomes
        // 9.80665 m/s.
        value = ReadF32(record + offset) * kStandardGravity;
        offset += kFloatBytes;
    }
    return offset;
}

std::size_t ReadMatrix(const std::uint8_t* record, std::size_t offset,
                       std::array<std::array<float, 3>, 3>& out) {
    for (auto& row : out) offset = ReadFloats(record, offset, row);
    return offset;
}

}  // namespace

bool CINSData::Decode(const CSystemTime* time, const std::uint8_t* record, std::size_t length) {
    const std::size_t size = CheckedRecordSize(record, length);
    if (size == 0 || record[1] != record_id::kInertial) return false;
    // A size of 8 or more puts the inner type byte at offset 5 ahead of the two checksum bytes, so
    // reading it stays inside the checked record.
    if (size <= kInnerTypeOffset + kRecordChecksumBytes) return false;
    const std::uint8_t type = record[kInnerTypeOffset];
    InnerLayout layout{};
    const bool known = LayoutOf(type, layout);
    // A known type must match its layout's size exactly and pass its inner checksum; an unknown
    // type skips both checks.
    if (known && (size != layout.recordBytes || !InnerChecksumGood(record, layout))) return false;

    // Validation runs before the lock, so a rejected record never blocks readers and changes no
    // field.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (time != nullptr) Time = *time;
    // An unknown type still updates Time, while every other field keeps the values of the last
    // known packet.
    if (!known) return true;  // accepted, nothing decoded
    SampleCounter = record[kCounterOffset];
    InnerType = type;
    std::size_t at = kValuesOffset;
    switch (type) {
        case kDeltaAngleVelocityOrientation:
            at = ReadFloats(record, at, DeltaAngle);
            at = ReadDeltaVelocity(record, at, DeltaVelocity);
            ReadMatrix(record, at, OrientationMatrix);
            break;
        case kAccelRateMagOrientation:
            at = ReadFloats(record, at, Acceleration);
            at = ReadFloats(record, at, AngularRate);
            at = ReadFloats(record, at, Magnetometer);
            ReadMatrix(record, at, OrientationMatrix);
            break;
        case kStabilizedAccelRateMag:
            at = ReadFloats(record, at, Acceleration);
            at = ReadFloats(record, at, AngularRate);
            ReadFloats(record, at, Magnetometer);
            break;
        case kDeltaAngleVelocityMag:
            at = ReadFloats(record, at, DeltaAngle);
            at = ReadDeltaVelocity(record, at, DeltaVelocity);
            ReadFloats(record, at, Magnetometer);
            break;
        default:
            break;
    }
    // Reached only for a known type, because the unknown case returned above while `layout` was
    // still zero.
    Timer = ReadU32(record + layout.timerOffset);
    return true;
}

}  // namespace hydrel
