#include "files/ts_file_record_size.h"

#include "data/byte_order.h"
#include "data/record_framing.h"
#include "data/record_ids.h"

namespace hydrel {
namespace {

namespace id = record_id;

// Offset of the number of frequencies in the onboard wave spectrum and Fourier records.
constexpr std::size_t kFrequencyCountOffset = 12;
// The longest amplitude record of the stage instruments and the longest stage data record.
constexpr int kStageAmplitudeMaxCells = 128;
constexpr int kStageDataMaxCells = 2048;
// The three lengths of the inertial record, by its inner packet type.
constexpr std::size_t kInertialLengths[] = {50, 72, 86};
// The sensor record comes in a long and a short form.
constexpr std::size_t kSensorLong = 32;
constexpr std::size_t kSensorShort = 16;

std::size_t SizeWordBytes(const std::uint8_t* record) { return 2u * ReadU16(record + 2); }

AcceptedRecord Accept(std::size_t length, int beams = 0, int cells = 0) {
    return {length, beams, cells};
}

// Records whose geometry comes from the configuration, or from their own size while the
// user configuration is missing.
bool IsGeometryRecord(std::uint8_t identifier) {
    switch (identifier) {
        case id::kVelocity:
        case id::kVelocityExtended:
        case id::kDiagnostics:
        case id::kVelocityLongHeader:
        case id::kFixed16:
        case id::kFixed20:
        case id::kVelocimeterVelocity:
        case id::kStageProfile:
        case id::kLabVelocimeterData:
            return true;
        default:
            return (identifier >= id::kLongProfile && identifier <= id::kLongProfile1Beam) ||
                   (identifier >= id::kProfileVariant && identifier <= id::kHighResSubRecord);
    }
}

AcceptedRecord AcceptGeometryRecord(const std::uint8_t* record, const ReaderGeometry& g) {
    const std::uint8_t identifier = record[1];
    if (g.userConfigFound) {
        const std::size_t expected = ExpectedRecordSize(identifier, g.beams, g.cells);
        if (identifier == id::kLabVelocimeterData || identifier == id::kFixed16 ||
            identifier == id::kFixed20 || identifier == id::kVelocimeterVelocity) {
            return Accept(expected, g.beams, g.cells);  // no size word in these records
        }
        return SizeWordBytes(record) == expected ? Accept(expected, g.beams, g.cells) : Accept(0);
    }
    // Without a user configuration the record says what it holds.
    const std::size_t length = FileRecordLength(record, kRecordHeaderBytes);
    if (identifier == id::kLabVelocimeterData) {
        const RecordGeometry lab = LabVelocimeterGeometry(record[2]);
        return lab.beams <= kMaxBeams ? Accept(length, lab.beams, lab.cells) : Accept(0);
    }
    const int beams = BeamsFromSize(identifier, length);
    const int cells = beams > 0 ? CellsFromSize(identifier, length, beams) : 0;
    if (beams == 0 || cells == 0) return Accept(0);
    return Accept(length, beams, cells);
}

AcceptedRecord AcceptByRule(const std::uint8_t* record, std::size_t available,
                            const ReaderGeometry& g) {
    const std::uint8_t identifier = record[1];
    const std::size_t sizeWord = SizeWordBytes(record);
    if (IsGeometryRecord(identifier)) return AcceptGeometryRecord(record, g);
    switch (identifier) {
        case id::kUserConfiguration:
        case id::kHeadConfiguration:
        case id::kHardwareConfiguration:
        case id::kHardwareConfigurationAlt:
        case id::kDiagnosticsHeader:
        case id::kVelocimeterSystem:
        case id::kVelocimeterHeader:
        case id::kLabVelocimeterHeader:
        case id::kWaveData:
        case id::kWaveHeader:
        case id::kBlock:
            return sizeWord == ExpectedRecordSize(identifier, 1, 1) ? Accept(sizeWord) : Accept(0);
        case id::kWaveDataHeadingTilt:
            return Accept(ExpectedRecordSize(identifier, 1, 1));  // size word holds the heading
        case id::kSensor:
            return sizeWord == kSensorLong || sizeWord == kSensorShort ? Accept(sizeWord)
                                                                       : Accept(0);
        case id::kWaveBand:
            return sizeWord == ExpectedRecordSize(identifier, g.beams, g.cells) ? Accept(sizeWord)
                                                                                : Accept(0);
        case id::kFileOnly35:
            // The checksum word follows the declared size.
            return sizeWord == ExpectedRecordSize(identifier, 1, 1)
                       ? Accept(sizeWord + kRecordChecksumBytes)
                       : Accept(0);
        case id::kOnboardWaveParameters:
        case id::kOnboardWaveBands:
            return sizeWord == ExpectedRecordSize(identifier, 1, 1) ? Accept(sizeWord) : Accept(0);
        case id::kOnboardWaveSpectrum:
        case id::kOnboardWaveFourier: {
            if (available < kFrequencyCountOffset + 2) return Accept(0);
            const int frequencies = ReadU16(record + kFrequencyCountOffset);
            return sizeWord == ExpectedRecordSize(identifier, 1, frequencies)
                       ? Accept(sizeWord, 1, frequencies)
                       : Accept(0);
        }
        case id::kFileOnly65:
        case id::kFileOnly66:
        case id::kFileOnly67:
        case id::kFileOnly68:
            return sizeWord == ExpectedRecordSize(identifier, g.beams, g.cells) ? Accept(sizeWord)
                                                                                : Accept(0);
        case id::kStageAmplitude:
            return sizeWord <= ExpectedRecordSize(identifier, g.beams, kStageAmplitudeMaxCells)
                       ? Accept(sizeWord)
                       : Accept(0);
        case id::kStageData:
            return sizeWord <= ExpectedRecordSize(identifier, 1, kStageDataMaxCells)
                       ? Accept(sizeWord)
                       : Accept(0);
        case id::kInertial:
            for (std::size_t length : kInertialLengths) {
                if (sizeWord == length) return Accept(sizeWord);
            }
            return Accept(0);
        default:
            // 0x07, 0x0F and the records of other models: the size word, within bounds.
            return Accept(sizeWord);
    }
}

}  // namespace

bool IsConfigurationRecordId(std::uint8_t identifier) {
    return identifier == id::kUserConfiguration || identifier == id::kHeadConfiguration ||
           identifier == id::kHardwareConfiguration || identifier == id::kHardwareConfigurationAlt;
}

AcceptedRecord AcceptRecordSize(const std::uint8_t* record, std::size_t available,
                                const ReaderGeometry& geometry) {
    if (available < kRecordHeaderBytes || record[0] != kRecordSync || !IsFileRecordId(record[1])) {
        return Accept(0);
    }
    AcceptedRecord accepted = AcceptByRule(record, available, geometry);
    // A size word of 0 or 1 would never move the reader; a huge one would read past a block.
    if (accepted.length < MinimumRecordSize(record[1]) || accepted.length > kMaxFileRecordBytes) {
        return Accept(0);
    }
    if (accepted.beams == 0) {
        accepted.beams = geometry.beams;
        accepted.cells = geometry.cells;
    }
    return accepted;
}

}  // namespace hydrel
