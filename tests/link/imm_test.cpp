// The inductive modem: the configuration report check with its cleaning, the coupler impedance
// and the dial-up modem's initialisation text.

#include "link/imm.h"

#include <gtest/gtest.h>

#include "config/config_records.h"
#include "link/link_errors.h"
#include "link/link_test_support.h"
#include "link/modem.h"

namespace hydrel::link::test {
namespace {

// The modem's answer to GetCD: the echoed command behind its prompt, the configuration block, the
// executed mark and a trailing prompt. Tests copy it because the check cleans the string in place.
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
    // The arguments are the expected device id and whether low power is wanted; false expects full
    // power, which the report grants with EnableFullPwrTX='1'.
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
    // The report enables full power, so asking for low power fails it, just as expecting device 4
    // does against DeviceID='3'.
    EXPECT_FALSE(CheckImmConfig(low, 3, true));
    std::string other = kReport;
    EXPECT_FALSE(CheckImmConfig(other, 4, false));
    // An empty report and one holding only the executed mark lack both settings, so both fail.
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
    // This overload takes the device id from the configuration set and the power choice from its
    // mode test word.
    EXPECT_TRUE(CheckImmConfig(report, conf));
    conf.SetModeTestWord(kImmLowPowerBit);
    // Reloaded because the previous check cleaned `report` in place.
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
        // Every case that holds the full-power key also holds DeviceID='3', so each report should
        // pass exactly when that key is present. Malformed prompt values must not stop the check
        // from reading on.
        const bool full = report.find("EnableFullPwrTX") != std::string::npos;
        EXPECT_EQ(CheckImmConfig(report, 3, false), full) << report;
    }
    // No prompt key: the prompt line is the report's first line.
    EXPECT_EQ(CleanImmReport("\r\n\r\nDeviceID='3'<Executed/>"), "\r\nDeviceID='3'");
}

TEST(ImmConfig, DoubleLineEndsAreReplacedInOnePass) {
    // Worked: the scan replaces the first pair of line ends with one and does not rescan the
    // result, so three line ends become two, not one.
    EXPECT_EQ(CleanImmReport("a\r\n\r\n\r\nb"), "a\r\n\r\nb");
}

TEST(ModemConfig, KeptInUpperCaseWithoutAT) {
    EXPECT_EQ(CleanModemConfig("ATM0&D2"), "M0&D2");
    // Upper-cased and each AT removed: "AT&F AT S0=1" loses both ATs, and the spaces around the
    // second stay, leaving two spaces.
    EXPECT_EQ(CleanModemConfig("at&f at s0=1"), "&F  S0=1");
    CModem modem;
    modem.SetModemConfig("atm1");
    // The modem stores the cleaned text, not what was passed in.
    EXPECT_EQ(modem.Modem().configuration, "M1");
    EXPECT_FALSE(modem.ModemCallUp());
}

TEST(ImmImpedance, RefusedOutsideCommandModeWithoutSendingAnything) {
    PeerBench bench;
    bench.peer.Start();
    // Outside command mode the request fails before any byte is written.
    bench.link.SetMode(kModeMeasurement);
    EXPECT_EQ(GetIMMImpedance(bench.link), -1);
    EXPECT_EQ(bench.link.ErrorCode(), kErrNotCommandMode);
    EXPECT_EQ(bench.link.ErrorText(),
              "Command failed! (GetIMMImpedance)\rInstrument not in command mode.");
    EXPECT_TRUE(bench.ui.Messages().empty());
    // The pause gives the peer thread time to read anything that was written, so an empty Received
    // means nothing was sent.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(bench.peer.Received().empty());
}

TEST(ImmImpedance, OpenThenClosedCouplerFromTheInstrument) {
    sim::InstrumentOptions options = QuietInstrument();
    options.inductiveModem = true;
    SimBench bench(options);
    bench.ConnectInCommandMode();
    // The simulated modem reports the open coupler's 120 first and then the closed coupler's 1500.
    EXPECT_EQ(GetIMMImpedance(bench.link), 120);
    EXPECT_EQ(GetIMMImpedance(bench.link), 1500);
}

