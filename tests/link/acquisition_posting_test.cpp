/*
 * Tests for PostThrottle, which decides whether a parsed record is posted. Step feeds each record
 * to Track and then asks Decide with the record's id and a time. Decide gives back the id to post,
 * or nothing when the record is held back. A wave header announces how many data records follow,
 * and the data record that completes that count is posted as kWaveBurstComplete whatever the
 * throttle says. Reset clears the burst and the time of the last post.
 */
#include "link/acquisition_posting.h"

#include <gtest/gtest.h>

#include "data/record_builder.h"

namespace hydrel::link {
namespace {

using namespace std::chrono_literals;
using Clock = PostThrottle::Clock;

// A 60-byte 0x31 header carrying the announced count of data records as a 16-bit word at offset
// 10; the tests use 3 and 2.
std::vector<std::uint8_t> WaveHeader(std::uint16_t records) {
    return test::RecordBuilder(0x31, 60).U16(10, records).Build();
}
std::vector<std::uint8_t> Record(std::uint8_t id, std::size_t bytes) {
    return test::RecordBuilder(id, bytes).Build();
}

// Tracks and decides one record at `at`.
std::optional<std::uint64_t> Step(PostThrottle& t, const std::vector<std::uint8_t>& r,
                                  Clock::time_point at) {
    // Track must come before Decide, because Decide only gets the id (byte 1) and relies on what
    // Track counted.
    t.Track(r.data(), r.size());
    return t.Decide(r[1], at);
}

TEST(PostThrottle, SlowInstrumentPostsAtMostOneRecordPer100Ms) {
    PostThrottle t(false);
    const auto v = Record(0x01, 42);
    const Clock::time_point t0{};
    // The window is measured from this post: 50 ms and 99 ms later are refused, and exactly 100 ms
    // later is allowed again.
    EXPECT_EQ(Step(t, v, t0 + 1s), 0x01u);
    EXPECT_EQ(Step(t, v, t0 + 1s + 50ms), std::nullopt);
    EXPECT_EQ(Step(t, v, t0 + 1s + 99ms), std::nullopt);
    EXPECT_EQ(Step(t, v, t0 + 1s + 100ms), 0x01u);
}

TEST(PostThrottle, HighRateInstrumentPostsEveryRecord) {
    PostThrottle t(true);
    const auto v = Record(0x10, 24);
    const Clock::time_point t0{};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Step(t, v, t0 + std::chrono::milliseconds(i)), 0x10u);
}

TEST(PostThrottle, CompletedWaveBurstPosts52AfterTheNthDataRecord) {
    PostThrottle t(false);
    const Clock::time_point t0{};
    EXPECT_EQ(Step(t, WaveHeader(3), t0 + 1s), 0x31u);
    const auto data = Record(0x30, 24);
    EXPECT_EQ(Step(t, data, t0 + 1s + 1ms), std::nullopt);
    EXPECT_EQ(Step(t, data, t0 + 1s + 2ms), std::nullopt);
    // The third record completes the burst: announced at once despite the throttle.
    EXPECT_EQ(Step(t, data, t0 + 1s + 3ms), kWaveBurstComplete);
    // Posting the completion clears it, so a second completion is not reported.
    EXPECT_FALSE(t.BurstComplete());
}

TEST(PostThrottle, LongProfileAfterABegunBurstAlsoCompletesIt) {
    PostThrottle t(false);
    const Clock::time_point t0{};
    Step(t, WaveHeader(2), t0 + 1s);
    Step(t, Record(0x30, 24), t0 + 1s + 1ms);
    // Index 1 of 2: a long profile tests again but the burst is not complete yet.
    EXPECT_EQ(Step(t, Record(0x20, 126), t0 + 1s + 2ms), std::nullopt);
    EXPECT_EQ(Step(t, Record(0x30, 24), t0 + 1s + 3ms), kWaveBurstComplete);
}

TEST(PostThrottle, ResetForgetsBurstAndLastPost) {
    PostThrottle t(false);
    const Clock::time_point t0{};
    Step(t, Record(0x01, 42), t0 + 1s);
    // Without Reset, a post 1 ms later would be refused by the 100 ms window.
    t.Reset(false);
    EXPECT_EQ(Step(t, Record(0x01, 42), t0 + 1s + 1ms), 0x01u);
}

}  // namespace
}  // namespace hydrel::link
