/*
 * Assembles the two-block .adv header and the per-record samples from the configuration set, the
 * planning model and raw velocimeter records. MakeHeaderSource collects the configuration and
 * planning values once into a HeaderSource. BuildHeader combines that source with the first record
 * time and the first 0x50 record, and BuildSample turns each 0x51 record into one sample. Both
 * functions zero their buffer and then write fields at fixed offsets through WriteU16, WriteF32
 * and single bytes, so any field they skip stays 0.
 */
#include "files/adv_file.h"

#include <algorithm>
#include <cstring>

#include "config/deployment_plan.h"
#include "config/ts_conf.h"
#include "data/byte_order.h"
#include "data/record_framing.h"
#include "math/rounding.h"

namespace hydrel::adv {
namespace {

// Header fields.
constexpr std::size_t kMarkOffset = 0;
// The mark fills bytes 0 to 7, and the year follows at once at byte 8.
constexpr std::size_t kMarkBytes = 8;
// Only the four visible characters are copied, never the terminating NUL.
constexpr char kMarkPrefix[] = "MCQ ";
constexpr std::size_t kFirmwareChars = 4;
constexpr std::size_t kYearOffset = 8;
constexpr std::size_t kDayOffset = 10;
constexpr std::size_t kMonthOffset = 11;
constexpr std::size_t kMinuteOffset = 12;
constexpr std::size_t kHourOffset = 13;
constexpr std::size_t kSecondOffset = 15;
constexpr std::size_t kThreesOffset = 17;
// Bytes 17 through 23 are set to 3.
constexpr std::size_t kThreesCount = 7;
constexpr std::uint8_t kThree = 3;
constexpr std::size_t kTemperatureOffset = 26;
constexpr std::size_t kSalinityOffset = 30;
constexpr std::size_t kSoundSpeedOffset = 34;
constexpr std::size_t kRateOffset = 38;
constexpr std::size_t kRangeOffset = 42;
constexpr std::size_t kModeOffset = 44;
// Ping rate: 50000 divided by the average-interval word.
constexpr double kRateNumerator = 50000.0;

// Second block, relative to its start.
constexpr std::size_t kSerialOffset = 10;
constexpr std::size_t kSerialChars = 4;  // the last four characters, then a NUL
constexpr std::size_t kHeadConfigOffset = 16;
constexpr std::size_t kBeamsOffset = 18;
constexpr std::size_t kHeadWordOffset = 20;
// The head word is scaled by 1250/1000 in integer arithmetic, which truncates: 1000 becomes 1250
// and 3 becomes 3 (3750/1000).
constexpr std::uint32_t kHeadWordNumerator = 1250;
constexpr std::uint32_t kHeadWordDenominator = 1000;
constexpr std::size_t kMatrixOffset = 120;
// Matrix entries are fixed-point with 4096 as 1.0: -2048 is written as -0.5.
constexpr double kMatrixUnit = 4096.0;
// The same sound speed as in the first block is written again at byte 160 of the second block.
constexpr std::size_t kSoundSpeedCopyOffset = 160;

// The 0x50 header record's temperature (x 0.01 degrees) and sound speed (x 0.1 m/s).
constexpr std::size_t kRecordTemperatureOffset = 20;
constexpr std::size_t kRecordSoundSpeedOffset = 22;
// The 0x50 record must hold at least 24 bytes, so the 16-bit reads at 20 and 22 stay inside it.
constexpr std::size_t kRecordFieldsEnd = 24;

// Planning model words of the header.
constexpr plan::I32Field kRangeWord{572};
constexpr plan::I32Field kModeWord1{1162};
constexpr plan::I32Field kModeWord2{1166};
// These two offsets index the head configuration through CTsConf::HeadWordAt, not the planning
// model.
constexpr std::size_t kHeadConfigByteOffset = 200;
constexpr std::size_t kHeadConfigWordOffset = 198;

// The 0x51 data record: geometry byte, then velocities [cell][beam] from offset 4, amplitudes
// and correlations behind them.
constexpr std::size_t kGeometryOffset = 2;
constexpr std::size_t kVelocitiesOffset = 4;
// The sample holds beams 1 to 3 of the first cell: 12 bytes of floats, 3 amplitude bytes and 3
// correlation bytes, 18 of the 20 bytes; the last two stay 0.
constexpr std::size_t kSampleBeams = 3;

// Range code of the planning model's range word: 1 -> 4 ... 5 -> 0, anything else 5.
std::uint16_t RangeCode(std::int32_t word) {
    constexpr std::int32_t kLargest = 5;
    // Example: word 2 gives 3, word 5 gives 0, and 0 or 6 give 5.
    return word >= 1 && word <= kLargest ? static_cast<std::uint16_t>(kLargest - word)
                                         : static_cast<std::uint16_t>(kLargest);
}

}  // namespace

// Reads every header input in one pass, so BuildHeader does not need the configuration objects.
HeaderSource MakeHeaderSource(const CTsConf& conf, const CConfig& plan) {
    HeaderSource s;
    s.firmwareText = conf.FirmwareText();
    s.headSerial = conf.HeadSerialNumber();
    s.salinity = plan.Get(plan::kSalinity);
    s.averageInterval = plan.Get(plan::kAverageInterval);
    s.rangeWord = plan.Get(kRangeWord);
    s.word1162 = plan.Get(kModeWord1);
    s.word1166 = plan.Get(kModeWord2);
    // Only the low byte of the head word at 200 is kept.
    s.headConfigByte = static_cast<std::uint8_t>(conf.HeadWordAt(kHeadConfigByteOffset) & 0xFF);
    s.headBeams = conf.HeadBeams();
    s.headConfigWord198 = conf.HeadWordAt(kHeadConfigWordOffset);
    const auto matrix = conf.TransformationMatrix();
    // At most nine entries are copied; a shorter matrix leaves the rest at 0.
    std::copy_n(matrix.begin(), std::min(matrix.size(), s.headMatrix.size()), s.headMatrix.begin());
    return s;
}

bool BuildHeader(const HeaderSource& source, const CalendarFields& firstRecordTime,
                 std::span<const std::uint8_t> headerRecord, FileHeader& header) {
    // The size check comes before fill, so a false return leaves the caller's header unchanged.
    if (headerRecord.size() < kRecordFieldsEnd) return false;
    // Zero-filling here also gives the four-character serial its terminating NUL.
    header.fill(0);
    std::uint8_t* h = header.data();

    // "MCQ " and the firmware text left-justified in four blanks.
    std::memcpy(h + kMarkOffset, kMarkPrefix, 4);
    // Blanks go in first and the firmware text overwrites them, so "1.2" gives "MCQ 1.2 ".
    std::memset(h + kMarkOffset + 4, ' ', kMarkBytes - 4);
    const std::size_t chars = std::min(source.firmwareText.size(), kFirmwareChars);
    std::memcpy(h + kMarkOffset + 4, source.firmwareText.data(), chars);

    // The year takes 16 bits; the other calendar fields are truncated to one byte.
    WriteU16(h + kYearOffset, firstRecordTime.wYear);
    h[kDayOffset] = static_cast<std::uint8_t>(firstRecordTime.wDay);
    h[kMonthOffset] = static_cast<std::uint8_t>(firstRecordTime.wMonth);
    h[kMinuteOffset] = static_cast<std::uint8_t>(firstRecordTime.wMinute);
    h[kHourOffset] = static_cast<std::uint8_t>(firstRecordTime.wHour);
    h[kSecondOffset] = static_cast<std::uint8_t>(firstRecordTime.wSecond);
    std::memset(h + kThreesOffset, kThree, kThreesCount);

    // Sound speed is in units of 0.1 m/s: 15000 becomes 1500.0.
    const float soundSpeed =
        static_cast<float>(ReadU16(headerRecord.data() + kRecordSoundSpeedOffset) * 0.1);
    // Temperature is read signed in units of 0.01 degrees: -150 becomes -1.5.
    WriteF32(h + kTemperatureOffset,
             static_cast<float>(ReadI16(headerRecord.data() + kRecordTemperatureOffset) * 0.01));
    WriteF32(h + kSalinityOffset, static_cast<float>(source.salinity));
    WriteF32(h + kSoundSpeedOffset, soundSpeed);
    // An average interval of 0 would divide by zero: it counts as 1.
    const double interval = source.averageInterval > 0 ? source.averageInterval : 1;
    // Example: an interval of 64 gives 50000/64 = 781.25, rounded to 781; an interval of 0 gives
    // 50000.
    WriteF32(h + kRateOffset, static_cast<float>(math::RoundHalfAway(kRateNumerator / interval)));
    WriteU16(h + kRangeOffset, RangeCode(source.rangeWord));
    std::uint16_t mode = 0;
    if (source.word1162 != 0) mode = 1;
    // This test comes after the one for word1162, so a nonzero word1166 wins: both words nonzero
    // gives mode 2.
    if (source.word1166 != 0) mode = 2;
    WriteU16(h + kModeOffset, mode);

    // The second block starts right after the 300-byte first block.
    std::uint8_t* b = h + kHeaderBytes;
    const std::string& serial = source.headSerial;
    // A serial "AB12345" gives first = 3, so "2345" is copied; a serial of four characters or
    // fewer is copied whole.
    const std::size_t first = serial.size() > kSerialChars ? serial.size() - kSerialChars : 0;
    std::memcpy(b + kSerialOffset, serial.data() + first, serial.size() - first);
    b[kHeadConfigOffset] = source.headConfigByte;
    WriteU16(b + kBeamsOffset, source.headBeams);
    WriteU16(b + kHeadWordOffset,
             static_cast<std::uint16_t>(source.headConfigWord198 * kHeadWordNumerator /
                                        kHeadWordDenominator));
    // Nine floats fill bytes 120 to 155, ending before the sound-speed copy at 160.
    for (std::size_t i = 0; i < source.headMatrix.size(); ++i) {
        WriteF32(b + kMatrixOffset + 4 * i, static_cast<float>(source.headMatrix[i] / kMatrixUnit));
    }
    WriteF32(b + kSoundSpeedCopyOffset, soundSpeed);
    return true;
}

// Velocities are stored cell by cell, so beam b of cell 0 sits at 4 + 2b.
bool BuildSample(std::span<const std::uint8_t> record, double velocityScale, Sample& sample) {
    // The geometry byte itself must be present before the geometry can be decoded.
    if (record.size() <= kGeometryOffset) return false;
    const RecordGeometry g = LabVelocimeterGeometry(record[kGeometryOffset]);
    const std::size_t beamCells = static_cast<std::size_t>(g.beams) * g.cells;
    // Each beam-cell needs 2 velocity bytes, 1 amplitude byte and 1 correlation byte: 3 beams by
    // 10 cells need 4 + 120 = 124 bytes.
    if (kVelocitiesOffset + 4 * beamCells > record.size()) return false;
    sample.fill(0);
    // Amplitudes start after the 2 * beamCells velocity bytes, and correlations after a further
    // beamCells bytes.
    const std::size_t amplitudes = kVelocitiesOffset + 2 * beamCells;
    const std::size_t correlations = kVelocitiesOffset + 3 * beamCells;
    // A geometry with fewer than three beams leaves the remaining slots at the zero from fill.
    for (std::size_t b = 0; b < kSampleBeams && b < static_cast<std::size_t>(g.beams); ++b) {
        const double velocity = ReadI16(record.data() + kVelocitiesOffset + 2 * b) * velocityScale;
        WriteF32(sample.data() + 4 * b, static_cast<float>(velocity));
        // Amplitudes go to bytes 12 to 14 and correlations to bytes 15 to 17, after the three
        // floats.
        sample[4 * kSampleBeams + b] = record[amplitudes + b];
        sample[5 * kSampleBeams + b] = record[correlations + b];
    }
    return true;
}

}  // namespace hydrel::adv
