// The instrument clock, the wake-up methods and their fallback, the baud change, and the
// line rules while the acquisition thread runs.

#include <gtest/gtest.h>

#include "link/link_errors.h"
#include "link/link_test_support.h"

namespace hydrel::link::test {
namespace {

using std::chrono::milliseconds;
using std::chrono::system_clock;

// A computer clock that reads `base` plus whatever time has passed since, with the
// millisecond part of the first reading set to `fraction`.
struct FixedFractionClock {
    // Adds the steady clock's elapsed time to start, so the fraction moves on as real time passes
    // from the chosen value and is not affected by changes to the system clock.
    system_clock::time_point Read() const {
        return start + (std::chrono::steady_clock::now() - steadyStart);
    }
    static FixedFractionClock At(int fractionMs) {
        const auto now = system_clock::now();
        // Cuts the current time to its whole second and sets the fraction. For example,
        // 12:00:07.431 with fractionMs 809 gives 12:00:07.809.
        const auto whole = std::chrono::floor<std::chrono::seconds>(now);
        return {whole + milliseconds(fractionMs), std::chrono::steady_clock::now()};
    }
    system_clock::time_point start;
    std::chrono::steady_clock::time_point steadyStart;
};

TEST(Clock, SetsAndReadsTheInstrumentClock) {
    SimBench bench;
    bench.ConnectInCommandMode();
    const CSystemTime wanted(2031, 12, 31, 23, 59, 58);
    ASSERT_TRUE(bench.link.SetClock(wanted)) << bench.link.ErrorText();
    const double read = bench.link.GetClock();
    ASSERT_NE(read, 0.0) << bench.link.ErrorText();
    // GetClock and GetDate count in days, so the difference times 86400 is in seconds. The window
    // allows for the second the instrument may tick while the commands run.
    const double seconds = (read - wanted.GetDate()) * 86400.0;
    EXPECT_GE(seconds, -0.5);
    EXPECT_LE(seconds, 2.5);
    // The computer is years behind this instrument.
    EXPECT_LT(bench.link.ClockDifference(), -86400.0 * 300);
}

TEST(Clock, ReadsTheDifferenceToTheComputer) {
    SimBench bench;
    bench.ConnectInCommandMode();
    const FixedFractionClock computer = FixedFractionClock::At(0);
    // The lambda captures a copy, so this clock stays fixed for the whole test.
    bench.link.SetComputerClock([computer] { return computer.Read(); });
    CSystemTime now;
    const std::int64_t seconds =
        std::chrono::duration_cast<std::chrono::seconds>(computer.start.time_since_epoch()).count();
    // The instrument is set to the whole second the computer clock shows, so the difference it
    // reads stays under 2 s.
    now.SetFromTimeT(&seconds);
    ASSERT_TRUE(bench.link.SetClock(now));
    ASSERT_NE(bench.link.GetClock(), 0.0);
    EXPECT_LT(std::abs(bench.link.ClockDifference()), 2.0);
}

struct FractionCase {
    int readFractionMs;  // computer clock's milliseconds at the last GetClock
    int nowFractionMs;   // and at SetClock
    int addedSeconds;
};

class ClockFraction : public ::testing::TestWithParam<FractionCase> {};

// Each case gives the computer's millisecond at GetClock and again at SetClock. addedSeconds is
// how far past wanted the instrument must be set, with one more second allowed for a tick during
// the test.
TEST_P(ClockFraction, WritesTheSecondTheComputerIsIn) {
    SimBench bench;
    bench.ConnectInCommandMode();
    FixedFractionClock computer = FixedFractionClock::At(GetParam().readFractionMs);
    // Captured by reference, so the new value assigned below is what SetClock reads.
    bench.link.SetComputerClock([&computer] { return computer.Read(); });
    ASSERT_NE(bench.link.GetClock(), 0.0);
    computer = FixedFractionClock::At(GetParam().nowFractionMs);
    const CSystemTime wanted(2030, 6, 15, 12, 0, 0);
    ASSERT_TRUE(bench.link.SetClock(wanted));
    const CSystemTime held = bench.instrument.With([](sim::Instrument& i) { return i.ClockNow(); });
    const std::int64_t seconds = held.DiffSeconds(wanted);
    EXPECT_GE(seconds, GetParam().addedSeconds);
    EXPECT_LE(seconds, GetParam().addedSeconds + 1);
}

// The reading's fraction is taken after the transfer delay of 80 / 9600 + 0.000412 s (8.7 ms).
INSTANTIATE_TEST_SUITE_P(Fractions, ClockFraction,
                         ::testing::Values(FractionCase{809, 200, 1},    // 0.8 then 0.2: next
                                           FractionCase{509, 300, 0},    // 0.5 then 0.3: same
                                           FractionCase{209, 300, 1}));  // behind: next

TEST(Clock, RefusesOutsideCommandAndRetrievalModes) {
    PeerBench bench;
    bench.peer.Start();
    bench.link.SetMode(kModeMeasurement);
    // 0.0 is the failure value of GetClock; in measurement mode nothing is sent, as the empty peer
    // log shows.
    EXPECT_EQ(bench.link.GetClock(), 0.0);
    EXPECT_EQ(bench.link.ErrorText(),
              "Command failed! (GetClock)\rInstrument not in command mode.");
    EXPECT_FALSE(bench.link.SetClock(CSystemTime(2030, 1, 1)));
    EXPECT_EQ(bench.link.ErrorCode(), kErrNotCommandMode);
    EXPECT_TRUE(bench.peer.Received().empty());
}

TEST(Clock, AMissingAnswerIsACommandFailure) {
    PeerBench bench;
    // The peer answers GE with a reply the link does not accept. GetClock fails with the
    // acknowledge error, and the same text is shown once to the user.
    bench.peer.On(B("GE"), Bytes{0, 0, 0x06, 0x06});
    bench.peer.Start();
    EXPECT_EQ(bench.link.GetClock(), 0.0);
    EXPECT_EQ(bench.link.ErrorCode(), kErrCommandFailed);
    EXPECT_EQ(bench.link.ErrorText(), "Command failed! (GetClock)\rAcknowledge not received.");
    EXPECT_EQ(bench.ui.MessageTexts(), (std::vector<std::string>{bench.link.ErrorText()}));
}

// --- Wake-up ----------------------------------------------------------------------------------

const Bytes kBanner = Cat(B("\r\nBrenvik Hydrel DW-A version 3.37\r\nCommand mode\r\n"), Ack());
// The answer to II that WakeAndQueryMode reads as command mode.
const Bytes kCommandState{0x02, 0x00, 0x06, 0x06};

TEST(Wakeup, TakesTheBannerAndKeepsIt) {
    PeerBench bench;
    // The link sends the wake string behind six '@', exactly once, and keeps the banner as its
    // reply text.
    bench.peer.On(B("K7!ZQB"), kBanner);
    bench.peer.Start();
    ASSERT_TRUE(bench.link.Wakeup()) << bench.link.ErrorText();
    EXPECT_NE(bench.link.GetReplyText().find("DW-A"), std::string::npos);
    EXPECT_EQ(bench.peer.Count("@@@@@@K7!ZQB"), 1);
}

TEST(Wakeup, AnAcknowledgeWithoutBannerIsNotTheAnswer) {
    PeerBench bench;
    // Wakeup reads past an acknowledge that has no banner before it; the reply text keeps only the
    // banner.
    bench.peer.On(B("K7!ZQB"), Cat(Cat(B("xx"), Ack()), kBanner));
    bench.peer.Start();
    ASSERT_TRUE(bench.link.Wakeup());
    EXPECT_EQ(bench.link.GetReplyText(),
              std::string(kBanner.begin(), kBanner.end()));  // the first part was dropped
}

TEST(Wakeup, LongBreakSendsOneBlock) {
    PeerBench bench;
    bench.peer.On(B("K7!ZQBMCMC"), kBanner);
    bench.peer.Start();
    // With a long break, the wake string is extended with MCMC and written as a single chunk.
    bench.link.SetLongBreak(true);
    ASSERT_TRUE(bench.link.Wakeup());
    EXPECT_EQ(bench.peer.Chunks().front(), B("@@@@@@K7!ZQBMCMC"));
}

TEST(Wakeup, SilenceIsABreakFailure) {
    PeerBench bench;
    bench.peer.Start();
    EXPECT_FALSE(bench.link.Wakeup());
    EXPECT_EQ(bench.link.ErrorCode(), kErrAckNotReceived);
    EXPECT_EQ(bench.link.ErrorText(), "Break failed!\rAcknowledge not received.");
}

TEST(WakeAndQueryMode, FallsBackToTheHardwareBreakAndKeepsIt) {
    PeerBench bench;
    // The peer answers only a hardware break. The soft break fails, the hardware break wakes the
    // instrument, and that method is kept.
    bench.peer.OnBreak(kBanner);
    bench.peer.On(B("II"), kCommandState);
    bench.peer.Start();
    EXPECT_EQ(bench.link.WakeAndQueryMode(), kModeCommand);
    EXPECT_EQ(bench.link.WakeupMethod(), kWakeupHardBreak);
}

TEST(WakeAndQueryMode, BothBreaksFailingLeavesTheHardwareBreakAfterTheCombinedMethod) {
    PeerBench bench;
    bench.peer.Start();
    // Even when both breaks fail, the combined method is replaced by the hardware break.
    bench.link.SetWakeupMethod(kWakeupSoftThenHardBreak);
    EXPECT_EQ(bench.link.WakeAndQueryMode(), kModeUnknown);
    EXPECT_EQ(bench.link.WakeupMethod(), kWakeupHardBreak);
}

TEST(WakeAndQueryMode, WithoutBaudSearchTheMethodStays) {
    PeerBench bench;
    bench.peer.OnBreak(kBanner);
    bench.peer.Start();
    // Without baud search there is no fallback to the hardware break, so the soft method stays and
    // the mode is unknown.
    bench.link.SetBaudSearch(false);
    EXPECT_EQ(bench.link.WakeAndQueryMode(), kModeUnknown);
    EXPECT_EQ(bench.link.WakeupMethod(), kWakeupSoftBreak);
}

// --- Line speed -------------------------------------------------------------------------------

TEST(SetInstrumentBaudRate, ChangesBothEndsAndRemembersTheOldRate) {
    SimBench bench;
    bench.ConnectInCommandMode();
    // The change sends BR 99 and not SB. The previous 9600 is kept in SavedBaud, and the port now
    // runs at 115200.
    ASSERT_TRUE(bench.link.SetInstrumentBaudRate(115200, false)) << bench.link.ErrorText();
    EXPECT_EQ(bench.link.SavedBaud(), 9600u);
    EXPECT_EQ(bench.link.BaudRate(), 115200u);
    EXPECT_TRUE(bench.Sent("BR 99"));
    EXPECT_FALSE(bench.Sent("SB"));
    EXPECT_EQ(bench.link.GetState(), kModeCommand);
}

TEST(FindBaudRate, NeverTriesTheHighRatesWithoutTheirDriver) {
    sim::InstrumentOptions options = QuietInstrument();
    options.baud = 4800;
    SimBench bench(options);
    bench.link.Port()->Open("sim");
    bench.Impatient();
    std::uint32_t baud = 9600;
    ASSERT_TRUE(bench.link.FindBaudRate(baud)) << bench.link.ErrorText();
    EXPECT_EQ(baud, 4800u);
    const auto texts = bench.ui.ProgressTexts();
    // The search finds 4800 without ever showing a progress line for a rate that ends in 00000
    // bps. It then puts back the command timeout of 300 and a read constant of 100.
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [](const std::string& t) { return t.find("00000 bps") != t.npos; }),
              0);
    EXPECT_EQ(bench.link.CommTimeout(), 300u);  // restored after the search
    EXPECT_EQ(bench.link.Port()->GetReadTimeouts().constant, 100u);
}

