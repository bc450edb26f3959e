// hydrel-cli ct-sensor end to end against hydrel-sim's serial CT sensor on a pseudo-terminal.

#include <gtest/gtest.h>

#include "cli/status_sim_process.h"

namespace hydrel::cli::test {
namespace {

// Substring check used by every output assertion here; an empty part always matches, since find of
// an empty string returns 0.
bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The simulated sensor measures 12.3456 degrees Celsius and 3.45678 S/m.
constexpr const char* kSampleText = "conductivity 3.45678 S/m  temperature 12.3456 C  salinity ";

class CtSensorFirmware : public ::testing::TestWithParam<const char*> {};

// Runs once for each firmware value in the instantiation below, with the same CLI arguments each
// time. Both runs must succeed, with samples on stdout and the wake-up message on stderr.
TEST_P(CtSensorFirmware, SetsUpTheSensorAndShowsItsSamples) {
    SimulatedInstrument sensor({"--ct-sensor", "si", "--ct-firmware", GetParam()});
    ASSERT_FALSE(sensor.Device().empty());
    const CliRun run = RunCli({"ct-sensor", "--port", sensor.Device(), "--model", "si", "--average",
                               "4", "--seconds", "3"});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_TRUE(Has(run.out, kSampleText)) << run.out;
    EXPECT_TRUE(Has(run.err, "waking the SBE 37-SI on")) << run.err;
}

// The newer firmware refuses the older set-up and is set up with its own commands.
INSTANTIATE_TEST_SUITE_P(OlderAndNewer, CtSensorFirmware, ::testing::Values("older", "newer"));

// The simulator started without CT-sensor options is the current meter. The command must fail and
// report that it sent no set-up. The files command afterwards must then succeed on the same port.
TEST(CtSensorCommand, TheCurrentMetersPortIsRecognisedAndLeftAlone) {
    SimulatedInstrument meter;
    ASSERT_FALSE(meter.Device().empty());
    const CliRun run =
        RunCli({"ct-sensor", "--port", meter.Device(), "--model", "si", "--average", "2"});
    EXPECT_EQ(run.exitCode, kExitFailure);
    EXPECT_TRUE(Has(run.err,
                    "hydrel-cli ct-sensor: No CT sensor answers on this port.\n"
                    "hydrel-cli ct-sensor: No set-up command was sent.\n"))
        << run.err;
    // Still in command mode, recorder and all: a measuring meter would need a question first.
    const CliRun files = RunCli({"files", "--port", meter.Device()});
    EXPECT_EQ(files.exitCode, kExitOk) << files.err;
}

TEST(CtSensorCommand, APortThatCannotBeOpenedIsReported) {
    const CliRun run = RunCli(
        {"ct-sensor", "--port", "/dev/hydrel-no-such-port", "--model", "sm", "--average", "2"});
    EXPECT_EQ(run.exitCode, kExitFailure);
    EXPECT_TRUE(Has(run.err, "hydrel-cli ct-sensor: Unable to open port.\n")) << run.err;
}

struct UsageCase {
    std::vector<std::string> args;
    std::string message;
};

class CtSensorUsage : public ::testing::TestWithParam<UsageCase> {};

// Each case gives /dev/null or no port at all. A usage exit code with the expected message
// therefore shows that the arguments were checked before any port was opened.
TEST_P(CtSensorUsage, IsRefusedBeforeAnyPortIsOpened) {
    std::vector<std::string> args{"ct-sensor"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.exitCode, kExitUsage);
    EXPECT_TRUE(Has(run.err, GetParam().message)) << run.err;
}

// The averaging limit depends on the model: 30 is refused for sm, whose range is 1 to 10, and 51
// for si, whose range is 1 to 50. In the --port case the following option is not taken as the
// port's value.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CtSensorUsage,
    ::testing::Values(
        UsageCase{{"--port", "/dev/null", "--model", "sm", "--average", "30"},
                  "--average 30: the SBE 37-SM averages 1 to 10 samples"},
        UsageCase{{"--port", "/dev/null", "--model", "si", "--average", "51"},
                  "--average 51: give a whole number from 1 to 50"},
        UsageCase{{"--port", "/dev/null", "--model", "37", "--average", "1"},
                  "--model 37: give si or sm"},
        UsageCase{{"--model", "si", "--average", "1"}, "no port given"},
        UsageCase{{"--port", "--model", "si", "--average", "1"}, "--port needs a value"},
        UsageCase{{"--port", "/dev/null", "--average", "1"}, "no sensor given"},
        UsageCase{{"--port", "/dev/null", "--model", "si"}, "no averaging given"},
        UsageCase{{"--port", "/dev/null", "--model", "si", "--average", "1", "--baud", "14400"},
                  "--baud 14400: not a line speed of the sensor"},
        UsageCase{{"--port", "/dev/null", "--model", "si", "--average", "1", "--seconds"},
                  "--seconds needs a value"}));

}  // namespace
}  // namespace hydrel::cli::test
