// What the simulated instrument sees of the line through the loopback pair.

#include "platform/loopback_stream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace hydrel::platform {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Each test gets a pair of connected ends made with 16 as the argument, which the full-queue test
// shows is how many bytes an end can hold unread; SetUp opens the host end and the device end
// before each test.
class Loopback : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ends_.host->Open("host"));
        ASSERT_TRUE(ends_.device->Open("instrument"));
    }
    LoopbackEnd& Host() { return *ends_.host; }
    LoopbackEnd& Device() { return *ends_.device; }

    LoopbackEnds ends_ = MakeLoopbackPair(16);
};

TEST_F(Loopback, FlowControlTakesEffectAtTheNextConfigure) {
    ASSERT_TRUE(Host().Configure(9600, 8, 0, 0, kFlowHardware, 1000, 1000));
    // Configure stores the new flow control at once, but the peer sees only the value in force
    // before; the baud rate, by contrast, reaches the peer in the same call.
    EXPECT_EQ(Device().PeerLineSettings().flowControl, kFlowNone);   // the old value applied
    EXPECT_EQ(Host().GetLineSettings().flowControl, kFlowHardware);  // the new one stored
    ASSERT_TRUE(Host().Configure(19200, 8, 0, 0, kFlowXonXoff, 1000, 1000));
    EXPECT_EQ(Device().PeerLineSettings().flowControl, kFlowHardware);
    EXPECT_EQ(Device().PeerLineSettings().baudRate, 19200u);
}

TEST_F(Loopback, DtrOnAndRtsOffAfterConfigureDtrOffAfterClose) {
    // After the Open calls of SetUp alone, the peer sees DTR on and RTS off; closing the host
    // drops DTR and the peer's open state.
    EXPECT_TRUE(Device().PeerDtr());
    EXPECT_FALSE(Device().PeerRts());
    ASSERT_TRUE(Host().SetRts(true));
    EXPECT_TRUE(Device().PeerRts());
    ASSERT_TRUE(Host().Close());
    EXPECT_FALSE(Device().PeerDtr());
    EXPECT_FALSE(Device().PeerOpen());
}

TEST_F(Loopback, ABreakIsSeenByTheOtherEndAndEndsItsWait) {
    // The device waits on any-character events with a 60 s read; the break set by the other thread
    // after 20 ms ends that read with true and 0 bytes, well within 5 s.
    ASSERT_TRUE(Device().EnableCommEvent(kEventAnyCharacter, kStampNever, nullptr, 0));
    std::thread breaker([this] {
        std::this_thread::sleep_for(milliseconds(20));
        Host().SetBreak(true);
    });
    char buffer[4];
    std::size_t got = 99;
    const auto start = Clock::now();
    EXPECT_TRUE(Device().ReadWait(buffer, sizeof buffer, 60000, &got));
    breaker.join();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(got, 0u);
    // A held break stays active until it is cleared, and SendBreak adds one more to the count of
    // breaks received.
    EXPECT_TRUE(Device().BreakActive());
    EXPECT_EQ(Device().BreaksReceived(), 1u);
    ASSERT_TRUE(Host().SetBreak(false));
    EXPECT_FALSE(Device().BreakActive());
    ASSERT_TRUE(Host().SendBreak(1));
    EXPECT_EQ(Device().BreaksReceived(), 2u);
}

TEST_F(Loopback, AFullQueueMakesTheWriterTimeOutWithFewerBytes) {
    // With timeouts of 0 and 20 ms, the 40-byte write returns true after at least 20 ms with only
    // the 16 bytes the peer can queue.
    ASSERT_TRUE(Host().SetWriteTimeouts(0, 20));
    const std::string block(40, 'x');
    std::size_t written = 0;
    const auto start = Clock::now();
    EXPECT_TRUE(Host().Write(block.data(), block.size(), &written));
    EXPECT_GE(Clock::now() - start, milliseconds(20));
    EXPECT_EQ(written, 16u);  // the other end's queue holds 16
    std::size_t queued = 0;
    EXPECT_TRUE(Device().BytesQueued(&queued));
    EXPECT_EQ(queued, 16u);
}

TEST_F(Loopback, AWriterWaitsForTheReaderToMakeRoom) {
    ASSERT_TRUE(Host().SetWriteTimeouts(0, 60000));
    std::thread reader([this] {
        char buffer[64];
        std::size_t total = 0;
        // Reads of at most 8 bytes with a 2000 ms constant free room as they go, and a read that
        // gets nothing ends the loop.
        Device().SetReadTimeouts(0, 0, 2000);
        while (total < 40) {
            std::size_t got = 0;
            if (!Device().Read(buffer, 8, &got) || got == 0) break;
            total += got;
        }
    });
    const std::string block(40, 'y');
    std::size_t written = 0;
    // The 60 s write limit lets the writer wait for room, so all 40 bytes pass through the 16-byte
    // queue.
    EXPECT_TRUE(Host().Write(block.data(), block.size(), &written));
    reader.join();
    EXPECT_EQ(written, 40u);
}

TEST_F(Loopback, BytesSentToAClosedEndAreLost) {
    ASSERT_TRUE(Device().Close());
    std::size_t written = 0;
    // Writing to a closed peer still reports all 4 bytes as written, and the reopened peer starts
    // with an empty queue.
    EXPECT_TRUE(Host().Write("lost", 4, &written));
    EXPECT_EQ(written, 4u);
    ASSERT_TRUE(Device().Open("instrument"));
    std::size_t queued = 99;
    EXPECT_TRUE(Device().BytesQueued(&queued));
    EXPECT_EQ(queued, 0u);
}

TEST_F(Loopback, EitherEndCanOutliveTheOther) {
    std::unique_ptr<LoopbackEnd> host = std::move(ends_.host);
    // The device end is destroyed first; the host end must still accept a write afterwards.
    ends_.device.reset();
    std::size_t written = 0;
    EXPECT_TRUE(host->Write("x", 1, &written));
}

}  // namespace
}  // namespace hydrel::platform
