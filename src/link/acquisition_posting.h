#pragma once
// Which accepted records the acquisition thread announces to the main window, and with which
// message parameter. The high-rate instruments announce every record; the others at most one
// record per 100 ms, or at once when a wave burst is complete, so that a burst of records does
// not flood the message queue (the views show only the newest values anyway).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "link/message_sink.h"

namespace hydrel::link {

// Shortest time between two announcements of the slow instruments.
inline constexpr std::chrono::milliseconds kPostInterval{100};

class PostThrottle {
public:
    using Clock = std::chrono::steady_clock;

    // `everyRecord`: the instrument is one of the high-rate types that announce every record.
    explicit PostThrottle(bool everyRecord = false) : everyRecord_(everyRecord) {}

    // Starts afresh (a new acquisition run): no burst, nothing posted yet.
    void Reset(bool everyRecord);

    // Follows the wave burst through an accepted record: a wave header announces its count of
    // wave data records, and the burst is complete when that many have arrived.
    void Track(const std::uint8_t* record, std::size_t length);

    // The parameter to post for the record just tracked, or nothing when this record is not
    // announced. `now` is the time of the decision.
    std::optional<std::uint64_t> Decide(std::uint8_t identifier, Clock::time_point now);

    bool BurstComplete() const { return complete_; }

private:
    bool everyRecord_ = false;
    int expected_ = -1;
    int index_ = -1;
    bool complete_ = false;
    std::optional<Clock::time_point> lastPost_;
};

}  // namespace hydrel::link
