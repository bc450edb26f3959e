// hydrel-cli clock end to end against hydrel-sim on a pseudo-terminal.

#include <gtest/gtest.h>

#include "cli/status_sim_process.h"

namespace hydrel::cli::test {
namespace {

// True when `part` appears anywhere in `text`.
bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(ClockCommand, ShowsTheInstrumentClock) {
    SimulatedInstrument sim({"--clock", "2025-07-08 09:10:11"});
    ASSERT_FALSE(sim.Device().empty());
    const CliRun run = RunCli({"clock", "--port", sim.Device()});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    // The last digit of the seconds is left open, so the clock may move on between starting the
    // simulator and reading it without failing the check.
    EXPECT_TRUE(Has(run.out, "Instrument clock   2025-07-08 09:10:1")) << run.out;
    EXPECT_TRUE(Has(run.out, "Clock offset       ")) << run.out;
}

// Setting the clock prints the time sent, then reads the clock back.
TEST(ClockCommand, SetsTheClockAndReadsItBack) {
    SimulatedInstrument sim({"--clock", "2025-07-08 09:10:11"});
    ASSERT_FALSE(sim.Device().empty());
    const CliRun run = RunCli({"clock", "--set", "2030-01-02 03:04:05", "--port", sim.Device()});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_TRUE(Has(run.out, "Clock set to       2030-01-02 03:04:05\n")) << run.out;
    // As above, the final seconds digit is left open for the time that passes before the
    // read-back.
    EXPECT_TRUE(Has(run.out, "Instrument clock   2030-01-02 03:04:0")) << run.out;
}

// "now" takes this computer's time; the simulator starts far in the past, so only a real setting
// brings the offset near zero.
TEST(ClockCommand, SetsTheComputersTime) {
    SimulatedInstrument sim({"--clock", "2001-01-01 00:00:00"});
    ASSERT_FALSE(sim.Device().empty());
    const CliRun run = RunCli({"clock", "--port", sim.Device(), "--set", "now"});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    // Afterwards the instrument is within a couple of seconds of this computer.
    const std::size_t at = run.out.find("Clock offset       ");
    ASSERT_NE(at, std::string::npos) << run.out;
    // 19 is the length of the "Clock offset       " label, so the number right after it is parsed.
    const double offset = std::stod(run.out.substr(at + 19));
    EXPECT_LT(std::abs(offset), 2.5) << run.out;
}

TEST(ClockCommand, ARefusedSettingFailsWithTheLinksText) {
    // The simulator is started with --refuse SC, and the setting must fail with the command's name
    // and the link's error text on stderr.
    SimulatedInstrument sim({"--refuse", "SC"});
    ASSERT_FALSE(sim.Device().empty());
    const CliRun run = RunCli({"clock", "--port", sim.Device(), "--set", "now"});
    EXPECT_EQ(run.exitCode, kExitFailure);
    EXPECT_TRUE(Has(run.err,
                    "hydrel-cli: Command failed! (SetClock)\nhydrel-cli: Acknowledge not "
                    "received.\n"))
        << run.err;
}

class ClockSetting : public ::testing::TestWithParam<std::string> {};

TEST_P(ClockSetting, ThatIsNoTimeIsAUsageError) {
    // The /dev/null port is never used as an instrument: a bad time must be refused as a usage
    // error first.
    const CliRun run = RunCli({"clock", "--port", "/dev/null", "--set", GetParam()});
    EXPECT_EQ(run.exitCode, kExitUsage);
    EXPECT_TRUE(Has(run.err, "not a time")) << run.err;
}

// A day that does not exist, month 13, a year the command refuses, hour 24, a T separator, no
// seconds, and a word other than "now".
INSTANTIATE_TEST_SUITE_P(Texts, ClockSetting,
                         ::testing::Values("2024-02-30 00:00:00", "2024-13-01 00:00:00",
                                           "2090-01-01 00:00:00", "2024-01-01 24:00:00",
                                           "2024-01-01T10:00:00", "2024-01-01 10:00", "yesterday"));

TEST(ClockCommand, SetNeedsAValue) {
    // With --set last, nothing follows it to be the time.
    const CliRun run = RunCli({"clock", "--port", "/dev/null", "--set"});
    EXPECT_EQ(run.exitCode, kExitUsage);
    EXPECT_TRUE(Has(run.err, "--set needs a value")) << run.err;
}

}  // namespace
}  // namespace hydrel::cli::test
