// The online stream fed block by block, as the acquisition loop feeds it: records taken into
// the record objects, messages posted with the throttle, checksum errors reported.

#include "link/online_stream.h"

#include <gtest/gtest.h>

#include "data/record_builder.h"
#include "link/link_errors.h"
#include "link/message_sink.h"
#include "link/ts_comm.h"
#include "sim/instrument_config.h"

namespace hydrel::link {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

Bytes Velocity(std::int16_t v1) {
    return hydrel::test::VelocityRecord(3, {v1, 200, -300}, {50, 60, 70}).Build();
}

struct StreamBench {
    StreamBench() {
        link.Conf() = sim::BuildInstrumentConfig(sim::InstrumentOptions{}, 45000.0);
        link.SetMessageSink(&sink);
        online.SetClock([this] { return now; });
        online.PrepareRecordObjects();
    }
    void Feed(const Bytes& bytes) {
        online.ProcessBlock(bytes.data(), bytes.size(), std::chrono::system_clock::now());
    }
    std::vector<WindowMessage> Messages() { return sink.TakeAll(); }

    CTsComm link;
    QueuedMessageSink sink;
    COnlineStream online{link};
    COnlineStream::Clock::time_point now = COnlineStream::Clock::time_point{} + 10s;
};

// The stream posts one data-record message for the fed record. Its wParam carries the record's
// type byte (compare 0x31 in the wave-burst test), and its lParam carries the address of the link
// that read it.
TEST(OnlineStream, RecordIsDecodedAndAnnouncedWithTheLink) {
    StreamBench bench;
    bench.Feed(Velocity(123));
    const auto messages = bench.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].id, kWmDataRecord);
    EXPECT_EQ(messages[0].wParam, 0x01u);
    EXPECT_EQ(messages[0].lParam, reinterpret_cast<std::intptr_t>(&bench.link));
    // The record objects are read while holding the link's record lock, so the values checked here
    // are a consistent set.
    std::lock_guard lock(bench.link.RecordLock());
    // The raw velocity is scaled by 1/1000: 123 reads back as 0.123, and 2 as 0.002 further down.
    EXPECT_DOUBLE_EQ(bench.online.Current().Velocity(0, 0), 0.123);
    // The first index selects the third of the amplitudes {50, 60, 70}, so the value read is 70.
    EXPECT_EQ(bench.online.Current().Amplitude(2, 0), 70);
    // LastRecord keeps the bytes of the decoded record exactly as they arrived.
    EXPECT_EQ(bench.online.LastRecord(), Velocity(123));
}

// Timing runs on the bench clock. The first record, at 10 s, is announced. The second, at 10.04 s,
// is still taken into the record objects but gets no message. The third, at 10.14 s, is 140 ms
// after the announced one and gets a message again.
TEST(OnlineStream, TwoRecordsWithin100MsGiveOneMessage) {
    StreamBench bench;
    bench.Feed(Velocity(1));
    bench.now += 40ms;
    bench.Feed(Velocity(2));
    EXPECT_EQ(bench.Messages().size(), 1u);
    {
        // The second is visible through the record objects only.
        std::lock_guard lock(bench.link.RecordLock());
        EXPECT_DOUBLE_EQ(bench.online.Current().Velocity(0, 0), 0.002);
    }
    bench.now += 100ms;
    bench.Feed(Velocity(3));
    // Messages() drains the sink, so this count covers only the third record.
    EXPECT_EQ(bench.Messages().size(), 1u);
}

TEST(OnlineStream, BadChecksumGivesOneLinkErrorAndNoRecord) {
    StreamBench bench;
    Bytes bad = Velocity(5);
    // Flipping a single bit inside the record is enough to make its checksum disagree.
    bad[31] ^= 0x40;
    bench.Feed(bad);
    const auto messages = bench.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].id, kWmLinkError);
    EXPECT_EQ(messages[0].wParam, 1u);
    EXPECT_EQ(messages[0].lParam, kLinkErrorChecksum);
    // A record that fails its checksum is never stored as the last record.
    EXPECT_TRUE(bench.online.LastRecord().empty());
}

TEST(OnlineStream, StreamStartingMidRecordResynchronises) {
    StreamBench bench;
    const Bytes first = Velocity(7);
    // Dropping the first 11 bytes starts the stream inside a record. The stream must discard that
    // tail and then decode the following record whole.
    Bytes stream(first.begin() + 11, first.end());
    const Bytes second = Velocity(8);
    stream.insert(stream.end(), second.begin(), second.end());
    bench.Feed(stream);
    EXPECT_EQ(bench.online.LastRecord(), second);
}

TEST(OnlineStream, WaveBurstPosts52AfterTheAnnouncedRecords) {
    StreamBench bench;
    // The 0x31 record carries the value 2 at offset 10, and the two 0x30 records fed after it
    // match that count. The check expects one message with the 0x31 type, then one with
    // kWaveBurstComplete, and no messages of their own for the samples.
    bench.Feed(hydrel::test::RecordBuilder(0x31, 60).U16(10, 2).Build());
    bench.now += 1ms;
    const Bytes sample = hydrel::test::RecordBuilder(0x30, 24).U16(4, 1000).Build();
    bench.Feed(sample);
    bench.now += 1ms;
    bench.Feed(sample);
    const auto messages = bench.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].wParam, 0x31u);
    EXPECT_EQ(messages[1].wParam, kWaveBurstComplete);
}

TEST(OnlineStream, TakeRecordChecksTheRecordLikeTheStream) {
    StreamBench bench;
    const Bytes good = Velocity(9);
    // A whole record with a valid checksum is accepted, and the default time point is enough for
    // the call.
    EXPECT_TRUE(bench.online.TakeRecord(good.data(), good.size(), {}));
    Bytes bad = good;
    bad[40] ^= 1;
    EXPECT_FALSE(bench.online.TakeRecord(bad.data(), bad.size(), {}));
    EXPECT_FALSE(bench.online.TakeRecord(good.data(), 20, {}));  // not all of it there
    EXPECT_FALSE(bench.online.TakeRecord(nullptr, 0, {}));
    // Of the four calls, only one message reaches the sink, and it is a link error. The accepted
    // record posts no data message, and just one of the three refusals is reported.
    const auto messages = bench.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].id, kWmLinkError);
}

TEST(OnlineStream, StartInAnUnsuitableModeSendsNothing) {
    StreamBench bench;
    bench.link.SetMode(kModeDataRetrieval);
    // In data-retrieval mode the start is refused locally. The error code and text are set as for
    // a failed command, with '\r' separating the headline from the reason.
    EXPECT_FALSE(bench.online.StartMeasurement(kStartOnline));
    EXPECT_EQ(bench.link.ErrorCode(), kErrNotCommandOrMeasurementMode);
    EXPECT_EQ(bench.link.ErrorText(),
              "Command failed!\rInstrument not in command or measurement mode.");
}

}  // namespace
}  // namespace hydrel::link