TEST(FindBaudRate, ASilentLineIsNotDetected) {
    sim::FaultPlan faults;
    // The simulated instrument answers nothing, so the search fails; the port is left at 19200 and
    // the wake method stays soft.
    faults.silentAfterBytes = 0;
    SimBench bench(QuietInstrument(), faults);
    bench.link.Port()->Open("sim");
    bench.Impatient();
    std::uint32_t baud = 19200;
    bench.link.ConfigurePort(19200);
    EXPECT_FALSE(bench.link.FindBaudRate(baud));
    EXPECT_EQ(bench.link.ErrorCode(), kErrBaudNotDetected);
    EXPECT_EQ(bench.link.ErrorText(),
              "Unable to detect baud rate.\r\rPlease check the serial port configuration.");
    EXPECT_EQ(bench.link.BaudRate(), 19200u);
    EXPECT_EQ(bench.link.WakeupMethod(), kWakeupSoftBreak);
}

// --- The line while the acquisition thread runs -----------------------------------------------

// An acquisition that never answers a pause request.
class StubbornLink final : public CTsComm {
public:
    using CTsComm::CTsComm;

protected:
    // Loops only on Running and never takes up a pause request.
    void AcquisitionLoop() override {
        while (Running()) std::this_thread::sleep_for(milliseconds(5));
    }
};

