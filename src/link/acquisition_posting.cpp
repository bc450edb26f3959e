/*
 * Follows wave bursts through accepted records and limits how often the slow instruments announce
 * them. Track records a burst's progress, then Decide chooses whether to post and with which
 * parameter.
 */
#include "link/acquisition_posting.h"

#include "data/byte_order.h"
#include "data/record_ids.h"

namespace hydrel::link {
namespace {

// Offset of the wave header's count of wave data records.
constexpr std::size_t kWaveCountOffset = 10;

}  // namespace

void PostThrottle::Reset(bool everyRecord) {
    everyRecord_ = everyRecord;
    // -1 means no wave header has been seen yet, so a long profile cannot end a burst before one.
    expected_ = -1;
    index_ = -1;
    complete_ = false;
    lastPost_.reset();
}

void PostThrottle::Track(const std::uint8_t* record, std::size_t length) {
    if (length < 2) return;
    const std::uint8_t identifier = record[1];
    if (identifier == record_id::kWaveHeader) {
        if (length < kWaveCountOffset + 2) return;
        expected_ = ReadU16(record + kWaveCountOffset);
        index_ = 0;
        complete_ = false;
        return;
    }
    const bool waveData = identifier == record_id::kWaveData;
    // A long profile behind a burst also ends it when the burst has begun.
    const bool profileAfterBurst = identifier == record_id::kLongProfile && index_ > 0;
    if (!waveData && !profileAfterBurst) return;
    if (waveData) ++index_;
    // Example: a header counting 3 sets expected_ to 3, and the third wave data record completes
    // the burst.
    if (expected_ > 0 && index_ >= expected_) {
        complete_ = true;
        expected_ = 0;
        index_ = 0;
    }
}

std::optional<std::uint64_t> PostThrottle::Decide(std::uint8_t identifier, Clock::time_point now) {
    if (everyRecord_) return identifier;
    // A post at 0 ms suppresses one at 40 ms but allows one at 120 ms; a complete burst posts at
    // once.
    if (!complete_ && lastPost_ && now - *lastPost_ < kPostInterval) return std::nullopt;
    const std::uint64_t param = complete_ ? kWaveBurstComplete : identifier;
    lastPost_ = now;
    complete_ = false;
    return param;
}

}  // namespace hydrel::link
