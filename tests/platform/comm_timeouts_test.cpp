/*
 * Checks the timing arithmetic of serial reads and writes: the time of one byte at a baud rate,
 * how a set of read timeouts becomes a plan with a kind and optional total and interval limits,
 * and the limit of a write. As the cases use them, the three ReadTimeouts fields are the interval,
 * the per-byte multiplier and the constant, and WriteTimeouts holds the multiplier and the
 * constant. A total is multiplier times byte count plus constant, in milliseconds.
 */
#include "platform/comm_timeouts.h"

#include <gtest/gtest.h>

namespace hydrel::platform {
namespace {

using std::chrono::milliseconds;

// The expected values fit 10000 / baud in whole milliseconds plus one: 300 Bd gives 33 + 1 = 34,
// 50 Bd gives 200 + 1 = 201, and any rate above 10000 Bd gives 0 + 1 = 1.
TEST(ByteTime, TenBitTimesRoundedUp) {
    const struct {
        std::uint32_t baud;
        std::uint32_t ms;
    } cases[] = {{300, 34},   {1200, 9},    {9600, 2}, {19200, 1},
                 {115200, 1}, {1200000, 1}, {50, 201}, {10001, 1}};
    for (const auto& c : cases) EXPECT_EQ(ByteTimeMs(c.baud), c.ms) << c.baud;
}

// A baud rate of 0 gives the same result as 50 Bd, 201 ms.
TEST(ByteTime, UnsetRateDoesNotDivideByZero) { EXPECT_EQ(ByteTimeMs(0), ByteTimeMs(50)); }

TEST(PlanRead, TotalIsMultiplierTimesBytesPlusConstant) {
    // 2 ms per byte for 100 bytes plus the 1000 ms constant gives 1200 ms, and with a zero
    // interval there is no interval limit.
    const ReadPlan plan = PlanRead(ReadTimeouts{0, 2, 1000}, 100);
    EXPECT_EQ(plan.kind, ReadKind::kTotal);
    ASSERT_TRUE(plan.total.has_value());
    EXPECT_EQ(*plan.total, milliseconds(1200));
    EXPECT_FALSE(plan.interval.has_value());
}

TEST(PlanRead, ZeroTotalsMeanNoLimitButIntervalStillCounts) {
    // With zero multiplier and zero constant the plan has no total limit at all, yet the 50 ms
    // interval is kept.
    const ReadPlan plan = PlanRead(ReadTimeouts{50, 0, 0}, 10);
    EXPECT_EQ(plan.kind, ReadKind::kTotal);
    EXPECT_FALSE(plan.total.has_value());
    ASSERT_TRUE(plan.interval.has_value());
    EXPECT_EQ(*plan.interval, milliseconds(50));
}

TEST(PlanRead, SpecialModesOfTheUnlimitedInterval) {
    // kTimeoutMaximum as the interval selects the special kinds: with zero multiplier and constant
    // the read returns at once; with the multiplier also at the maximum, the 100 ms constant
    // becomes the wait for the first byte.
    EXPECT_EQ(PlanRead(ReadTimeouts{kTimeoutMaximum, 0, 0}, 10).kind, ReadKind::kImmediate);
    const ReadPlan first = PlanRead(ReadTimeouts{kTimeoutMaximum, kTimeoutMaximum, 100}, 10);
    EXPECT_EQ(first.kind, ReadKind::kFirstByteWithin);
    EXPECT_EQ(*first.total, milliseconds(100));
}

TEST(PlanRead, HugeProductsAreCappedNotWrapped) {
    // The maximum multiplier times 2^20 bytes is far beyond the range of a single timeout;
    // demanding a total above a billion ms makes a wrapped small result fail.
    const ReadPlan plan = PlanRead(ReadTimeouts{0, kTimeoutMaximum, kTimeoutMaximum}, 1u << 20);
    ASSERT_TRUE(plan.total.has_value());
    EXPECT_GT(plan.total->count(), 1'000'000'000);
}

TEST(WriteLimit, MatchesTheReadArithmetic) {
    // A 4096-byte block at 9600 Bd may take 4096 x 2 + 1000 ms.
    EXPECT_EQ(*WriteLimit(WriteTimeouts{2, 1000}, 4096), milliseconds(9192));
    // Zero multiplier and zero constant give no write limit.
    EXPECT_FALSE(WriteLimit(WriteTimeouts{0, 0}, 4096).has_value());
}

}  // namespace
}  // namespace hydrel::platform