TEST(Acquisition, ACommandThatCannotPauseTheThreadFailsWithoutTouchingTheLine) {
    ScriptedPeer peer;
    peer.Start();
    StubbornLink link(peer.TakeHostEnd());
    link.Port()->Open("host");
    link.SetStopWaitMs(0);
    ASSERT_TRUE(link.StartAcquisition());
    // The command cannot get the line. It fails with the pause error, withdraws its pause request
    // and writes nothing to the peer.
    EXPECT_FALSE(link.SendCommand(true, 200, "II", nullptr, 0, true));
    EXPECT_EQ(link.ErrorCode(), kErrCommandFailed);
    EXPECT_EQ(link.ErrorText(), "Command failed! (4949)\rThe data acquisition did not pause.");
    EXPECT_FALSE(link.PauseRequested());
    link.StopAcquisition();
    peer.Stop();
    EXPECT_TRUE(peer.Received().empty());
}

TEST(Acquisition, ACommandPausesAndResumesTheThread) {
    SimBench bench;
    bench.ConnectInCommandMode();
    ASSERT_TRUE(bench.link.StartAcquisition());
    // GetBattery pauses the running acquisition for its command and resumes it afterwards, so the
    // thread is still running. Disconnect then ends it.
    EXPECT_EQ(bench.link.GetBattery(), 13400);
    EXPECT_TRUE(bench.link.AcquisitionRunning());
    EXPECT_FALSE(bench.link.PauseRequested());
    EXPECT_TRUE(bench.link.Disconnect());
    EXPECT_FALSE(bench.link.AcquisitionRunning());
}

}  // namespace
}  // namespace hydrel::link::test
