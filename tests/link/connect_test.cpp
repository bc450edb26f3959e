// Connecting to the simulated instrument: modes, wake-up, baud search, identification and the
// refusals of instruments that are not deep-water systems.

#include <gtest/gtest.h>

#include "link/link_errors.h"
#include "link/link_test_support.h"

namespace hydrel::link::test {
namespace {

// A connect to an instrument already in command mode sends exactly II, SOFTBREAK, ID and GA in
// that order. It leaves no message, and every wait cursor it shows is removed again.
TEST(Connect, IdentifiesAnInstrumentInCommandMode) {
    SimBench bench;
    ASSERT_TRUE(bench.link.Connect(false)) << bench.link.ErrorText();
    EXPECT_TRUE(bench.link.Connected());
    EXPECT_EQ(bench.link.Mode(), kModeCommand);
    EXPECT_EQ(bench.link.Identification(), "HYQ 2417");
    EXPECT_TRUE(bench.link.ConfigLoaded());
    EXPECT_EQ(bench.link.Type(), InstrumentType::Hydrel);
    EXPECT_EQ(bench.link.Conf().HeadSerialNumber(), "DWL 1043");
    const auto commands = bench.Commands();
    EXPECT_EQ(commands, (std::vector<std::string>{"II", "SOFTBREAK", "ID", "GA"}));
    EXPECT_TRUE(bench.ui.Messages().empty());
    EXPECT_EQ(bench.ui.WaitCursorDepth(), 0);
}

// A sleeping instrument is woken during the connect and then identified like one that is awake.
TEST(Connect, WakesASleepingInstrument) {
    sim::InstrumentOptions options = QuietInstrument();
    options.asleep = true;
    SimBench bench(options);
    ASSERT_TRUE(bench.link.Connect(false)) << bench.link.ErrorText();
    EXPECT_EQ(bench.link.Identification(), "HYQ 2417");
}

// Firmware without the deep-water mark is refused with a single message, and the link does not
// stay connected.
TEST(Connect, RefusesFirmwareWithoutTheDeepWaterMark) {
    sim::InstrumentOptions options = QuietInstrument();
    options.deepWaterFirmware = false;
    SimBench bench(options);
    EXPECT_FALSE(bench.link.Connect(false));
    EXPECT_EQ(bench.link.ErrorCode(), kErrNotDeepWaterFirmware);
    EXPECT_EQ(bench.ui.MessageTexts(),
              (std::vector<std::string>{
                  "This is not a deep water system.\rPlease upgrade the firmware."}));
    EXPECT_FALSE(bench.link.Connected());
}

// A head serial other than the default "DWL 1043" is refused as not a deep-water head.
TEST(Connect, RefusesAHeadThatIsNoDeepWaterHead) {
    sim::InstrumentOptions options = QuietInstrument();
    options.headSerial = "DWS 1043";
    SimBench bench(options);
    EXPECT_FALSE(bench.link.Connect(false));
    EXPECT_EQ(bench.link.ErrorCode(), kErrNotDeepWaterHead);
    EXPECT_EQ(bench.link.ErrorText(),
              "This is not a deep water system.\rPlease upgrade the sensor head.");
}

// When GA is refused, the failure is reported as a failed ReadAllConfig without an acknowledge.
// The text must not mention the sensor head, so it is not mistaken for a head refusal.
TEST(Connect, AConfigurationThatCannotBeReadIsReportedAsSuch) {
    sim::FaultPlan faults;
    faults.refuse = {"GA"};
    SimBench bench(QuietInstrument(), faults);
    EXPECT_FALSE(bench.link.Connect(false));
    EXPECT_EQ(bench.link.ErrorCode(), kErrAckNotReceived);
    const std::string& text = bench.link.ErrorText();
    EXPECT_EQ(text.rfind("Command failed! (ReadAllConfig)", 0), 0u) << text;
    EXPECT_NE(text.find("\rAcknowledge not received."), std::string::npos) << text;
    EXPECT_EQ(text.find("sensor head"), std::string::npos) << text;
    EXPECT_FALSE(bench.link.Connected());
}

// The instrument listens at 38400 while the port uses 9600 (see the next test). Without the search
// the soft break is never answered, and no other wake-up method is tried.
TEST(Connect, WithoutBaudSearchASilentRateFails) {
    sim::InstrumentOptions options = QuietInstrument();
    options.baud = 38400;
    SimBench bench(options);
    bench.Impatient();
    bench.link.SetBaudSearch(false);
    EXPECT_FALSE(bench.link.Connect(false));
    EXPECT_EQ(bench.link.ErrorCode(), kErrConnectionFailed);
    EXPECT_EQ(bench.link.ErrorText(),
              "Connection failed.\rBreak failed!\rAcknowledge not received.");
    EXPECT_EQ(bench.ui.MessageTexts(), (std::vector<std::string>{bench.link.ErrorText()}));
    EXPECT_EQ(bench.link.WakeupMethod(), kWakeupSoftBreak);  // no fallback without the search
}

// The search finds the instrument at 38400 and then sends BR 55 and SB STOR. The instrument and
// the port both end at 9600, the progress texts name each step, and the progress display is closed
// afterwards.
TEST(Connect, FindsTheRateAndSetsTheInstrumentToThePortRate) {
    sim::InstrumentOptions options = QuietInstrument();
    options.baud = 38400;
    SimBench bench(options);
    bench.Impatient();
    ASSERT_TRUE(bench.link.Connect(false)) << bench.link.ErrorText();
    EXPECT_EQ(bench.link.BaudRate(), 9600u);
    EXPECT_EQ(bench.link.ConnectBaud(), 9600u);
    EXPECT_EQ(bench.instrument.With([](sim::Instrument& i) { return i.BaudRate(); }), 9600u);
    EXPECT_TRUE(bench.Sent("BR 55"));
    EXPECT_TRUE(bench.Sent("SB STOR"));
    const auto texts = bench.ui.ProgressTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Searching (9600 bps)"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Found instrument (38400 bps) ..."),
              texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Connecting at 9600 bps."), texts.end());
    EXPECT_FALSE(bench.ui.ProgressShown());
    EXPECT_EQ(bench.link.Identification(), "HYQ 2417");
}

// Connecting to an instrument that is measuring leaves the link in confirmation mode; only
// SetCommandMode, which sends MC, brings it to command mode.
TEST(Connect, BreaksAMeasurementAndConfirmsCommandMode) {
    sim::InstrumentOptions options = QuietInstrument();
    options.measuring = true;
    SimBench bench(options);
    ASSERT_TRUE(bench.link.Connect(false)) << bench.link.ErrorText();
    EXPECT_EQ(bench.link.Mode(), kModeConfirmation);
    ASSERT_TRUE(bench.link.SetCommandMode()) << bench.link.ErrorText();
    EXPECT_EQ(bench.link.Mode(), kModeCommand);
    EXPECT_TRUE(bench.Sent("MC"));
}

// A link with no port set up fails at opening the port and shows only that failure.
TEST(Connect, FailsWhenThePortCannotBeOpened) {
    CTsComm link;
    ScriptedUserInterface ui;
    link.SetUserInterface(&ui);
    EXPECT_FALSE(link.Connect(false));
    EXPECT_EQ(link.ErrorCode(), kErrOpenPort);
    EXPECT_EQ(ui.MessageTexts(), (std::vector<std::string>{"Unable to open port."}));
}

// Cancel is pressed at the third poll, and the confirmation question is answered yes. The connect
// then fails as cancelled, that question is the only message, and the port is set back to 9600.
TEST(Connect, CancelDuringTheSearchFailsWithoutAMessage) {
    sim::InstrumentOptions options = QuietInstrument();
    options.baud = 300;  // the last rate of the table: the search takes a while
    SimBench bench(options);
    bench.Impatient();
    bench.ui.PressCancelAtPoll(3);
    bench.ui.Answer(MessageAnswer::kYes);
    EXPECT_FALSE(bench.link.Connect(false));
    EXPECT_TRUE(bench.link.Cancelled());
    EXPECT_EQ(bench.link.ErrorCode(), kErrConnectionCancelled);
    EXPECT_EQ(bench.ui.MessageTexts(),
              (std::vector<std::string>{"Are you sure you want to Cancel?"}));
    EXPECT_EQ(bench.link.BaudRate(), 9600u);  // the port is back at its own rate
}

// Disconnect closes the port and resets the mode to unknown.
TEST(Disconnect, ClosesThePortAndForgetsTheMode) {
    SimBench bench;
    ASSERT_TRUE(bench.link.Connect(false));
    EXPECT_TRUE(bench.link.Disconnect());
    EXPECT_FALSE(bench.link.Connected());
    EXPECT_EQ(bench.link.Mode(), kModeUnknown);
    EXPECT_FALSE(bench.link.PortOpen());
}

// In measurement mode GetID returns an empty string and fails on the mode check without sending
// any command.
TEST(GetID, RefusesInMeasurementModeWithoutSending) {
    SimBench bench;
    bench.link.Port()->Open("sim");
    bench.link.SetMode(kModeMeasurement);
    EXPECT_EQ(bench.link.GetID(), "");
    EXPECT_EQ(bench.link.ErrorCode(), kErrNotCommandOrUpgradeMode);
    EXPECT_EQ(bench.link.ErrorText(),
              "Command failed! (GetID)\rInstrument not in command or firmware upgrade mode.");
    EXPECT_TRUE(bench.Commands().empty());
}

// Once connected in command mode, GetHeadID returns the head serial the simulated instrument
// holds.
TEST(GetHeadID, ReadsTheHeadSerial) {
    SimBench bench;
    bench.ConnectInCommandMode();
    EXPECT_EQ(bench.link.GetHeadID(), "DWL 1043");
}

}  // namespace
}  // namespace hydrel::link::test
