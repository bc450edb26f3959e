#include "files/conversion_checksum.h"

#include <algorithm>
#include <cstring>

#include "data/byte_order.h"
#include "data/record_checksum.h"
#include "data/record_framing.h"
#include "data/record_ids.h"
#include "data/system_time.h"

namespace hydrel {
namespace {

namespace id = record_id;

// The sample counter of the velocimeter streams sits at this offset; a replacement counts on.
constexpr std::size_t kCounterOffset = 3;
// The clock of the system record starts here; ReplaceSystem decodes it, adds one second and writes
// it back at the same place.
constexpr std::size_t kClockOffset = 4;

// Maps the four remembered streams to their index in last_good_ and last_good_size_; any other
// identifier gives -1, which Remember ignores.
int StreamSlot(std::uint8_t identifier) {
    switch (identifier) {
        case id::kFixed16:
            return 0;
        case id::kFixed20:
            return 1;
        case id::kVelocimeterVelocity:
            return 2;
        case id::kVelocimeterSystem:
            return 3;
        default:
            return -1;
    }
}

// Records with identifier kFileOnly35 are checked against the word stored right after the declared
// size, summing declared / 2 words; all others go through HasValidChecksum.
bool ChecksumGood(const std::uint8_t* record, std::size_t length) {
    if (record[1] == id::kFileOnly35) {
        // The checksum word follows the declared size.
        const std::size_t declared = length - kRecordChecksumBytes;
        return RecordChecksum(record, declared / 2) == ReadU16(record + declared);
    }
    return HasValidChecksum(record, length);
}

}  // namespace

void ChecksumControl::Remember(const std::uint8_t* record, std::size_t length) {
    const int slot = StreamSlot(record[1]);
    if (slot < 0) return;
    // At most 28 bytes, the system record size, are kept, so a longer record is truncated in the
    // copy.
    const std::size_t n = std::min(length, kSystemRecordBytes);
    std::memcpy(last_good_[static_cast<std::size_t>(slot)].data(), record, n);
    last_good_size_[static_cast<std::size_t>(slot)] = n;
}

ChecksumAction ChecksumControl::ReplaceStream(const std::uint8_t* record, std::size_t length) {
    const auto slot = static_cast<std::size_t>(StreamSlot(record[1]));
    const std::size_t n = last_good_size_[slot];
    if (n == 0 || n != std::min(length, kStreamRecordBytes)) return ChecksumAction::Skip;
    // The last good record stands in for the lost one, with its counter one further.
    replacement_ = last_good_[slot];
    // The counter byte wraps from 255 to 0.
    replacement_[kCounterOffset] = static_cast<std::uint8_t>(replacement_[kCounterOffset] + 1);
    replacement_size_ = n;
    last_good_[slot] = replacement_;
    return ChecksumAction::Replace;
}

ChecksumAction ChecksumControl::ReplaceSystem() {
    const auto slot = static_cast<std::size_t>(StreamSlot(id::kVelocimeterSystem));
    if (last_good_size_[slot] != kSystemRecordBytes) return ChecksumAction::Skip;
    // The previous system record, one second later.
    replacement_ = last_good_[slot];
    CalendarFields fields{};
    DecodeClock(replacement_.data() + kClockOffset, 0, fields);
    CSystemTime time(fields);
    // If the second cannot be added, the old clock stays, but the record is still replaced.
    if (time.AddSeconds(1)) {
        const ClockBytes clock = EncodeClock(time);
        std::copy(clock.begin(), clock.end(), replacement_.begin() + kClockOffset);
    }
    // The checksum is recomputed because the clock bytes changed.
    StoreChecksum(replacement_.data(), kSystemRecordBytes);
    replacement_size_ = kSystemRecordBytes;
    last_good_[slot] = replacement_;
    return ChecksumAction::Replace;
}

ChecksumAction ChecksumControl::Test(const std::uint8_t* record, std::size_t length) {
    const std::uint8_t identifier = record[1];
    const bool tested = verify_ && !(identifier == id::kProbeCheck && skip_probe_) &&
                        IsChecksumTested(record, length);
    // Untested records return before last_failed_ is set, so LastFailed keeps describing the last
    // record actually tested.
    if (!tested) return ChecksumAction::Process;
    last_failed_ = !ChecksumGood(record, length);
    if (!last_failed_) {
        Remember(record, length);
        return ChecksumAction::Process;
    }
    // Lost system records are counted only in system_errors_, not in errors_.
    if (identifier == id::kVelocimeterSystem) {
        ++system_errors_;
        return ReplaceSystem();
    }
    ++errors_;
    switch (identifier) {
        // Wave records still go on to processing; their failure only shows through LastFailed.
        case id::kWaveData:
        case id::kWaveDataHeadingTilt:
        case id::kWaveBand:
            return ChecksumAction::Process;
        case id::kFixed16:
        case id::kFixed20:
        case id::kVelocimeterVelocity:
            if (identifier == id::kVelocimeterVelocity) ++velocimeter_errors_;
            return ReplaceStream(record, length);
        default:
            return ChecksumAction::Skip;
    }
}

}  // namespace hydrel
