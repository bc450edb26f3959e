/*
 * Builds a synthetic profile record halfway between two neighbouring records, for when exactly one
 * profile is missing from a regular series. IsSingleProfileGap and RoundedGapSeconds decide
 * whether a gap qualifies. InterpolateProfile then copies the current record and overwrites its
 * clock, pressure, fixed words, heading, pitch, roll, temperature and cell data with means of the
 * two records, then recomputes the checksum. Fixed fields sit at the constant offsets below; where
 * the cell data starts depends on the record identifier in byte 1.
 */
#include "files/conversion_interpolation.h"

#include <cmath>
#include <numbers>

#include "data/byte_order.h"
#include "data/record_checksum.h"
#include "data/record_ids.h"
#include "data/system_time.h"

namespace hydrel {
namespace {

namespace id = record_id;

constexpr std::size_t kClockOffset = 4;
constexpr std::size_t kMeanWordOffsets[] = {12, 14, 16};
constexpr std::size_t kHeadingOffset = 18;
constexpr std::size_t kPitchOffset = 20;
constexpr std::size_t kRollOffset = 22;
constexpr std::size_t kPressureMsbOffset = 24;
constexpr std::size_t kPressureLswOffset = 26;
constexpr std::size_t kTemperatureOffset = 28;
constexpr int kTenthsPerCircle = 3600;
constexpr double kSecondsPerDay = 86400.0;
// A gap between one and three intervals holds exactly one missing profile.
constexpr int kGapIntervalsMax = 3;

// Cell data starts 30 bytes in for the two profile identifiers, 54 for the high-resolution ones
// and 118 for any other identifier.
std::size_t CellDataOffset(std::uint8_t identifier) {
    switch (identifier) {
        case id::kProfile:
        case id::kProfileVariant:
            return 30;
        case id::kHighResProfile:
        case id::kHighResSubRecord:
            return 54;
        default:
            return 118;
    }
}

std::int16_t MeanI16(const std::uint8_t* a, const std::uint8_t* b) {
    // Integer division truncates toward zero, so -3 and 0 give -1 while 3 and 0 give 1.
    return static_cast<std::int16_t>((ReadI16(a) + ReadI16(b)) / 2);
}

// Averages two headings in tenths of a degree as unit vectors so the wrap at 3600 is respected:
// 3590 and 10 give 0, not the arithmetic mean 1800.
std::uint16_t CircularMeanTenths(std::int16_t a, std::int16_t b) {
    const double toRad = std::numbers::pi / (kTenthsPerCircle / 2.0);
    const double s = (std::sin(a * toRad) + std::sin(b * toRad)) / 2.0;
    const double c = (std::cos(a * toRad) + std::cos(b * toRad)) / 2.0;
    // When the two vectors cancel exactly there is no direction to take, and 0 is returned.
    if (s == 0.0 && c == 0.0) return 0;
    double tenths = std::atan2(s, c) / toRad;
    if (tenths < 0.0) tenths += kTenthsPerCircle;
    // A value that rounds up to 3600, such as 3599.7, is brought back to 0 by the modulo.
    const auto rounded = static_cast<int>(std::lround(tenths)) % kTenthsPerCircle;
    return static_cast<std::uint16_t>(rounded);
}

}  // namespace

// Both bounds are strict: with a 600 s interval, gaps of 601 to 1799 s qualify, while 600 and 1800
// do not. A non-positive interval never qualifies.
bool IsSingleProfileGap(double gapSeconds, int intervalSeconds) {
    return intervalSeconds > 0 && intervalSeconds < gapSeconds &&
           kGapIntervalsMax * intervalSeconds > gapSeconds;
}

long long RoundedGapSeconds(double earlier, double later) {
    const double seconds = (later - earlier) * kSecondsPerDay;
    // Halves round away from zero, so 1.5 s gives 2 and -1.5 s gives -2.
    return static_cast<long long>(seconds < 0 ? seconds - 0.5 : seconds + 0.5);
}

bool InterpolateProfile(std::span<const std::uint8_t> previous,
                        std::span<const std::uint8_t> current, int beams, int cells,
                        std::vector<std::uint8_t>& out) {
    // The records are compared by length and by identifier byte 1. The function returns before
    // `out` is assigned, so a rejected pair leaves `out` as it was.
    if (previous.size() != current.size() || current.size() < 2 || previous[1] != current[1] ||
        beams < 1 || cells < 1) {
        return false;
    }
    const std::size_t n = current.size();
    const std::size_t start = CellDataOffset(current[1]);
    const auto bc = static_cast<std::size_t>(beams) * static_cast<std::size_t>(cells);
    // After `start` come bc two-byte velocities, then bc one-byte amplitudes, then two more bytes.
    // For example, 3 beams × 10 cells at start 30 need at least 30 + 90 + 2 = 122 bytes.
    if (start < kTemperatureOffset + 2 || start + 3 * bc + 2 > n) return false;
    const std::uint8_t* a = previous.data();
    const std::uint8_t* b = current.data();
    // Any byte not averaged below keeps the current record's value.
    out.assign(current.begin(), current.end());
    std::uint8_t* p = out.data();

    const double t0 = DecodeClockToDate(a + kClockOffset);
    const double t1 = DecodeClockToDate(b + kClockOffset);
    // If either clock decodes to 0.0, the current record's clock is kept as copied.
    if (t0 != 0.0 && t1 != 0.0) {
        const ClockBytes clock = EncodeDateToClock((t0 + t1) / 2.0, false);
        std::copy(clock.begin(), clock.end(), p + kClockOffset);
    }
    // Pressure is 24 bits: a high byte at 24 and a low word at 26. The shift gives a truncating
    // mean.
    const std::uint32_t pressure0 = (a[kPressureMsbOffset] << 16) | ReadU16(a + kPressureLswOffset);
    const std::uint32_t pressure1 = (b[kPressureMsbOffset] << 16) | ReadU16(b + kPressureLswOffset);
    const std::uint32_t pressure = (pressure0 + pressure1) >> 1;
    p[kPressureMsbOffset] = static_cast<std::uint8_t>(pressure >> 16);
    WriteU16(p + kPressureLswOffset, static_cast<std::uint16_t>(pressure));
    for (std::size_t offset : kMeanWordOffsets) {
        WriteU16(p + offset,
                 static_cast<std::uint16_t>((ReadU16(a + offset) + ReadU16(b + offset)) >> 1));
    }
    WriteU16(p + kHeadingOffset,
             CircularMeanTenths(ReadI16(a + kHeadingOffset), ReadI16(b + kHeadingOffset)));
    for (std::size_t offset : {kPitchOffset, kRollOffset, kTemperatureOffset}) {
        WriteI16(p + offset, MeanI16(a + offset, b + offset));
    }
    for (std::size_t i = 0; i < bc; ++i) {
        const std::size_t at = start + 2 * i;
        WriteI16(p + at, MeanI16(a + at, b + at));
    }
    for (std::size_t i = 0; i < bc; ++i) {
        const std::size_t at = start + 2 * bc + i;
        p[at] = static_cast<std::uint8_t>((a[at] + b[at]) / 2);
    }
    // The checksum is stored last because every write above changes the bytes it covers.
    StoreChecksum(p, n);
    return true;
}

}  // namespace hydrel
