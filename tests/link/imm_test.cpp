// The inductive modem: the configuration report check with its cleaning, the coupler impedance
// and the dial-up modem's initialisation text.

#include "link/imm.h"

#include <gtest/gtest.h>

#include "link/link_errors.h"
#include "link/link_test_support.h"
#include "link/modem.h"

namespace hydrel::link::test {
namespace {

const std::string kReport =
    "\r\nIM>GetCD\r\n"
    "<ConfigurationData>\r\n"
    "ModemPrompt='IM>'\r\n"
    "DeviceID='3'\r\n"
    "EnableFullPwrTX='1'\r\n"
    "</ConfigurationData>\r\n"
    "<Executed/>\r\n\r\n"
    "IM>";

TEST(ImmConfig, AReportWithTheDeviceAndFullPowerPasses) {
    std::string report = kReport;
    EXPECT_TRUE(CheckImmConfig(report, 3, false));
    // Cleaned: no marks, no prompt outside its own line, double line ends made single (in one
    // pass: the three line ends left at the end become two).
    EXPECT_EQ(report,
              "\r\nGetCD\r\n"
              "<ConfigurationData>\r\n"
              "ModemPrompt='IM>'\r\n"
              "DeviceID='3'\r\n"
              "EnableFullPwrTX='1'\r\n"
              "</ConfigurationData>\r\n\r\n");
}

TEST(ImmConfig, LowPowerOrAnotherDeviceFails) {
    std::string low = kReport;
    EXPECT_FALSE(CheckImmConfig(low, 3, true));
    std::string other = kReport;
    EXPECT_FALSE(CheckImmConfig(other, 4, false));
    std::string empty;
    EXPECT_FALSE(CheckImmConfig(empty, 3, false));
    std::string none = "<Executed/>\r\n";
    EXPECT_FALSE(CheckImmConfig(none, 3, false));
}

TEST(ImmConfig, TheSettingsComeFromTheConfigurationSet) {
    CTsConf conf;
    conf.SetImmDeviceId(3);
    conf.SetModeTestWord(0);
    std::string report = kReport;
    EXPECT_TRUE(CheckImmConfig(report, conf));
    conf.SetModeTestWord(kImmLowPowerBit);
    report = kReport;
    EXPECT_FALSE(CheckImmConfig(report, conf));
}

TEST(ImmConfig, ShortOrEmptyPromptsNeitherOverrunNorHang) {
    const std::string cases[] = {
        "ModemPrompt=\r\nDeviceID='3'\r\nEnableFullPwrTX='1'\r\n",
        "ModemPrompt=''\r\nDeviceID='3'\r\nEnableFullPwrTX='1'\r\n",
        "ModemPrompt='\r\nDeviceID='3'\r\nEnableFullPwrTX='1'",
        "ModemPrompt",
        "x",
    };
    for (std::string report : cases) {
        const bool full = report.find("EnableFullPwrTX") != std::string::npos;
        EXPECT_EQ(CheckImmConfig(report, 3, false), full) << report;
    }
    // No prompt key: the prompt line is the report's first line.
    EXPECT_EQ(CleanImmReport("\r\n\r\nDeviceID='3'<Executed/>"), "\r\nDeviceID='3'");
}

TEST(ImmConfig, DoubleLineEndsAreReplacedInOnePass) {
    EXPECT_EQ(CleanImmReport("a\r\n\r\n\r\nb"), "a\r\n\r\nb");
}

TEST(ModemConfig, KeptInUpperCaseWithoutAT) {
    EXPECT_EQ(CleanModemConfig("ATM0&D2"), "M0&D2");
    EXPECT_EQ(CleanModemConfig("at&f at s0=1"), "&F  S0=1");
    CModem modem;
    modem.SetModemConfig("atm1");
    EXPECT_EQ(modem.Modem().configuration, "M1");
    EXPECT_FALSE(modem.ModemCallUp());
}

TEST(ImmImpedance, RefusedOutsideCommandModeWithoutSendingAnything) {
    PeerBench bench;
    bench.peer.Start();
    bench.link.SetMode(kModeMeasurement);
    EXPECT_EQ(GetIMMImpedance(bench.link), -1);
    EXPECT_EQ(bench.link.ErrorCode(), kErrNotCommandMode);
    EXPECT_EQ(bench.link.ErrorText(),
              "Command failed! (GetIMMImpedance)\rInstrument not in command mode.");
    EXPECT_TRUE(bench.ui.Messages().empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(bench.peer.Received().empty());
}

TEST(ImmImpedance, OpenThenClosedCouplerFromTheInstrument) {
    sim::InstrumentOptions options = QuietInstrument();
    options.inductiveModem = true;
    SimBench bench(options);
    bench.ConnectInCommandMode();
    EXPECT_EQ(GetIMMImpedance(bench.link), 120);
    EXPECT_EQ(GetIMMImpedance(bench.link), 1500);
}

TEST(ImmImpedance, NoModemNoAcknowledge) {
    SimBench bench;
    bench.ConnectInCommandMode();
    EXPECT_EQ(GetIMMImpedance(bench.link), -1);
    EXPECT_EQ(bench.link.ErrorCode(), kErrAckNotReceived);
    EXPECT_EQ(bench.link.ErrorText(),
              "Command failed! (GetIMMImpedance)\rAcknowledge not received.");
    EXPECT_TRUE(bench.ui.Messages().empty());
}

}  // namespace
}  // namespace hydrel::link::test