TEST(ImmImpedance, NoModemNoAcknowledge) {
    SimBench bench;
    bench.ConnectInCommandMode();
    // With no inductive modem fitted the instrument sends no acknowledge, so the call returns -1
    // and shows no dialog.
    EXPECT_EQ(GetIMMImpedance(bench.link), -1);
    EXPECT_EQ(bench.link.ErrorCode(), kErrAckNotReceived);
    EXPECT_EQ(bench.link.ErrorText(),
              "Command failed! (GetIMMImpedance)\rAcknowledge not received.");
    EXPECT_TRUE(bench.ui.Messages().empty());
}

// A recorder deployment start on an instrument with the inductive modem fitted and enabled:
// the modem's configuration report arrives before the start's acknowledge and is checked
// against the configuration the link wrote.
struct ImmDeploymentBench : SimBench {
    static sim::InstrumentOptions ModemFitted() {
        sim::InstrumentOptions options = QuietInstrument();
        options.inductiveModem = true;
        return options;
    }
    explicit ImmDeploymentBench(sim::FaultPlan faults = {})
        : SimBench(ModemFitted(), std::move(faults)) {}

    // Writes a configuration with the modem enabled for device 3, then starts the deployment.
    bool Start() {
        ConnectInCommandMode();
        CTsConf& conf = link.Conf();
        // Adds the enable bit and keeps the other mode bits. Writing the configuration before the
        // start lets the report be checked against the values written.
        conf.SetModeTestWord(conf.ModeTestWord() | config::user::kTestImmEnabled);
        conf.SetImmDeviceId(3);
        EXPECT_TRUE(link.WriteConfig()) << link.ErrorText();
        // False when the modem's report fails the check.
        return link.Online().StartMeasurement(kStartDeployment);
    }
    bool Measuring() {
        return instrument.With(
            [](sim::Instrument& i) { return i.CurrentMode() == sim::Mode::kMeasurement; });
    }
};

TEST(ImmDeployment, AMatchingReportStartsAndIsKeptCleaned) {
    ImmDeploymentBench bench;
    ASSERT_TRUE(bench.Start()) << bench.link.ErrorText();
    EXPECT_TRUE(bench.Measuring());
    // The link keeps the report after cleaning: the settings stay, while the executed mark and the
    // prompted echo are gone.
    const std::string& report = bench.link.Online().ImmReport();
    EXPECT_NE(report.find("DeviceID='3'"), std::string::npos) << report;
    EXPECT_NE(report.find("EnableFullPwrTX='1'"), std::string::npos) << report;
    EXPECT_NE(report.find("ModemPrompt='IM>'"), std::string::npos) << report;
    EXPECT_EQ(report.find("<Executed/>"), std::string::npos) << report;
    EXPECT_EQ(report.find("IM>GetCD"), std::string::npos) << report;
    EXPECT_TRUE(bench.ui.MessageTexts().empty());
    EXPECT_TRUE(bench.link.Online().StopMeasurement());
}

TEST(ImmDeployment, AModemSetUpForAnotherDeviceStopsTheDeployment) {
    sim::FaultPlan faults;
    // The modem reports device 4 while the link wrote 3, so the check fails after the start was
    // sent.
    faults.immDeviceId = 4;
    ImmDeploymentBench bench(faults);
    EXPECT_FALSE(bench.Start());
    const std::string text = "Invalid IMM configuration!\r\rThe deployment will be stopped.";
    // The text is shown to the user exactly once and kept as the link's error text.
    EXPECT_EQ(bench.ui.MessageTexts(), std::vector<std::string>{text});
    EXPECT_EQ(bench.link.ErrorText(), text);
    // The start was sent, and the instrument was brought back to command mode.
    EXPECT_TRUE(bench.Sent("SD"));
    EXPECT_FALSE(bench.link.AcquisitionRunning());
    EXPECT_EQ(bench.link.Mode(), kModeCommand);
    EXPECT_FALSE(bench.Measuring());
}

}  // namespace
}  // namespace hydrel::link::test
