/*
 * Turns wave records into burst state. Decode checks the sync byte, takes the lock and dispatches
 * on the record id. A header resets the burst counters and the sample list. Each data record
 * appends one sample, good or bad, and raises Stored. The burst completes when Stored reaches
 * Expected or when the owner calls CloseBurst. Header values such as AstWindowOffset and TiltScale
 * persist and scale the samples that follow, so a header has to precede its data records; band
 * records are only counted.
 */
#include "data/wave_data.h"

#include "data/byte_order.h"
#include "data/record_checksum.h"
#include "data/record_fields.h"
#include "data/record_ids.h"

namespace hydrel {
namespace {

namespace id = record_id;
using namespace record_fields;

constexpr std::size_t kWaveHeaderBytes = 60;
constexpr std::size_t kWaveDataBytes = 24;

// Header flags.
constexpr std::uint8_t kFlagCoarseTilt = 0x01;       // tilt of 0x36 in 0.2 degree steps
constexpr std::uint8_t kFlagMaxPressureHigh = 0x02;  // maximum pressure above 65.535 dbar
constexpr std::uint8_t kFlagMinPressureHigh = 0x04;  // minimum pressure above 65.535 dbar
constexpr std::uint8_t kFlagDirectScaling = 0x40;    // cell position and size in plain units
constexpr double kPressureHighWord = 65.535;         // dbar
constexpr double kCoarseTiltScale = 0.2;
constexpr double kFineTiltScale = 0.1;
// Counted cell positions: counts x 100 x 1500/65536.
constexpr double kCellPositionPerCount = 100 * 0.02288818359375;
constexpr double kDirectCellPositionScale = 0.1;   // m
constexpr double kAstWindowPerCount = 0.02390625;  // m
constexpr double kAstOffsetPerCount = 0.01;        // m

// Burst sizes of the instrument.
constexpr int kBurst512 = 512;
constexpr int kBurst1024 = 1024;

}  // namespace

// The burst table (180 KB) is made at the first header: most files and streams have no waves.
CWaveData::CWaveData() = default;

// Counts 513 to 1023 become 512, 1025 to 2047 become 1024, and anything above 2048 becomes 2048.
// Counts of 512, 1024, 2048 or less pass through unchanged; for example 1000 gives 512 and 3000
// gives 2048.
int CWaveData::ExpectedSamples(std::uint16_t count) {
    if (count > kBurst512 && count < kBurst1024) return kBurst512;
    if (count > kBurst1024 && count < kMaxSamples) return kBurst1024;
    if (count > kMaxSamples) return kMaxSamples;
    return count;
}

bool CWaveData::Decode(const CSystemTime* time, const std::uint8_t* record, std::size_t length,
                       bool checksumGood) {
    // record[1] is read below, so at least the header bytes must be present; a refusal here takes
    // no lock.
    if (record == nullptr || length < kRecordHeaderBytes || record[0] != kRecordSync) {
        return false;
    }
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    bool decoded = false;
    switch (record[1]) {
        case id::kWaveHeader: {
            const std::size_t size = CheckedRecordSize(record, length);
            // Only an intact header of exactly 60 bytes starts a burst; a short or bad one leaves
            // the burst in progress untouched.
            decoded = checksumGood && size == kWaveHeaderBytes && DecodeHeader(record);
            break;
        }
        case id::kWaveData:
        case id::kWaveDataHeadingTilt:
            decoded = DecodeSample(record, length, checksumGood);
            break;
        case id::kWaveBand: {
            // Counted only; its body is not interpreted.
            const std::size_t size = RecordLength(record, 0, 0);
            // The size is checked against length before the checksum so that the checksum never
            // reads past the buffer. The record is counted even when its checksum is bad, and Time
            // is not updated.
            if (size < MinimumRecordSize(id::kWaveBand) || size > length) return false;
            ++BandRecords;
            return checksumGood && HasValidChecksum(record, size);
        }
        default:
            return false;
    }
    // The caller's time replaces the BurstClock that DecodeHeader wrote into Time; with a null
    // time the header's clock stays.
    if (decoded && time != nullptr) Time = *time;
    return decoded;
}

bool CWaveData::DecodeHeader(const std::uint8_t* record) {
    DecodeRecordClock(record, 0, BurstClock);
    Time = BurstClock;
    WaveRecords = ReadU16(record + 10);
    Flags = record[56];
    const bool direct = (Flags & kFlagDirectScaling) != 0;
    const std::uint16_t position = ReadU16(record + 12);
    // In direct scaling the word is in 0.1 m. Otherwise 100 counts give 228.88 m, less
    // ReferenceDistance.
    CellPosition = direct ? position * kDirectCellPositionScale
                          : position * kCellPositionPerCount - ReferenceDistance;
    Battery = ReadU16(record + 14) * kBatteryVoltsPerCount;
    SoundSpeed = ReadU16(record + 16) * kSoundSpeedPerCount;
    Heading = ReadI16(record + 18) * kDegreesPerCount;
    Pitch = ReadI16(record + 20) * kDegreesPerCount;
    Roll = ReadI16(record + 22) * kDegreesPerCount;
    // The flag adds 65.535 dbar for pressures beyond what the 16-bit word can hold.
    MinPressure = ReadU16(record + 24) * kPressurePerCount +
                  ((Flags & kFlagMinPressureHigh) != 0 ? kPressureHighWord : 0.0);
    MaxPressure = ReadU16(record + 26) * kPressurePerCount +
                  ((Flags & kFlagMaxPressureHigh) != 0 ? kPressureHighWord : 0.0);
    Temperature = ReadI16(record + 28) * kTemperaturePerCount;
    CellSizeCounts = ReadU16(record + 30);
    CellSize = direct ? CellSizeCounts * kMetresPerCount : 0.0;
    for (std::size_t b = 0; b < Noise.size(); ++b) {
        Noise[b] = record[32 + b];
        BeamValues[b] = ReadI16(record + 36 + 2 * b);
    }
    AstWindowStart = ReadU16(record + 44) * kAstWindowPerCount;
    AstWindowSize = ReadU16(record + 46) * kAstWindowPerCount;
    AstWindowOffset = ReadI16(record + 54) * kAstOffsetPerCount;
    // Applies to the pitch and roll of the 0x36 samples that follow this header.
    TiltScale = (Flags & kFlagCoarseTilt) != 0 ? kCoarseTiltScale : kFineTiltScale;

    // A header starts a new burst.
    Expected = ExpectedSamples(WaveRecords);
    Stored = 0;
    BadSamples = 0;
    Complete = false;
    Collecting = true;
    // Only the burst's own samples are kept: a header costs no clearing of a full table.
    Samples.clear();
    Samples.reserve(static_cast<std::size_t>(Expected));
    return true;
}

bool CWaveData::DecodeSample(const std::uint8_t* record, std::size_t length, bool checksumGood) {
    if (length < kWaveDataBytes) return false;
    // The Stored cap bounds Samples at kMaxSamples even when Expected is 0.
    if (!Collecting || Stored >= kMaxSamples) return false;  // no burst open: ignored
    const bool good =
        checksumGood && HasValidChecksum(record, kWaveDataBytes) &&
        (record[1] == id::kWaveDataHeadingTilt || RecordLength(record, 0, 0) == kWaveDataBytes);
    // A bad sample still takes a slot, so indices in Samples follow the burst's record order.
    Sample& sample = Samples.emplace_back();
    sample.checksumGood = good;
    if (good) {
        sample.pressure = ReadU16(record + 4) * kPressurePerCount + AstWindowOffset;
        sample.astDistance1 = ReadU16(record + 6) * kMetresPerCount + AstWindowOffset;
        sample.analogInput = ReadI16(record + 8);
        for (std::size_t b = 0; b < sample.velocity.size(); ++b) {
            sample.velocity[b] = ReadI16(record + 10 + 2 * b) * kDefaultVelocityScale;
            sample.amplitude[b] = record[18 + b];
        }
        sample.astDistance2 = ReadI16(record + 16) * kMetresPerCount + AstWindowOffset;
        sample.astQuality = record[21];
        if (record[1] == id::kWaveDataHeadingTilt) {
            // The heading takes the place of the size word; pitch and roll that of the
            // analog input.
            sample.heading = ReadI16(record + 2) * kDegreesPerCount;
            sample.pitch = ReadI8(record + 8) * TiltScale;
            sample.roll = ReadI8(record + 9) * TiltScale;
            sample.analogInput = 0;
        }
    } else {
        ++BadSamples;
    }
    ++Stored;
    // A header count of 0 gives Expected 0, and then only CloseBurst completes the burst.
    if (Expected > 0 && Stored >= Expected) CompleteBurst();
    return good;
}

bool CWaveData::CloseBurst() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!Collecting) return false;
    CompleteBurst();
    return true;
}

void CWaveData::CompleteBurst() {
    // Missing samples count as bad: with Expected 512 and Stored 500, BadSamples grows by 12.
    if (Expected > Stored) BadSamples += Expected - Stored;
    Collecting = false;
    Complete = true;
    ++CompletedBursts;
}

}  // namespace hydrel
