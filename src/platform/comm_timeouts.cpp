#include "platform/comm_timeouts.h"

#include <algorithm>

namespace hydrel::platform {
namespace {

// Ten bit times in milliseconds-times-baud: one byte on the line is 10 bits.
constexpr std::uint32_t kTenBitsMsBaud = 10000;

// A cap on computed totals (about 24 days) so that a huge multiplier times a large count
// cannot overflow the clock arithmetic; no caller waits that long.
constexpr std::uint64_t kLongestTotalMs = 0x7FFFFFFFu;

std::chrono::milliseconds TotalOf(std::uint32_t multiplier, std::uint32_t constant,
                                  std::size_t count) {
    const std::uint64_t perByte = multiplier;
    const std::uint64_t bytes = std::min<std::uint64_t>(count, kLongestTotalMs);
    const std::uint64_t total = std::min(perByte * bytes + constant, kLongestTotalMs);
    return std::chrono::milliseconds(total);
}

}  // namespace

std::uint32_t ByteTimeMs(std::uint32_t baudRate) {
    return kTenBitsMsBaud / std::max(baudRate, kMinimumBaudRate) + 1;
}

ReadPlan PlanRead(const ReadTimeouts& timeouts, std::size_t count) {
    ReadPlan plan;
    const bool intervalUnlimited = timeouts.interval == kTimeoutMaximum;
    if (intervalUnlimited && timeouts.multiplier == 0 && timeouts.constant == 0) {
        plan.kind = ReadKind::kImmediate;
        return plan;
    }
    if (intervalUnlimited && timeouts.multiplier == kTimeoutMaximum && timeouts.constant > 0 &&
        timeouts.constant < kTimeoutMaximum) {
        plan.kind = ReadKind::kFirstByteWithin;
        plan.total = std::chrono::milliseconds(timeouts.constant);
        return plan;
    }
    plan.kind = ReadKind::kTotal;
    if (timeouts.multiplier != 0 || timeouts.constant != 0) {
        plan.total = TotalOf(timeouts.multiplier, timeouts.constant, count);
    }
    if (timeouts.interval != 0) {
        plan.interval = std::chrono::milliseconds(timeouts.interval);
    }
    return plan;
}

std::optional<std::chrono::milliseconds> WriteLimit(const WriteTimeouts& timeouts,
                                                    std::size_t count) {
    if (timeouts.multiplier == 0 && timeouts.constant == 0) return std::nullopt;
    return TotalOf(timeouts.multiplier, timeouts.constant, count);
}

}  // namespace hydrel::platform
