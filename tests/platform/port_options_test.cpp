// The port options the program's settings hand over: the adapter's latency timer, written at
// every Open, and RTS control, applied at every Configure.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/loopback_stream.h"
#include "platform/timed_stream.h"

namespace hydrel::platform {
namespace {

// A stream whose device does nothing but note the latency writes its adapter receives.
class LatencyProbe final : public TimedStream {
public:
    // Closes through the base class so a probe that is still open at the end of a test reaches
    // CloseDevice.
    ~LatencyProbe() override { Close(); }
    // One entry per WriteLatency call, in call order, holding the port name and the value passed;
    // the tests compare it to see which writes reached the adapter.
    std::vector<std::pair<std::string, int>> writes;
    // The outcome that every WriteLatency call reports; a test sets it before Open to make the
    // adapter refuse.
    LatencyOutcome answer = LatencyOutcome::kSet;

protected:
    // Returns 0, which Open takes as success: each Open in these tests succeeds with this device.
    std::uint32_t OpenDevice(const std::string&) override {
        open_ = true;
        return 0;
    }
    bool CloseDevice() override {
        open_ = false;
        return true;
    }
    bool DeviceOpen() const override { return open_; }
    bool ApplyLineSettings(const LineSettings&) override { return true; }
    long ReadSome(void*, std::size_t) override { return 0; }
    long WriteSome(const void*, std::size_t count) override { return static_cast<long>(count); }
    // Reads never get data from this device; the latency tests here never read.
    WaitResult WaitReadable(const Deadline&, const WakeTicket&) override {
        return WaitResult::kTimedOut;
    }
    WaitResult WaitWritable(const Deadline&, const WakeTicket&) override {
        return WaitResult::kReady;
    }
    bool QueuedInput(std::size_t* count) override {
        *count = 0;
        return true;
    }
    bool PendingOutput(std::size_t* count) override {
        *count = 0;
        return true;
    }
    bool DiscardInput() override { return true; }
    bool DiscardOutput() override { return true; }
    bool DeviceSupportsBreak() const override { return false; }
    bool SetBreakState(bool) override { return true; }
    bool SetModemLine(ModemLine, bool) override { return true; }
    void SignalWake() override {}
    // Reports EACCES only with a refusal, and 0 for every other outcome, so a refused write leaves
    // an error code to be found in LastError.
    LatencyResult WriteLatency(const std::string& name, int latencyMs) override {
        writes.emplace_back(name, latencyMs);
        return {answer, answer == LatencyOutcome::kRefused ? EACCES : 0};
    }

private:
    bool open_ = false;
};

using Writes = std::vector<std::pair<std::string, int>>;

// A timer set with no port open is only kept: nothing is written until an Open, and each later
// Open, even of another name, writes it again. Once a port is open, a new value is written at once
// and capped, so 3600 reaches the adapter as 255.
TEST(PortOptions, LatencyIsWrittenAtEveryOpenOfThePort) {
    LatencyProbe port;
    EXPECT_TRUE(port.SetLatencyTimer(8));  // no port named yet: kept for the Open
    EXPECT_TRUE(port.writes.empty());
    ASSERT_TRUE(port.Open("/dev/ttyUSB0"));
    EXPECT_EQ(port.writes, (Writes{{"/dev/ttyUSB0", 8}}));
    ASSERT_TRUE(port.Close());
    ASSERT_TRUE(port.Open("/dev/ttyUSB1"));
    EXPECT_EQ(port.writes.back(), (std::pair<std::string, int>{"/dev/ttyUSB1", 8}));
    EXPECT_TRUE(port.SetLatencyTimer(3600));  // the adapter's range ends at 255
    EXPECT_EQ(port.writes.back().second, 255);
}

// Zero is the value that means no latency setting: on an open port it returns true and writes
// nothing.
TEST(PortOptions, NoLatencyLeavesTheAdapterAlone) {
    LatencyProbe port;
    ASSERT_TRUE(port.Open("/dev/ttyUSB0"));
    EXPECT_TRUE(port.SetLatencyTimer(0));
    EXPECT_TRUE(port.writes.empty());
}

// The refusal during Open is only recorded: Open succeeds, LastError stays 0, and
// LatencyTimerResult reports kRefused. A later SetLatencyTimer on the open port does fail, with
// the device's EACCES in LastError.
TEST(PortOptions, ARefusedLatencyNeverFailsTheOpen) {
    LatencyProbe port;
    port.answer = LatencyOutcome::kRefused;
    ASSERT_TRUE(port.SetLatencyTimer(8));
    EXPECT_TRUE(port.Open("/dev/ttyUSB0"));
    EXPECT_EQ(port.LastError(), 0u);
    EXPECT_EQ(port.LatencyTimerResult().outcome, LatencyOutcome::kRefused);
    EXPECT_FALSE(port.SetLatencyTimer(4));
    EXPECT_EQ(port.LastError(), static_cast<std::uint32_t>(EACCES));
}

// RTS control chosen before the host opens raises RTS as soon as it opens. A Configure afterwards
// keeps it raised, and turning the control off drops the line at once and not only at the next
// Open or Configure.
TEST(PortOptions, RtsControlRaisesRtsAtOpenAndAtOnce) {
    LoopbackEnds ends = MakeLoopbackPair(16);
    ASSERT_TRUE(ends.device->Open("instrument"));
    ASSERT_TRUE(ends.host->SetRtsControl(true));
    ASSERT_TRUE(ends.host->Open("host"));
    EXPECT_TRUE(ends.device->PeerRts());
    ASSERT_TRUE(ends.host->Configure(19200, 8, kParityNone, kStopBitsOne, kFlowNone, 100, 100));
    EXPECT_TRUE(ends.device->PeerRts());
    ASSERT_TRUE(ends.host->SetRtsControl(false));
    EXPECT_FALSE(ends.device->PeerRts());
    EXPECT_FALSE(ends.host->RtsControl());
}

}  // namespace
}  // namespace hydrel::platform
