// hydrel-cli status end to end against hydrel-sim on a pseudo-terminal.

#include <gtest/gtest.h>

#include "cli/status_sim_process.h"

namespace hydrel::cli::test {
namespace {

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(StatusCommand, PrintsTheInstrumentsIdentityAndState) {
    // The battery value is in millivolts: 12850 is shown as 12.85 V.
    SimulatedInstrument sim({"--battery", "12850"});
    ASSERT_FALSE(sim.Device().empty());
    const CliRun run = RunCli({"status", "--port", sim.Device()});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_TRUE(Has(run.out, "Identification     HYQ 2417\n")) << run.out;
    EXPECT_TRUE(Has(run.out, "Firmware           3.37\n")) << run.out;
    EXPECT_TRUE(Has(run.out, "Hardware serial    HYQ 2417\n")) << run.out;
    EXPECT_TRUE(Has(run.out, "Head serial        DWL 1043\n")) << run.out;
    EXPECT_TRUE(Has(run.out, "Instrument type    Hydrel\n")) << run.out;
    EXPECT_TRUE(Has(run.out, "Battery voltage    12.85 V\n")) << run.out;
    // Only the century is fixed, because the clock value changes between runs.
    EXPECT_TRUE(Has(run.out, "Instrument clock   20")) << run.out;
    EXPECT_TRUE(Has(run.out, "Clock offset       ")) << run.out;
    EXPECT_TRUE(Has(run.out, "Recorder size      4194304 bytes\n")) << run.out;
    EXPECT_TRUE(Has(run.out, "Recorder free      4165632 bytes\n")) << run.out;
}

TEST(StatusCommand, FindsAnInstrumentAtAnotherSpeed) {
    SimulatedInstrument sim({"--baud", "19200"});
    ASSERT_FALSE(sim.Device().empty());
    // The simulator answers only at 19200 bps, so the speed search must find it; a one-second
    // timeout keeps the search short.
    const CliRun run = RunCli({"status", "--port", sim.Device(), "--timeout", "1"});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    // The speed that was found is reported on stderr, not in the status text.
    EXPECT_TRUE(Has(run.err, "Found instrument (19200 bps)")) << run.err;
    EXPECT_TRUE(Has(run.out, "Identification     HYQ 2417\n"));
}

TEST(StatusCommand, ConnectsAtTheGivenSpeed) {
    SimulatedInstrument sim({"--baud", "19200"});
    ASSERT_FALSE(sim.Device().empty());
    // With the right speed given, no search is needed.
    const CliRun run = RunCli({"status", "--port", sim.Device(), "--baud", "19200", "--no-search"});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_TRUE(Has(run.out, "Identification     HYQ 2417\n"));
}

TEST(StatusCommand, WithoutTheSearchASilentSpeedFailsWithTheLinksText) {
    SimulatedInstrument sim({"--baud", "19200"});
    ASSERT_FALSE(sim.Device().empty());
    // At the default speed the instrument is silent and the search is off, so connecting fails.
    const CliRun run = RunCli({"status", "--no-search", "--port", sim.Device()});
    EXPECT_EQ(run.exitCode, kExitFailure);
    // The link's three messages appear in order, each with the program prefix, and nothing is
    // printed to stdout.
    EXPECT_TRUE(Has(run.err,
                    "hydrel-cli: Connection failed.\nhydrel-cli: Break failed!\nhydrel-cli: "
                    "Acknowledge not received.\n"))
        << run.err;
    EXPECT_TRUE(run.out.empty());
}

TEST(StatusCommand, ARefusedCommandIsReportedWithItsTag) {
    // The simulator refuses the battery command, and the error names the CLI's own tag for it,
    // GetBattery.
    SimulatedInstrument sim({"--refuse", "BV"});
    ASSERT_FALSE(sim.Device().empty());
    const CliRun run = RunCli({"status", "--port", sim.Device()});
    EXPECT_EQ(run.exitCode, kExitFailure);
    EXPECT_TRUE(Has(run.err,
                    "hydrel-cli: Command failed! (GetBattery)\nhydrel-cli: Acknowledge not "
                    "received.\n"))
        << run.err;
}

TEST(StatusCommand, RefusesFirmwareThatIsNoDeepWaterFirmware) {
    SimulatedInstrument sim({"--other-firmware"});
    ASSERT_FALSE(sim.Device().empty());
    const CliRun run = RunCli({"status", "--port", sim.Device()});
    EXPECT_EQ(run.exitCode, kExitFailure);
    EXPECT_TRUE(Has(run.err,
                    "hydrel-cli: This is not a deep water system.\nhydrel-cli: Please upgrade "
                    "the firmware.\n"))
        << run.err;
}

TEST(StatusCommand, AConfigurationThatCannotBeReadIsReportedWithTheLinksText) {
    // The configuration read fails, so nothing about the sensor head is printed.
    SimulatedInstrument sim({"--refuse", "GA"});
    ASSERT_FALSE(sim.Device().empty());
    const CliRun run = RunCli({"status", "--port", sim.Device()});
    EXPECT_EQ(run.exitCode, kExitFailure);
    EXPECT_TRUE(Has(run.err, "hydrel-cli: Command failed! (ReadAllConfig)")) << run.err;
    EXPECT_TRUE(Has(run.err, "hydrel-cli: Acknowledge not received.\n")) << run.err;
    EXPECT_FALSE(Has(run.err, "sensor head")) << run.err;
}

TEST(StatusCommand, AnInstrumentInItsBootLoaderIsReportedAndLeftThere) {
    SimulatedInstrument sim({"--boot-loader"});
    ASSERT_FALSE(sim.Device().empty());
    const CliRun run = RunCli({"status", "--port", sim.Device()});
    EXPECT_EQ(run.exitCode, kExitFailure);
    EXPECT_TRUE(Has(run.err,
                    "hydrel-cli: The firmware upgrade was not completed.\nhydrel-cli: Please try "
                    "upgrading again.\n"))
        << run.err;
    // An instrument in its boot loader is never sent the command-mode request.
    EXPECT_FALSE(Has(run.err, "(SetCommandMode)")) << run.err;
}

TEST(StatusCommand, AMeasuringInstrumentGoesOnMeasuringUnlessTheAnswerIsYes) {
    SimulatedInstrument sim({"--measuring"});
    ASSERT_FALSE(sim.Device().empty());
    // Without `--yes` the prompt is answered "no", the measurement goes on, and the run fails.
    const CliRun kept = RunCli({"status", "--port", sim.Device()});
    EXPECT_EQ(kept.exitCode, kExitFailure);
    EXPECT_TRUE(Has(kept.err, "Stop the measurement and enter command mode? [y/N] no")) << kept.err;
    EXPECT_TRUE(Has(kept.err, "the instrument goes on measuring"));
    // The same simulator is still measuring from the run before, so `--yes` stops it and the
    // status succeeds.
    const CliRun stopped = RunCli({"status", "--yes", "--port", sim.Device()});
    EXPECT_EQ(stopped.exitCode, kExitOk) << stopped.err;
}

struct UsageCase {
    std::vector<std::string> args;
    std::string message;
};

class StatusUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(StatusUsage, IsRefusedBeforeAnyPortIsOpened) {
    // Each case must fail with a usage exit code and its message before any port is opened.
    const CliRun run = RunCli(GetParam().args);
    EXPECT_EQ(run.exitCode, kExitUsage);
    EXPECT_TRUE(Has(run.err, GetParam().message)) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, StatusUsage,
    ::testing::Values(UsageCase{{"status", "--port", "/dev/null", "--baud", "14400"},
                                "--baud 14400: not a line speed of the instrument"},
                      UsageCase{{"status", "--port", "/dev/null", "--timeout", "0"},
                                "--timeout 0: give whole seconds from 1 to 600"},
                      UsageCase{{"status", "--port"}, "--port needs a value"},
                      UsageCase{{"status", "--port", "tcp:example.org:23"}, "not a device path"},
                      UsageCase{{"status", "--port", "/dev/null", "extra"},
                                "unexpected argument 'extra'"}));

TEST(StatusCommand, APortThatCannotBeOpenedIsNamedWithTheReason) {
    const struct {
        const char* port;
        const char* reason;
    } cases[] = {
        {"/dev/hydrel-no-such-port", "there is no such port"},
        {"/dev/null", "not a serial port (not a terminal)"},
    };
    for (const auto& c : cases) {
        const CliRun run = RunCli({"status", "--port", c.port});
        EXPECT_EQ(run.exitCode, kExitFailure);
        // The whole of stderr is compared: a fixed first line, then the port followed by the
        // reason.
        EXPECT_EQ(run.err, std::string("hydrel-cli: Unable to open port.\nhydrel-cli: ") + c.port +
                               ": " + c.reason + "\n");
    }
}

TEST(StatusCommand, TheProgramItselfExitsWithItsStatus) {
    SimulatedInstrument sim;
    ASSERT_FALSE(sim.Device().empty());
    ChildProcess cli;
    // Runs the built program as a child process, so the process exit status itself is checked
    // rather than the in-process return value.
    ASSERT_TRUE(cli.Start({HYDREL_CLI_PATH, "status", "--port", sim.Device()}));
    const std::string out = cli.ReadAll();
    EXPECT_EQ(cli.Wait(), kExitOk);
    EXPECT_TRUE(Has(out, "Instrument type    Hydrel\n")) << out;
}

TEST(StatusCommand, HelpNamesTheInstrumentOptions) {
    const CliRun run = RunCli({"status", "--help"});
    EXPECT_EQ(run.exitCode, kExitOk);
    // The help must name each instrument option together with its argument.
    for (const char* option :
         {"--port DEVICE", "--baud N", "--timeout SECONDS", "--no-search", "--hard-break", "--yes"})
        EXPECT_TRUE(Has(run.out, option)) << option;
}

}  // namespace
}  // namespace hydrel::cli::test
