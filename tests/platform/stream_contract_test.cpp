// What every byte stream must do, run against the loopback pair, a pseudo-terminal and a TCP
// connection. Durations are checked only as bounds: a time-out never ends early, and nothing
// hangs (the upper bounds are far above any real wait).

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/byte_stream.h"
#include "stream_harness.h"

namespace hydrel::platform::testing {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Far above any wait of these tests: reaching it means something hung.
constexpr auto kHang = std::chrono::seconds(5);

// Each test of the suite runs once per Transport, with a fresh harness and an opened stream.
class StreamContract : public ::testing::TestWithParam<Transport> {
protected:
    void SetUp() override {
        harness_ = MakeHarness(GetParam());
        // An ASSERT inside SetUp ends the test before its body runs, so no test body meets a
        // harness that failed to set up.
        ASSERT_TRUE(harness_->SetupError().empty()) << harness_->SetupError();
    }
    ByteStream& Stream() { return harness_->Stream(); }

    std::unique_ptr<StreamHarness> harness_;
};

// Runs `action` on another thread after a short pause, while the test blocks in a call. With
// `Repeat::kUntilDone` it runs again every pause until the test has left its block, so that
// an action that came before the call began cannot leave the call waiting.
enum class Repeat { kOnce, kUntilDone };

// The constructor starts the thread, and the destructor joins it, so a Later going out of scope
// stops the action before the test moves on.
class Later {
public:
    template <typename Action>
    explicit Later(Action action, Repeat repeat = Repeat::kOnce)
        : thread_([this, action, repeat] {
              // The do-while runs the action once for kOnce; for kUntilDone it repeats after every
              // 20 ms pause until done_ is set.
              do {
                  std::this_thread::sleep_for(milliseconds(20));
                  // Checked after the pause, so an action due after the test has already left its
                  // block is skipped.
                  if (done_) break;
                  action();
              } while (repeat == Repeat::kUntilDone);
          }) {}
    ~Later() {
        done_ = true;
        thread_.join();
    }

private:
    // Declared before thread_, so it is built before the thread that reads it starts.
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// With interval 0, multiplier 1 ms and constant 30 ms, a 10-byte read may take 10 x 1 + 30 = 40
// ms. Only 3 bytes come, so the read uses up the full 40 ms and then succeeds with those 3.
TEST_P(StreamContract, ReadReturnsFewerBytesWhenTheTotalTimeRunsOut) {
    ASSERT_TRUE(Stream().SetReadTimeouts(0, 1, 30));
    harness_->PeerWrite("abc");
    // Waiting until the bytes are queued keeps their travel time out of the measured read.
    ASSERT_TRUE(WaitForQueued(Stream(), 3));
    char buffer[10] = {};
    std::size_t got = 99;
    const auto start = Clock::now();
    EXPECT_TRUE(Stream().Read(buffer, sizeof buffer, &got));
    const auto took = Clock::now() - start;
    EXPECT_EQ(got, 3u);
    EXPECT_EQ(std::string(buffer, got), "abc");
    EXPECT_EQ(Stream().LastError(), 0u);
    EXPECT_GE(took, milliseconds(10 * 1 + 30));  // 10 bytes x 1 ms + 30 ms
    EXPECT_LT(took, kHang);
}

// Running out of time with nothing received still counts as success, and got is set to 0 rather
// than left at 99.
TEST_P(StreamContract, ReadOfASilentLineSucceedsWithNothing) {
    ASSERT_TRUE(Stream().SetReadTimeouts(0, 0, 20));
    char buffer[4];
    std::size_t got = 99;
    EXPECT_TRUE(Stream().Read(buffer, sizeof buffer, &got));
    EXPECT_EQ(got, 0u);
}

// The 60 s total limit is far off, so only the fifth byte arriving can end this read in time.
TEST_P(StreamContract, ReadEndsAsSoonAsAllBytesCame) {
    ASSERT_TRUE(Stream().SetReadTimeouts(0, 0, 60000));
    Later sender([this] { harness_->PeerWrite("hello"); });
    char buffer[5];
    std::size_t got = 0;
    const auto start = Clock::now();
    EXPECT_TRUE(Stream().Read(buffer, sizeof buffer, &got));
    EXPECT_LT(Clock::now() - start, kHang);
    EXPECT_EQ(std::string(buffer, got), "hello");
}

// With no total limit, the read ends when 20 ms pass with no new byte after the first ones, and
// returns what it has.
TEST_P(StreamContract, IntervalEndsAReadWhenTheBytesStop) {
    ASSERT_TRUE(Stream().SetReadTimeouts(20, 0, 0));  // no total limit, 20 ms between bytes
    harness_->PeerWrite("xy");
    char buffer[8];
    std::size_t got = 0;
    const auto start = Clock::now();
    EXPECT_TRUE(Stream().Read(buffer, sizeof buffer, &got));
    EXPECT_LT(Clock::now() - start, kHang);
    EXPECT_EQ(std::string(buffer, got), "xy");
}

// Maximum interval with zero multiplier and constant is the immediate mode: the read returns at
// once with whatever is queued, even nothing.
TEST_P(StreamContract, ImmediateModeTakesWhatIsThere) {
    ASSERT_TRUE(Stream().SetReadTimeouts(kTimeoutMaximum, 0, 0));
    char buffer[8];
    std::size_t got = 99;
    const auto start = Clock::now();
    EXPECT_TRUE(Stream().Read(buffer, sizeof buffer, &got));
    EXPECT_EQ(got, 0u);
    EXPECT_LT(Clock::now() - start, kHang);
    harness_->PeerWrite("12");
    ASSERT_TRUE(WaitForQueued(Stream(), 2));
    EXPECT_TRUE(Stream().Read(buffer, sizeof buffer, &got));
    EXPECT_EQ(std::string(buffer, got), "12");
}

// Maximum interval and multiplier with a constant waits up to the constant for the first byte
// only. With nothing, it returns after 30 ms with 0 bytes; with a 60 s constant, it returns as
// soon as one byte comes, though the buffer holds 8.
TEST_P(StreamContract, FirstByteModeWaitsOnlyForTheFirstByte) {
    ASSERT_TRUE(Stream().SetReadTimeouts(kTimeoutMaximum, kTimeoutMaximum, 30));
    char buffer[8];
    std::size_t got = 99;
    const auto start = Clock::now();
    EXPECT_TRUE(Stream().Read(buffer, sizeof buffer, &got));
    EXPECT_EQ(got, 0u);
    EXPECT_GE(Clock::now() - start, milliseconds(30));

    ASSERT_TRUE(Stream().SetReadTimeouts(kTimeoutMaximum, kTimeoutMaximum, 60000));
    Later sender([this] { harness_->PeerWrite("Z"); });
    const auto again = Clock::now();
    EXPECT_TRUE(Stream().Read(buffer, sizeof buffer, &got));
    EXPECT_LT(Clock::now() - again, kHang);
    EXPECT_EQ(std::string(buffer, got), "Z");
}

// With no comm event enabled, ReadWait does not wait at all: it succeeds at once with nothing,
// whatever its time-out.
TEST_P(StreamContract, ReadWaitWithoutCommEventNeverWaits) {
    char buffer[8];
    std::size_t got = 99;
    const auto start = Clock::now();
    EXPECT_TRUE(Stream().ReadWait(buffer, sizeof buffer, 60000, &got));
    EXPECT_EQ(got, 0u);
    EXPECT_LT(Clock::now() - start, kHang);
}

// With time-out 0 and 6 bytes queued, a call reads no more than its maximum (4 here); the next
// call gets the remaining 2.
TEST_P(StreamContract, ReadWaitReadsAtMostTheMaximum) {
    harness_->PeerWrite("abcdef");
    ASSERT_TRUE(WaitForQueued(Stream(), 6));
    char buffer[8];
    std::size_t got = 0;
    EXPECT_TRUE(Stream().ReadWait(buffer, 4, 0, &got));
    EXPECT_EQ(std::string(buffer, got), "abcd");
    EXPECT_TRUE(Stream().ReadWait(buffer, 8, 0, &got));
    EXPECT_EQ(std::string(buffer, got), "ef");
}

// With a comm event enabled, a ReadWait that times out returns false with 0 bytes. It leaves the
// event enabled, so the next data still wakes a later ReadWait.
TEST_P(StreamContract, ReadWaitTimeOutReturnsFalseAndTheNextEventStillComes) {
    ASSERT_TRUE(Stream().EnableCommEvent(kEventAnyCharacter, kStampNever, nullptr, 0));
    char buffer[8];
    std::size_t got = 99;
    const auto start = Clock::now();
    EXPECT_FALSE(Stream().ReadWait(buffer, sizeof buffer, 20, &got));
    EXPECT_GE(Clock::now() - start, milliseconds(20));
    EXPECT_EQ(got, 0u);
    harness_->PeerWrite("ok");
    ASSERT_TRUE(WaitForQueued(Stream(), 2));
    EXPECT_TRUE(Stream().ReadWait(buffer, sizeof buffer, 1000, &got));
    EXPECT_EQ(std::string(buffer, got), "ok");
}

// The loop collects the data over as many ReadWait calls as it takes, since one wake may bring
// only part of it. kStampByReader must leave a receive time no earlier than the moment the data
// was sent.
TEST_P(StreamContract, ReadWaitWakesWhenDataArrives) {
    ASSERT_TRUE(Stream().EnableCommEvent(kEventAnyCharacter, kStampByReader, nullptr, 0));
    const auto before = std::chrono::system_clock::now();
    Later sender([this] { harness_->PeerWrite("data"); });
    char buffer[8];
    std::size_t got = 0;
    const auto start = Clock::now();
    std::string received;
    while (received.size() < 4 && Clock::now() - start < kHang) {
        if (Stream().ReadWait(buffer, sizeof buffer, 60000, &got)) received.append(buffer, got);
    }
    EXPECT_EQ(received, "data");
    EXPECT_GE(Stream().ReceiveTime(), before);
}

// DisableCommEvent from another thread must release a ReadWait that is already waiting, and leave
// the event disabled.
TEST_P(StreamContract, DisableCommEventEndsABlockedReadWait) {
    ASSERT_TRUE(Stream().EnableCommEvent(kEventAnyCharacter, kStampNever, nullptr, 0));
    Later stopper([this] { Stream().DisableCommEvent(); });
    char buffer[8];
    std::size_t got = 99;
    const auto start = Clock::now();
    // False when woken in its wait; true with nothing had the stop come first. Never stuck.
    Stream().ReadWait(buffer, sizeof buffer, 60000, &got);
    EXPECT_LT(Clock::now() - start, kHang);
    EXPECT_EQ(got, 0u);
    EXPECT_FALSE(Stream().CommEventEnabled());
}

// InterruptReader ends only the ReadWait in progress: the comm event stays enabled, and a later
// ReadWait works as usual.
TEST_P(StreamContract, InterruptReaderEndsOnlyTheWaitInProgress) {
    ASSERT_TRUE(Stream().EnableCommEvent(kEventAnyCharacter, kStampNever, nullptr, 0));
    char buffer[8];
    std::size_t got = 0;
    {
        Later interrupter([this] { Stream().InterruptReader(); }, Repeat::kUntilDone);
        const auto start = Clock::now();
        EXPECT_FALSE(Stream().ReadWait(buffer, sizeof buffer, 60000, &got));
        EXPECT_LT(Clock::now() - start, kHang);
    }
    EXPECT_TRUE(Stream().CommEventEnabled());
    harness_->PeerWrite("next");
    ASSERT_TRUE(WaitForQueued(Stream(), 4));
    EXPECT_TRUE(Stream().ReadWait(buffer, sizeof buffer, 1000, &got));
    EXPECT_EQ(std::string(buffer, got), "next");
}

// Mode 3 is refused, and so is kEventChosenCharacter with no characters given; both set
// kErrorInvalidParameter. One chosen character is accepted.
TEST_P(StreamContract, EnableCommEventChecksItsMode) {
    const std::uint8_t star = '*';
    EXPECT_FALSE(Stream().EnableCommEvent(3, kStampNever, nullptr, 0));
    EXPECT_EQ(Stream().LastError(), kErrorInvalidParameter);
    EXPECT_FALSE(Stream().EnableCommEvent(kEventChosenCharacter, kStampNever, nullptr, 0));
    EXPECT_EQ(Stream().LastError(), kErrorInvalidParameter);
    EXPECT_TRUE(Stream().EnableCommEvent(kEventChosenCharacter, kStampNever, &star, 1));
    EXPECT_TRUE(Stream().DisableCommEvent());
}

// PurgeRx drops every byte already queued, so BytesQueued then reports 0.
TEST_P(StreamContract, PurgeRxDiscardsWhatWasReceived) {
    harness_->PeerWrite("stale reply");
    ASSERT_TRUE(WaitForQueued(Stream(), 11));
    EXPECT_TRUE(Stream().PurgeRx());
    std::size_t queued = 99;
    EXPECT_TRUE(Stream().BytesQueued(&queued));
    EXPECT_EQ(queued, 0u);
}

// A purge from another thread makes a blocked Read fail with ECANCELED well before its 60 s limit.
// It repeats because a purge that came before the Read began would not end it.
TEST_P(StreamContract, PurgeRxAbortsAReadOfAnotherThread) {
    ASSERT_TRUE(Stream().SetReadTimeouts(0, 0, 60000));
    Later purger([this] { Stream().PurgeRx(); }, Repeat::kUntilDone);
    char buffer[8];
    std::size_t got = 0;
    const auto start = Clock::now();
    EXPECT_FALSE(Stream().Read(buffer, sizeof buffer, &got));
    EXPECT_LT(Clock::now() - start, kHang);
    EXPECT_EQ(Stream().LastError(), static_cast<std::uint32_t>(ECANCELED));
}

// Close from another thread must make a blocked Read fail; repeating the Close is allowed, as
// closing twice succeeds.
TEST_P(StreamContract, CloseEndsAReadOfAnotherThread) {
    ASSERT_TRUE(Stream().SetReadTimeouts(0, 0, 60000));
    Later closer([this] { Stream().Close(); }, Repeat::kUntilDone);
    char buffer[8];
    std::size_t got = 0;
    const auto start = Clock::now();
    EXPECT_FALSE(Stream().Read(buffer, sizeof buffer, &got));
    EXPECT_LT(Clock::now() - start, kHang);
}

// After Drain(1000), nothing that had been received is left queued.
TEST_P(StreamContract, DrainEmptiesTheInput) {
    harness_->PeerWrite("chatter");
    ASSERT_TRUE(WaitForQueued(Stream(), 7));
    Stream().Drain(1000);
    std::size_t queued = 99;
    EXPECT_TRUE(Stream().BytesQueued(&queued));
    EXPECT_EQ(queued, 0u);
}

// WaitUntilSent before PeerRead makes sure the 4 bytes have left before the far end looks for
// them.
TEST_P(StreamContract, WriteReachesTheOtherEnd) {
    std::size_t written = 0;
    EXPECT_TRUE(Stream().Write("PING", 4, &written));
    EXPECT_EQ(written, 4u);
    EXPECT_TRUE(Stream().WaitUntilSent(1000));
    EXPECT_EQ(harness_->PeerRead(4, 1000), "PING");
}

// Opening a stream that is already open fails with kErrorInvalidHandle. It leaves the open
// connection untouched, which the read that follows proves.
TEST_P(StreamContract, SecondOpenFailsWithInvalidHandleAndKeepsTheConnection) {
    const std::string name = Stream().PortName();
    EXPECT_FALSE(Stream().Open(name));
    EXPECT_EQ(Stream().LastError(), kErrorInvalidHandle);
    EXPECT_TRUE(Stream().IsOpen());
    harness_->PeerWrite("still");
    ASSERT_TRUE(WaitForQueued(Stream(), 5));
    char buffer[8];
    std::size_t got = 0;
    EXPECT_TRUE(Stream().ReadWait(buffer, sizeof buffer, 0, &got));
    EXPECT_EQ(std::string(buffer, got), "still");
}

// Once closed, each operation below fails with kErrorInvalidHandle, and ReadText gives an empty
// string.
TEST_P(StreamContract, EveryOperationOnAClosedStreamFailsWithInvalidHandle) {
    EXPECT_TRUE(Stream().Close());
    EXPECT_TRUE(Stream().Close());  // closing twice is fine
    char buffer[4];
    std::size_t count = 0;
    const std::uint32_t invalid = kErrorInvalidHandle;
    EXPECT_FALSE(Stream().Read(buffer, 4, &count));
    EXPECT_EQ(Stream().LastError(), invalid);
    EXPECT_FALSE(Stream().Write("x", 1, &count));
    EXPECT_EQ(Stream().LastError(), invalid);
    EXPECT_FALSE(Stream().ReadWait(buffer, 4, 10, &count));
    EXPECT_EQ(Stream().LastError(), invalid);
    EXPECT_FALSE(Stream().Configure(9600, 8, 0, 0, 2, 1000, 1000));
    EXPECT_EQ(Stream().LastError(), invalid);
    EXPECT_FALSE(Stream().PurgeRx());
    EXPECT_EQ(Stream().LastError(), invalid);
    EXPECT_FALSE(Stream().EnableCommEvent(kEventAnyCharacter, kStampNever, nullptr, 0));
    EXPECT_EQ(Stream().LastError(), invalid);
    EXPECT_FALSE(Stream().SetReadTimeouts(0, 1, 1));
    EXPECT_EQ(Stream().LastError(), invalid);
    EXPECT_EQ(Stream().ReadText(), "");
}

// Rates 0, 1 and 49 are each refused with kErrorInvalidParameter, and the line keeps its default
// 9600. 50 is the lowest rate accepted.
TEST_P(StreamContract, ConfigureRefusesRatesBelowFifty) {
    for (std::uint32_t baud : {0u, 1u, 49u}) {
        EXPECT_FALSE(Stream().Configure(baud, 8, 0, 0, 2, 1000, 1000)) << baud;
        EXPECT_EQ(Stream().LastError(), kErrorInvalidParameter);
    }
    EXPECT_EQ(Stream().GetLineSettings().baudRate, 9600u);  // unchanged
    EXPECT_TRUE(Stream().Configure(50, 8, 0, 0, 2, 1000, 1000));
}

// One and a half stop bits are refused; two stop bits at the same rate are accepted.
TEST_P(StreamContract, ConfigureRefusesOneAndAHalfStopBits) {
    EXPECT_FALSE(Stream().Configure(9600, 8, 0, kStopBitsOneAndHalf, 2, 1000, 1000));
    EXPECT_EQ(Stream().LastError(), kErrorInvalidParameter);
    EXPECT_TRUE(Stream().Configure(9600, 8, 0, kStopBitsTwo, 2, 1000, 1000));
}

// Configure replaces both multipliers with a value taken from the rate, 34 ms at 300 baud and 1 at
// 115200. The read constant comes from the sixth argument (1500) and the write constant from the
// seventh (500). The read interval set before (7) is kept.
TEST_P(StreamContract, ConfigureSetsBothTimeOutsFromTheRate) {
    ASSERT_TRUE(Stream().SetReadTimeouts(7, 5, 5));
    ASSERT_TRUE(Stream().Configure(300, 8, 0, 0, 2, 1500, 500));
    EXPECT_EQ(Stream().GetReadTimeouts().interval, 7u);  // kept
    EXPECT_EQ(Stream().GetReadTimeouts().multiplier, 34u);
    EXPECT_EQ(Stream().GetReadTimeouts().constant, 1500u);
    EXPECT_EQ(Stream().GetWriteTimeouts().multiplier, 34u);
    EXPECT_EQ(Stream().GetWriteTimeouts().constant, 500u);
    ASSERT_TRUE(Stream().Configure(115200, 8, 0, 0, 2, 1000, 1000));
    EXPECT_EQ(Stream().GetReadTimeouts().multiplier, 1u);
}

// A rate the line cannot make must fail with an error and leave the rate at 9600 and the stream
// open; a rate it accepts gets multiplier 1.
TEST_P(StreamContract, HighAdapterRateIsAcceptedOrRefusedCleanly) {
    if (Stream().Configure(1250000, 8, 0, 0, 2, 1000, 1000)) {
        EXPECT_EQ(Stream().GetLineSettings().baudRate, 1250000u);
        EXPECT_EQ(Stream().GetReadTimeouts().multiplier, 1u);
    } else {
        EXPECT_NE(Stream().LastError(), 0u);
        EXPECT_EQ(Stream().GetLineSettings().baudRate, 9600u);
    }
    EXPECT_TRUE(Stream().IsOpen());
}

// HangUpIsAnError splits the transports. Where a hang-up is an error, the read fails with a code
// and a later ReadWait fails too. On the loopback line, the read just times out with success and
// no bytes.
TEST_P(StreamContract, HangUpOfTheOtherEndEndsReads) {
    ASSERT_TRUE(Stream().SetReadTimeouts(0, 0, 200));
    harness_->PeerHangUp();
    char buffer[4];
    std::size_t got = 0;
    const auto start = Clock::now();
    const bool ok = Stream().Read(buffer, sizeof buffer, &got);
    EXPECT_LT(Clock::now() - start, kHang);
    EXPECT_EQ(got, 0u);
    if (harness_->HangUpIsAnError()) {
        EXPECT_FALSE(ok);
        EXPECT_NE(Stream().LastError(), 0u);
        std::size_t queued = 0;
        EXPECT_FALSE(Stream().ReadWait(buffer, sizeof buffer, 0, &queued));
    } else {
        EXPECT_TRUE(ok);  // a cable with nobody at the other end is just silent
    }
}

// The name function gives each instance a readable suffix, such as Tcp, in place of a number.
INSTANTIATE_TEST_SUITE_P(Transports, StreamContract,
                         ::testing::Values(Transport::kLoopback, Transport::kPseudoTerminal,
                                           Transport::kTcp),
                         [](const ::testing::TestParamInfo<Transport>& param) {
                             return std::string(TransportName(param.param));
                         });

}  // namespace
}  // namespace hydrel::platform::testing
