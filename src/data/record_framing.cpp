/*
 * Computes and checks record sizes and cuts records out of a byte stream. A size comes from a
 * fixed table per identifier, from the geometry through GeometrySize, or from the header's word
 * count; BeamsFromSize and CellsFromSize invert the geometry formulas. IsValidRecord checks a
 * record read from a file against the file identifier set. FrameStreamRecord scans a live buffer
 * for sync bytes, using the online identifier set, the configured geometry and a size cap, and
 * tells the caller how many bytes to drop.
 */
#include "data/record_framing.h"

#include <array>
#include <cstring>

#include "data/byte_order.h"
#include "data/record_checksum.h"
#include "data/record_ids.h"

namespace hydrel {
namespace {

namespace id = record_id;

// Largest beam or cell count a configuration word can hold; beyond it no size is computed, so
// the size arithmetic cannot overflow.
constexpr int kMaxGeometryWord = 65535;

// The block record: 1024 samples of 6 bytes behind the header, no checksum word. Its size is
// fixed, so a false sync on 0x03 is only believed with exactly this size word.
constexpr std::size_t kBlockRecordBytes = 6148;
// Sizes that do not follow from the geometry.
constexpr std::size_t kSensorRecordShortBytes = 16;  // the short sensor record of one model
constexpr std::size_t kProbeCheckFixedBytes = 10;    // probe check without samples
constexpr std::size_t kInertialShortestBytes = 50;   // inertial records of inner type 0xD2/0xD3
constexpr std::size_t kVelocimeterFileBytes = 24;    // 0x10 in files: always three beams
constexpr std::size_t kWaveHeadingTiltBytes = 24;    // 0x36 uses its size word for the heading

// Fixed sizes of the identifiers whose size does not depend on the geometry; 0 elsewhere.
constexpr std::size_t FixedSize(std::uint8_t record) {
    // A nonzero value here makes ExpectedRecordSize ignore beams and cells entirely.
    switch (record) {
        case id::kUserConfiguration:
            return 512;
        case id::kSensor:
            return 32;
        case id::kBlock:
            return kBlockRecordBytes;
        case id::kHeadConfiguration:
            return 224;
        case id::kHardwareConfiguration:
        case id::kHardwareConfigurationAlt:
            return 48;
        case id::kDiagnosticsHeader:
            return 36;
        case id::kFixed16:
            return 16;
        case id::kFixed20:
            return 20;
        case id::kVelocimeterSystem:
            return 28;
        case id::kVelocimeterHeader:
        case id::kLabVelocimeterHeader:
            return 42;
        case id::kWaveData:
        case id::kWaveDataHeadingTilt:
            return 24;
        case id::kWaveHeader:
            return 60;
        case id::kFileOnly35:
            return 206;
        case id::kOnboardWaveParameters:
            return 80;
        case id::kOnboardWaveBands:
            return 48;
        case id::kInertial:
            return 86;
        default:
            return 0;
    }
}

// An odd byte count gets one pad byte, which keeps every size even for the word checksum: 3 beams
// give 9 bytes plus 1.
constexpr std::size_t Pad(std::size_t bytes) { return bytes & 1u; }

// Size for a geometry already known to lie within 1..kMaxGeometryWord.
std::size_t GeometrySize(std::uint8_t record, std::size_t b, std::size_t c) {
    // Example: a velocity record with 3 beams is 9 + 1 + 32 = 42 bytes, and a profile with 3 beams
    // and 20 cells is 180 + 32 = 212. The quality profile puts its pad first, so 3 beams and 5
    // cells give 1 + 5·29 + 16 = 162.
    switch (record) {
        case id::kVelocity:
        case id::kDiagnostics:
            return 3 * b + Pad(3 * b) + 32;
        case id::kVelocityExtended:
            return 3 * b + Pad(3 * b) + 68;
        case id::kVelocityLongHeader:
            return 3 * b + Pad(3 * b) + 42;
        case id::kProbeCheck:
            return b * c + Pad(b * c) + 10;
        case id::kVelocimeterVelocity:
            return 4 * b + 12;
        case id::kLongProfile:
        case id::kLongProfile3Beams:
        case id::kLongProfileExtraSensor:
            return 3 * b * c + Pad(3 * b * c) + 120;
        case id::kProfile:
        case id::kProfileVariant:
            return 3 * b * c + Pad(3 * b * c) + 32;
        case id::kProfile2Beams:
            return 6 * c + 32;
        case id::kProfile1Beam:
            return 3 * c + Pad(3 * c) + 32;
        case id::kLongProfile2Beams:
            return 6 * c + 120;
        case id::kLongProfile1Beam:
            return 3 * c + Pad(3 * c) + 120;
        case id::kAmplitudeProfile:
            return b * c + Pad(b * c) + 120;
        case id::kHighResProfile:
        case id::kHighResSubRecord:
            return 4 * b * c + 56;
        case id::kWaveBand:
            return 4 * b * c + 40;
        case id::kStageProfile:
            return 3 * b * c + Pad(3 * b * c) + 30;
        case id::kStageAmplitude:
            return b * c + Pad(b * c) + 34;
        case id::kStageData:
            return c + Pad(c) + 34;
        case id::kLabVelocimeterData:
            return 4 * b * c + 6;
        case id::kOnboardWaveSpectrum:
            return 2 * c + 44;
        case id::kOnboardWaveFourier:
            return 8 * c + 32;
        case id::kFileOnly65:
            return 4 * c + 26;
        case id::kFileOnly66:
            return 10 * c + 26;
        case id::kFileOnly67:
            return 6 * c + 26;
        case id::kFileOnly68:
            return 26 * c + 20;
        case id::kQualityProfile:
            return (b * c) % 2 + c * (7 * b + 8) + 16;
        default:
            return 0;
    }
}

// Identifier sets as 256-entry tables, built once at compile time.
using IdTable = std::array<bool, 256>;

constexpr IdTable MakeTable(std::initializer_list<std::uint8_t> singles,
                            std::initializer_list<std::array<std::uint8_t, 2>> ranges) {
    // Each listed single and each inclusive range sets its entries; every other identifier stays
    // false.
    IdTable table{};
    for (std::uint8_t single : singles) table[single] = true;
    for (const auto& range : ranges) {
        for (int i = range[0]; i <= range[1]; ++i) table[static_cast<std::size_t>(i)] = true;
    }
    return table;
}

// Identifiers that IsValidRecord accepts; every identifier of the online set below also appears
// here. 0x27 is in neither set, which is why CheckedRecordSize checks it by its own rule.
constexpr IdTable kFileIds =
    MakeTable({0x0F, 0x10, 0x11, 0x12, 0x30, 0x31, 0x35, 0x36, 0x39, 0x50, 0x51, 0x6A, 0x70, 0x71,
               0x80, 0x81, 0xAE, 0xFD},
              {{0x00, 0x09}, {0x20, 0x26}, {0x28, 0x2B}, {0x40, 0x42}, {0x60, 0x63}, {0x65, 0x68}});

// Identifiers that FrameStreamRecord tries to cut from a live stream; a sync byte followed by any
// other identifier is treated as junk.
constexpr IdTable kOnlineIds =
    MakeTable({0x01, 0x02, 0x03, 0x07, 0x08, 0x09, 0x10, 0x11, 0x12, 0x30,
               0x31, 0x36, 0x39, 0x50, 0x51, 0x6A, 0x70, 0x71, 0x80, 0x81},
              {{0x20, 0x26}, {0x28, 0x2B}, {0x40, 0x42}});

// Quotient (size - fixed) / divisor limited to 1..limit; 0 when the size is below the fixed
// part or the quotient is out of range.
int BoundedQuotient(std::size_t size, std::size_t fixed, std::size_t divisor, int limit) {
    // Example: size 212, fixed part 32 and divisor 9 give 20. The remainder is dropped, so a pad
    // byte does not change the count.
    if (size < fixed || divisor == 0) return 0;
    const std::size_t q = (size - fixed) / divisor;
    return q >= 1 && q <= static_cast<std::size_t>(limit) ? static_cast<int>(q) : 0;
}

// A length below the identifier's smallest size or above the cap marks the sync byte as false.
bool IsPlausibleStreamLength(std::uint8_t record, std::size_t length, std::size_t maxBytes) {
    if (length < MinimumRecordSize(record) || length > maxBytes) return false;
    return record != id::kBlock || length == kBlockRecordBytes;
}

}  // namespace

std::size_t ExpectedRecordSize(std::uint8_t record, int beams, int cells) {
    // An unknown identifier with a valid geometry falls through to GeometrySize and also gives 0.
    if (const std::size_t fixed = FixedSize(record); fixed != 0) return fixed;
    // A geometry outside 1..kMaxGeometryWord gives 0, meaning no size.
    if (beams < 1 || cells < 1 || beams > kMaxGeometryWord || cells > kMaxGeometryWord) return 0;
    return GeometrySize(record, static_cast<std::size_t>(beams), static_cast<std::size_t>(cells));
}

// Only the velocity identifiers derive their beams from the size; the profile identifiers return a
// beam count fixed per identifier, and unlisted identifiers return 0. Example: a velocity record
// of 42 bytes gives (42 − 32) / 3 = 3.
int BeamsFromSize(std::uint8_t record, std::size_t size) {
    switch (record) {
        case id::kVelocity:
        case id::kDiagnostics:
            return BoundedQuotient(size, 32, 3, kMaxBeams);
        case id::kVelocimeterVelocity:
            return BoundedQuotient(size, 12, 4, kMaxBeams);
        case id::kVelocityExtended:
            return BoundedQuotient(size, 68, 3, kMaxBeams);
        case id::kVelocityLongHeader:
            return BoundedQuotient(size, 42, 3, kMaxBeams);
        case id::kFixed16:
        case id::kProfile1Beam:
        case id::kLongProfile1Beam:
            return 1;
        case id::kFixed20:
        case id::kProfile2Beams:
        case id::kLongProfile2Beams:
        case id::kStageProfile:
            return 2;
        case id::kLongProfile:
        case id::kProfile:
        case id::kLongProfile3Beams:
        case id::kLongProfileExtraSensor:
        case id::kProfileVariant:
        case id::kAmplitudeProfile:
        case id::kHighResProfile:
        case id::kHighResSubRecord:
            return 3;
        default:
            return 0;
    }
}

// Uses the same fixed part and bytes per beam and cell as GeometrySize for each profile family,
// and divides the rest by those bytes times the beams. Identifiers without cells give 1.
int CellsFromSize(std::uint8_t record, std::size_t size, int beams) {
    std::size_t fixed = 0;
    std::size_t bytesPerBeamCell = 0;
    switch (record) {
        case id::kLongProfile:
        case id::kLongProfile3Beams:
        case id::kLongProfile2Beams:
        case id::kLongProfile1Beam:
        case id::kLongProfileExtraSensor:
            fixed = 120, bytesPerBeamCell = 3;
            break;
        case id::kProfile:
        case id::kProfile2Beams:
        case id::kProfile1Beam:
        case id::kProfileVariant:
            fixed = 32, bytesPerBeamCell = 3;
            break;
        case id::kAmplitudeProfile:
            fixed = 120, bytesPerBeamCell = 1;
            break;
        case id::kHighResProfile:
        case id::kHighResSubRecord:
            fixed = 56, bytesPerBeamCell = 4;
            break;
        case id::kStageProfile:
            fixed = 30, bytesPerBeamCell = 3;
            break;
        case id::kStageAmplitude:
            fixed = 34, bytesPerBeamCell = 1;
            break;
        case id::kStageData:
            fixed = 34;
            break;
        default:
            return 1;
    }
    // The stage data record has one byte per cell whatever the beams, so its divisor is 1. For the
    // others, a beam count outside 1..kMaxBeams makes the divisor 0 and the result 0.
    const std::size_t divisor = bytesPerBeamCell == 0 ? 1
                                : (beams >= 1 && beams <= kMaxBeams)
                                    ? bytesPerBeamCell * static_cast<std::size_t>(beams)
                                    : 0;
    // With one byte per beam and cell a pad byte makes an odd count and the next even count
    // the same size: the size gives the even count, and only the configured geometry tells
    // them apart (ExpectedRecordSize of both matches the size).
    return BoundedQuotient(size, fixed, divisor, kMaxCells);
}

RecordGeometry LabVelocimeterGeometry(std::uint8_t geometryByte) {
    // Bits 2 to 4 plus one give 1..8 beams, and bits 0 to 1 plus one give 1..4 cells: 0x0E gives 4
    // beams and 3 cells.
    return {((geometryByte >> 2) & 0x07) + 1, (geometryByte & 0x03) + 1};
}

// Both index a 256-entry table with a byte, so any identifier is in range.
bool IsFileRecordId(std::uint8_t record) { return kFileIds[record]; }
bool IsOnlineRecordId(std::uint8_t record) { return kOnlineIds[record]; }

std::size_t RecordLength(const std::uint8_t* header, int beams, int cells) {
    const std::uint8_t record = header[1];
    // Most records carry their size in 16-bit words at bytes 2 and 3, hence the doubling. The
    // listed identifiers ignore that word and take their size from the caller's geometry or from a
    // constant.
    switch (record) {
        case id::kFixed16:
        case id::kFixed20:
        case id::kVelocimeterVelocity:
            return ExpectedRecordSize(record, beams, 1);
        case id::kWaveDataHeadingTilt:
            return kWaveHeadingTiltBytes;
        case id::kLabVelocimeterData:
            return ExpectedRecordSize(record, beams, cells);
        default:
            return 2u * ReadU16(header + 2);
    }
}

std::size_t FileRecordLength(const std::uint8_t* record, std::size_t available) {
    if (record == nullptr || available < kRecordHeaderBytes) return 0;
    // File records need no outside geometry: the velocimeter record has a constant size, and the
    // lab velocimeter data record carries its geometry in byte 2.
    switch (record[1]) {
        case id::kVelocimeterVelocity:
            return kVelocimeterFileBytes;
        case id::kLabVelocimeterData: {
            const RecordGeometry g = LabVelocimeterGeometry(record[2]);
            return ExpectedRecordSize(record[1], g.beams, g.cells);
        }
        default:
            return RecordLength(record, 0, 0);
    }
}

bool IsValidRecord(const std::uint8_t* record, std::size_t length) {
    if (record == nullptr || length < kRecordHeaderBytes || record[0] != kRecordSync) return false;
    const std::uint8_t identifier = record[1];
    // Checks run cheapest first: sync, identifier, size bounds and parity; only then comes the
    // checksum, which reads the whole record.
    if (!IsFileRecordId(identifier)) return false;
    const std::size_t size = FileRecordLength(record, length);
    if (size <= kMinRecordBytes || size > kMaxFileRecordBytes || size % 2 != 0) return false;
    if (identifier == id::kFileOnly35) {
        // The checksum follows the declared size instead of ending it.
        if (size + kRecordChecksumBytes > length) return false;
        // Sums size/2 words, the whole declared record, and compares the sum with the word just
        // past it.
        return RecordChecksum(record, size / 2) == ReadU16(record + size);
    }
    if (size > length) return false;
    // Only the block record's exact size is tested.
    if (identifier == id::kBlock) return size == kBlockRecordBytes;
    return HasValidChecksum(record, size);
}

// For fixed-size identifiers this is the fixed size. For geometry-dependent ones it is the size
// with one beam and one cell, never below kMinRecordBytes. The listed identifiers can be shorter
// than that; for example, the sensor record is 32 bytes but may be 16.
std::size_t MinimumRecordSize(std::uint8_t record) {
    switch (record) {
        case id::kSensor:
            return kSensorRecordShortBytes;
        case id::kProbeCheck:
            return kProbeCheckFixedBytes;
        case id::kInertial:
            return kInertialShortestBytes;
        default: {
            const std::size_t smallest = ExpectedRecordSize(record, 1, 1);
            return smallest > kMinRecordBytes ? smallest : kMinRecordBytes;
        }
    }
}

bool IsChecksumTested(const std::uint8_t* record, std::size_t length) {
    if (record[1] == id::kBlock) return false;
    // The length guard keeps the read of the last word within the record.
    if (record[1] == id::kProbeCheck && length >= kMinRecordBytes) {
        return ReadU16(record + length - kRecordChecksumBytes) != 0;
    }
    return true;
}

bool PassesWithBadChecksum(std::uint8_t record) {
    // These identifiers are still handed on as records when their checksum fails, with
    // checksumError set.
    return record == id::kWaveData || record == id::kWaveDataHeadingTilt || record == id::kWaveBand;
}

StreamFrame FrameStreamRecord(const std::uint8_t* data, std::size_t size,
                              const StreamGeometry& geometry) {
    // The caller's limit applies only up to kMaxOnlineRecordBytes.
    const std::size_t maxBytes = geometry.maxRecordBytes < kMaxOnlineRecordBytes
                                     ? geometry.maxRecordBytes
                                     : kMaxOnlineRecordBytes;
    StreamFrame frame;
    std::size_t from = 0;
    while (from < size) {
        // Each pass jumps to the next sync byte at or after `from`; the bytes in between are not
        // examined.
        const void* found = std::memchr(data + from, kRecordSync, size - from);
        if (found == nullptr) break;
        const std::size_t at =
            static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - data);
        const std::size_t pending = size - at;
        frame.start = at;
        frame.consumed = at;  // junk before a record that is still arriving
        // Two bytes are needed to read the identifier. With fewer, the frame stops at the sync, so
        // the caller keeps those bytes and waits.
        if (pending < 2) return frame;
        const std::uint8_t identifier = data[at + 1];
        if (!IsOnlineRecordId(identifier)) {
            // A sync byte with an unknown identifier is stepped over by one byte only, since a
            // real sync may follow right after it.
            from = at + 1;
            continue;
        }
        if (pending < kRecordHeaderBytes) return frame;
        // The configured geometry serves the identifiers whose size word is missing or used for
        // other data.
        const std::size_t length = RecordLength(data + at, geometry.beams, geometry.cells);
        if (!IsPlausibleStreamLength(identifier, length, maxBytes)) {
            from = at + 1;
            continue;
        }
        // The header looks complete but too few bytes follow it, so the caller waits and keeps
        // everything from the sync on.
        if (pending < length) return frame;
        const std::uint8_t* record = data + at;
        frame.length = length;
        if (!IsChecksumTested(record, length) || HasValidChecksum(record, length)) {
            frame.kind = FrameKind::kRecord;
            // A good record consumes the junk before it and the record itself.
            frame.consumed = at + length;
            return frame;
        }
        // A bad checksum costs only the sync byte: the search goes on inside the bytes, so a
        // false sync never loses the record behind it.
        frame.checksumError = true;
        frame.checksumGood = false;
        frame.consumed = at + 1;
        // Even a record passed on here consumes only its sync byte, so the bytes behind it are
        // searched again on the next call.
        frame.kind = PassesWithBadChecksum(identifier) ? FrameKind::kRecord : FrameKind::kSkip;
        return frame;
    }
    // With no sync left, all bytes are junk and are dropped. Example: ten bytes without a sync
    // give kind skip, with start and consumed at 10. Only an empty buffer asks for more.
    frame.kind = FrameKind::kSkip;
    frame.start = size;
    frame.consumed = size;
    frame.length = 0;
    if (size == 0) frame.kind = FrameKind::kNeedMore;
    return frame;
}

}  // namespace hydrel
