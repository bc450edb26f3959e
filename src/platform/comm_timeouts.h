#pragma once
// The serial port's time-out arithmetic: how long a read or a write of n bytes may take.
// Every byte stream keeps it, since the instrument protocol's reply loops, baud search and
// block reads are timed by it.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/byte_stream.h"

namespace hydrel::platform {

// Lowest rate a line is configured for; below it the per-byte times are meaningless and a
// rate of 0 (an unset value) would divide by zero.
inline constexpr std::uint32_t kMinimumBaudRate = 50;

// Milliseconds per byte at `baudRate`: ten bit times (start, eight data, stop), rounded up.
// 2 ms at 9600 Bd, 1 ms at 115200 Bd and above, 34 ms at 300 Bd.
std::uint32_t ByteTimeMs(std::uint32_t baudRate);

// How a read waits, chosen by its three time-outs.
enum class ReadKind {
    kImmediate,        // interval "no limit", multiplier and constant 0: take what is there
    kFirstByteWithin,  // interval and multiplier "no limit", constant finite: what is there,
                       // else wait up to the constant for the first byte
    kTotal,            // wait until all bytes came, the total time or the interval ran out
};

struct ReadPlan {
    ReadKind kind = ReadKind::kTotal;
    std::optional<std::chrono::milliseconds> total;     // none: no total limit
    std::optional<std::chrono::milliseconds> interval;  // none: gaps are not timed
};

ReadPlan PlanRead(const ReadTimeouts& timeouts, std::size_t count);

// The total time a write of `count` bytes may take; none when both values are 0.
std::optional<std::chrono::milliseconds> WriteLimit(const WriteTimeouts& timeouts,
                                                    std::size_t count);

}  // namespace hydrel::platform
